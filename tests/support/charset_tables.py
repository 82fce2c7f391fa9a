#!/usr/bin/env python3
"""The three character-set tables, derived from Python's own codecs (the
published Mac Roman and Windows-1252 mappings) with this system's
exceptions, written one table a line as 256 hex bytes. The native tests
compare the run-time's tables with this file, tests/data/charset-tables.txt.

Python's mac_roman codec follows the newer mapping, where 0xDB is the euro
sign; the run-time keeps the older one, where 0xDB is the currency sign."""

import sys


def control(b, keep_etx):
    if 0x20 <= b <= 0x7E:
        return b
    if b in (9, 10, 13) or (keep_etx and b == 3):
        return b
    return 0


def encode(char, codec):
    try:
        out = char.encode(codec)
    except UnicodeEncodeError:
        return 0
    return out[0] if len(out) == 1 else 0


def decode(byte, codec):
    try:
        return bytes([byte]).decode(codec)
    except UnicodeDecodeError:
        return None


def mac_to_windows():
    table = []
    for b in range(256):
        if b < 0x80:
            table.append(control(b, True))
        elif b == 0xDB:
            table.append(0xA4)  # the currency sign of the older mapping
        elif b == 0xD0:
            table.append(0xAD)  # the en dash becomes the soft hyphen
        else:
            table.append(encode(decode(b, "mac_roman"), "cp1252"))
    return table


def windows_to_mac():
    table = []
    for b in range(256):
        if b < 0x80:
            table.append(control(b, True))
        elif b in (0x80, 0x96):
            table.append(0)  # the euro and the en dash
        elif b == 0xA4:
            table.append(0xDB)
        elif b == 0xAD:
            table.append(0xD0)
        else:
            char = decode(b, "cp1252")
            table.append(0 if char is None else encode(char, "mac_roman"))
    return table


def iso_to_mac():
    table = windows_to_mac()
    dropped = [0x03] + list(range(0x80, 0xA0)) + [0xA0, 0xA1, 0xA4, 0xA8, 0xAA, 0xAD, 0xAF, 0xB5, 0xB7, 0xB8,
                                                 0xBF, 0xD1, 0xD2, 0xD3, 0xD4, 0xD9, 0xDA, 0xDB, 0xDF, 0xFF]
    for b in dropped:
        table[b] = 0
    table[0xBA] = 0xA1
    return table


def main():
    out = sys.stdout
    for name, table in (("mac_to_windows", mac_to_windows()), ("windows_to_mac", windows_to_mac()),
                        ("iso_to_mac", iso_to_mac())):
        out.write(name + " " + "".join("%02X" % b for b in table) + "\n")


if __name__ == "__main__":
    main()
