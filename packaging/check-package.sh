#!/bin/sh
# Judges a Debian package of the tool as a distribution would: lintian must
# report no error and no warning, and the AppStream metadata must pass
# appstreamcli, checked together with the menu entry and icon it names.
#
#   packaging/check-package.sh FILE.deb
#   packaging/check-package.sh BUILD_DIR   makes the package of that build
#                                          first, in a scratch folder
#
# The screenshot's address is checked for its form only (--no-net): it lies
# under a reserved domain until the picture has a real home, and the test
# machines reach no web site anyway.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 FILE.deb | BUILD_DIR" >&2; exit 2; }
for tool in lintian appstreamcli dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

package="$1"
if [ -d "$package" ]; then
    if ! "${CPACK:-cpack}" -G DEB --config "$package/CPackConfig.cmake" -B "$scratch/package" \
        >"$scratch/cpack.log" 2>&1; then
        cat "$scratch/cpack.log" >&2
        exit 1
    fi
    package="$(echo "$scratch"/package/*.deb)"
fi

echo "lintian $(basename "$package"):"
verdict=0
lintian --fail-on error,warning "$package" >"$scratch/lintian.log" 2>&1 || verdict=$?
# It would rather not run as root, which CI does: that line is no finding.
grep -v "running with root privileges" "$scratch/lintian.log" || true
if [ "$verdict" -ne 0 ]; then
    echo "lintian rejects the package (exit status $verdict)"
    exit 1
fi
echo "  no error, no warning"

echo "appstreamcli validate-tree:"
dpkg-deb -x "$package" "$scratch/root"
appstreamcli validate-tree --no-net "$scratch/root"
