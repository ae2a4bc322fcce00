#!/bin/sh
# Runs one test program in a home folder of its own, emptied first: tests run
# side by side and must neither see the user's files (backups, game rules,
# the virtual wheel base's flash) nor each other's.
home="$1"
shift
rm -rf "$home" && mkdir -p "$home" || exit 1
export HOME="$home"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache"
exec "$@"
