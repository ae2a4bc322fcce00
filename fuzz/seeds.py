#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/.

The files are committed; run this again after changing a target's input
format. Inputs the fuzzer found keep their own names in the same folders and
are not touched. The scripted device's input format is described in
scriptedport.h."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def batch(*reports, write_fails=False):
    """One batch of the scripted device: reports given as bytes, or None for a failing read."""
    out = bytes([len(reports) | (0x80 if write_fails else 0)])
    for report in reports:
        out += b"\xff" if report is None else bytes([len(report)]) + report
    return out


def status(mode=11, flags=0, faults=0, effects=0, recent=0, progress=0, profiles=4,
           active=1, verbosity=0, fw=(0, 9, 2), drive_fw=1180, revision=2):
    body = struct.pack("<BBBBBiBHBBHBhHHHBIIIIIHBB6x", 0x6C, 1, *fw, mode, 0, flags, 0, 1, 0,
                       progress, drive_fw, active, 1, profiles, revision, 1, 0, effects,
                       recent, faults, 0, verbosity, 1)
    assert len(body) == 56
    return body + bytes(5)


def joystick(position=32767, axes=(0,) * 7, buttons=0):
    return struct.pack("<BH7HIB", 4, position, *axes, buttons, 0)


def event_page(head, codes, parameters=(), code=0x50):
    codes = list(codes) + [0] * (9 - len(codes))
    parameters = list(parameters) + [0] * (9 - len(parameters))
    return struct.pack("<BBH9H9i2x", 0x6C, code, head, *codes, *parameters) + bytes(1)


def x25(data):
    """The checksum Qt's qChecksum computes (ISO 3309)."""
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def profile(name, steering=900, strength=100):
    name = name if isinstance(name, bytes) else name.encode()
    record = struct.pack("<HBBbBbbBhBIHHHBH", steering, 100, 100, strength, 100, 100, 100, 0,
                         15, 7, 0, 0, 0, 0, 5, 0)
    record += name[:25].ljust(25, b"\0") + bytes([100, 100]) + bytes(3)
    assert len(record) == 55
    return record


def flash_image(profiles, default=1, hardware=None, analog=None):
    hardware = hardware or (bytes(4) + struct.pack("<IBBBBBBBB2xBxHHH", 65536, 2, 50, 0, 1, 1,
                                                   50, 15, 80, 1, 8000, 100, 1000) + bytes(31))
    analog = analog or b"".join(struct.pack("<BBHH", pin, 0, 0, 65535)
                                for pin in (0, 0, 7, 8, 11, 0, 0))
    assert len(hardware) == 57 and len(analog) == 42
    return (struct.pack(">IHH", 0x51564631, len(profiles), default) + hardware + analog
            + b"".join(profiles))


# A value QSettings would deserialize into a list of 2^32 - 1 entries.
SERIALIZED = b"x=@Variant(\\0\\0\\0\t1(0))\n"
SERIALIZED_ESCAPED = b"x=\\x40Variant(\\0\\0\\0\t1(0))\n"

FACTORY = [profile("Safe profile", 540, 20), profile("Road car"), profile("GT3"),
           profile("Drift", 1080)]

SEEDS = {
    "status": {
        "operational": batch(status()),
        "estop-and-faults": batch(status(mode=6, flags=0xA0, faults=0x00C6, effects=0x801,
                                         recent=0x800)),
        "joystick-before-reply": batch(joystick(), joystick(1000), status()),
        "silent-device": batch(),
        "write-fails": batch(status(), write_fails=True),
        "read-error": batch(None),
        "short-reply": batch(status()[:10]),
        "drive-update-progress": batch(status(mode=8, progress=55), status(mode=99)),
        "odd-values": batch(status(mode=-1, active=9, profiles=65535, verbosity=200,
                                   drive_fw=-1, revision=255)),
        "then-boot-loader": batch(status()) + batch(bytes([0x7C, 1]) + bytes(59)),
    },
    "eventlog": {
        "pages": batch(event_page(5, [100, 101, 105, 153, 155, 230, 238, 999, 0],
                                  [0, 0, 0, 0, 0, 2, 1, -7, 0])),
        "head-outside-ring": batch(event_page(1000, [100])),
        "wrong-reply-code": batch(event_page(3, [100], [0], code=0x51)),
        "joystick-between-pages": batch(joystick(), event_page(999, [155, 200])),
        "silent": batch(),
    },
    "joystick": {
        "moving-wheel": struct.pack("<H", 900) + batch(joystick(0), joystick(32767),
                                                       joystick(65535, (1, 2, 3, 4, 5, 6, 7),
                                                                0x8001)),
        "foreign-report": struct.pack("<H", 1080) + batch(status(), joystick(40000)),
        "nothing-then-again": struct.pack("<H", 540) + batch() + batch(joystick(20000)),
        "read-error": struct.pack("<H", 65535) + batch(None) + batch(joystick(1)),
        "short-report": struct.pack("<H", 0) + batch(joystick()[:5], joystick()[:1]),
    },
    "versionfile": {
        "shipped": b"[Quorvane_Included_Firmware_Version]\nmajorversion=0\nminorversion=9\n"
                   b"buildversion=2\n",
        "other-group": b"[General]\nmajorversion=1\n",
        "not-numbers": b"[Quorvane_Included_Firmware_Version]\nmajorversion=abc\n"
                       b"minorversion=\nbuildversion=9999999999999999\n",
        "negative-and-quoted": b"[Quorvane_Included_Firmware_Version]\nmajorversion=-1\n"
                               b"minorversion=\"7\"\nbuildversion=0x10\n",
        "crlf-and-duplicates": b"[Quorvane_Included_Firmware_Version]\r\nmajorversion=1\r\n"
                               b"majorversion=2\r\n[Quorvane_Included_Firmware_Version]\r\n"
                               b"minorversion=3\r\n",
        "binary": bytes(range(256)),
        "serialized-value": b"[Quorvane_Included_Firmware_Version]\nmajorversion=1\n" + SERIALIZED,
        "empty": b"",
    },
    "flashfile": {
        # First byte 1: the target appends the right checksum; 0: the file as it stands.
        "factory": b"\x01" + flash_image(FACTORY),
        "with-checksum": b"\x00" + flash_image(FACTORY) + struct.pack(
            ">H", x25(flash_image(FACTORY))),
        "bad-checksum": b"\x00" + flash_image(FACTORY) + b"\x00\x00",
        "names-without-end": b"\x01" + flash_image([profile(b"A" * 25), profile(b"\xff\xfe\xc3"),
                                                    profile("\u00e9t\u00e9 \u00fc" * 4)]),
        "default-past-count": b"\x01" + flash_image(FACTORY, default=4),
        "truncated": b"\x01" + flash_image(FACTORY)[:-20],
        "odd-blocks": b"\x01" + flash_image(FACTORY[:1], default=0, hardware=b"\xff" * 57,
                                            analog=b"\xff" * 42),
    },
    "profilefile": {
        "exported": b"[Quorvane_Profiles_V1]\n" + b"".join(
            b"Profile%d\\name=\"%s\"\nProfile%d\\steeringrange=%d\nProfile%d\\bumbstoprange=-5\n"
            b"Profile%d\\overallstrength=60\nProfile%d\\kelva_torquebandwidth=6\n"
            b"Profile%d\\kelva_peakingnotchfilter=32770000\nProfile%d\\dxdampinggain=-56\n"
            b"Profile%d\\kelva_inertia=10000\n" % ((n, name, n, rng) + (n,) * 6)
            for n, name, rng in ((1, b"Road car", 900), (2, b"GT3", 540), (3, b"Drift", 1080))),
        "names-only": b"[Quorvane_Profiles_V1]\nProfile1\\name=A\nProfile2\\name=B\n",
        "garbled-numbers": b"[Quorvane_Profiles_V1]\nProfile1\\name=X\n"
                           b"Profile1\\steeringrange=70000\nProfile1\\dxsinegain=lots\n"
                           b"Profile1\\dxdampinggain=200\nProfile1\\kelva_inertia=12.5\n",
        "long-escaped-name": b"[Quorvane_Profiles_V1]\nProfile1\\name=\"Stra\\xdf\\x65 \\x3a9"
                             b"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                             b"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"\n",
        "gap-in-numbers": b"[Quorvane_Profiles_V1]\nProfile1\\name=A\nProfile3\\name=C\n",
        "not-ini": b"\x00\xff\x89PNG\r\n\x1a\n[[[=\\",
        "serialized-value": b"[Quorvane_Profiles_V1]\nProfile1\\name=A\n" + SERIALIZED,
        "serialized-value-escaped": b"[Quorvane_Profiles_V1]\nProfile1\\name=A\n"
                                    + SERIALIZED_ESCAPED,
    },
    "analogfile": {
        "exported": b"[Quorvane_Analog_Axis_Settings_V1]\n" + b"".join(
            b"%spin=%d\n%sinvert=%s\n%smin=%d\n%smax=%d\n" % (
                axis, pin, axis, b"true" if axis == b"hat" else b"false", axis, 100, axis, 65435)
            for axis, pin in ((b"y", 0), (b"z", 0), (b"brake", 7), (b"throttle", 8),
                              (b"clutch", 11), (b"rudder", 0), (b"hat", 13))),
        "only-ypin": b"[Quorvane_Analog_Axis_Settings_V1]\nypin=3\n",
        "min-equals-max": b"[Quorvane_Analog_Axis_Settings_V1]\nypin=1\nymin=500\nymax=500\n"
                          b"zpin=2\nzmin=65535\nzmax=0\nzinvert=1\n",
        "too-wide-and-negative": b"[Quorvane_Analog_Axis_Settings_V1]\nypin=300\nymin=-1\n"
                                 b"ymax=99999999999999999999\nbrakepin=abc\nbrakeinvert=maybe\n",
        "pin-past-inputs": b"[Quorvane_Analog_Axis_Settings_V1]\nypin=14\nzpin=255\n",
        "other-group": b"[General]\nypin=1\n",
        "serialized-value-escaped": b"[Quorvane_Analog_Axis_Settings_V1]\nypin=1\n"
                                    + SERIALIZED_ESCAPED,
        "quoted-and-lists": b"[Quorvane_Analog_Axis_Settings_V1]\nypin=\"7\"\nymin=1, 2\n"
                            b"ymax=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10)\n",
    },
}

RECORDING_HEAD = (b"# Quorvane input recording\n# format: 1\n# tool: 0.9.2\n# profile: Road car\n"
                  b"# steering range: 900\n# sample rate: 1000\n# started: 2024-05-18T14:30:05Z\n")
RECORDING_COLUMNS = (b"time_s,wheel_raw,angle_deg,speed_deg_s,brake_raw,brake_pct,buttons,effects,"
                     b"effects_changed\n")
SEEDS["recording"] = {
    "written": RECORDING_HEAD + RECORDING_COLUMNS + b"".join(
        b"%.6f,%d,0.00,,%d,0.00,%d,%d,0\n" % (t / 1000.0, 20000 + 7 * t, 30 * t, t // 40, t // 100)
        for t in list(range(0, 120)) + list(range(135, 200))),
    "crlf-and-unknown-columns": (RECORDING_HEAD + b"time_s,wheel_raw,extra,hat_raw\r\n"
                                 b"0,1,x,2\r\n0.5,65535,y,65535\r\n"),
    "no-range-huge-times": (b"# Quorvane input recording\n# steering range: 0\n# sample rate: 1\n"
                            b"time_s,wheel_raw\n0,0\n999999.999999,65535\n"),
    "time-backwards": RECORDING_HEAD + b"time_s,wheel_raw\n0.002,1\n0.001,1\n",
    "not-numbers": RECORDING_HEAD + b"time_s,wheel_raw,buttons\n1e400,nan,-1\n",
    "columns-only": RECORDING_HEAD + RECORDING_COLUMNS,
}

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, "seed-" + name), "wb") as out:
            out.write(data)
