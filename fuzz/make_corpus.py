#!/usr/bin/env python3
"""Writes the seed inputs of corpus/ (run from any directory).

Each input is the fuzz target's five-byte header (flags, raw title position,
seconds, title length), the title, then the file; see tag_fuzz.cpp. Inputs
that libFuzzer found and that once broke something are kept in corpus/ as
well, under their own names; this script leaves those alone.
"""

import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"

FADE = 1
POS_NONE, POS_49, POS_79, POS_RAW = 0 << 1, 1 << 1, 2 << 1, 3 << 1


def header_bytes(digit, size):
    """A file of size bytes: signature text, the version digit at offset 31,
    a title at 48 and 78, a length of 125 seconds at 169 and odd bytes in the fade field."""
    signature = b"SNES-SPC700 Sound File Data v0.30"
    data = bytearray(b"\x5a" * size)
    data[: len(signature)] = signature[:size]
    if size > 31:
        data[31] = digit
    for offset, text in ((48, b"Title at forty-eight"), (78, b"Title at 78\0\0\0\0\0\0\0\0\0")):
        for i, b in enumerate(text):
            if offset + i < size:
                data[offset + i] = b
    for offset, value in ((169, b"\x7d\x00\x00"), (172, b"\x12\x34\x56\x78")):
        for i, b in enumerate(value):
            if offset + i < size:
                data[offset + i] = b
    return bytes(data)


def seed(flags, seconds, title, file, raw_pos=0):
    return struct.pack("<BBhB", flags, raw_pos, seconds, len(title)) + title + file


SEEDS = {
    "v1-title49-fade": seed(POS_49 | FADE, 3659, b"Hello", header_bytes(ord("1"), 256)),
    "v2-title49-long-title": seed(POS_49, 125, b"A title of more than twenty", header_bytes(ord("2"), 256)),
    "v3-title79-nul-title": seed(POS_79 | FADE, -1, b"A\0B", header_bytes(ord("3"), 256)),
    "unknown-digit-0-pos79": seed(POS_79, 32767, b"", header_bytes(ord("0"), 256)),
    "unknown-digit-ff-no-title": seed(POS_NONE | FADE, -32768, b"Never", header_bytes(0xFF, 256)),
    "short-0-bytes": seed(POS_49, 60, b"x", b""),
    "short-31-bytes": seed(POS_79, 60, b"x", header_bytes(ord("3"), 31)),
    "short-100-bytes": seed(POS_79, 60, b"x", header_bytes(ord("3"), 100)),
    "short-170-bytes": seed(POS_49 | FADE, 60, b"x", header_bytes(ord("1"), 170)),
    "exactly-176-bytes": seed(POS_79, 3659, b"Edge", header_bytes(ord("3"), 176)),
    "raw-pos-160-over-length": seed(POS_RAW, 125, b"Over the length", header_bytes(ord("1"), 200), 160),
    "raw-pos-170-past-end": seed(POS_RAW | FADE, 125, b"Past", header_bytes(ord("1"), 176), 170),
}


def main():
    CORPUS.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (CORPUS / name).write_bytes(data)


if __name__ == "__main__":
    main()
