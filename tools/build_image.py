#!/usr/bin/env python3
"""Builds an application image: a Macintosh-style resource file holding the
start-up resources (PREF 257 and 258, VPRF 256, SIZE -1, SYMB 0), the boot
pictures (PICT 501 onward with their wait resources) and the code, one Load
resource per source file in order.

  build_image.py -o OUT.RI [--title T] [--width W] [--height H]
                 [--flags N] [--second-flags N] [--language L]
                 [--profile S,L,P,C,H,R,N,CG,RG] [--size BYTES]
                 [--symbols NAME,NAME...] [--pict ID=FILE] [--wait ID=TICKS]
                 [--load ID=FILE] [--resource TYPE,ID=FILE] [--pref257 HEX]
                 SOURCE...

Each SOURCE becomes the next Load resource (0, 1, 2...); --load places one at
a chosen id. --resource adds any other resource from a file's bytes.
"""
import argparse
import struct
import sys


def counted(text):
    data = text.encode("latin-1")[:255]
    return bytes([len(data)]) + data


def resource_file(resources, file_name="image.RI", file_type=b"APPL", creator=b"TLVR"):
    """The bytes of a resource file holding resources, a list of
    (type, id, name or None, data) in the order given."""
    data_area = bytearray()
    types = []
    by_type = {}
    for rtype, rid, name, data in resources:
        if rtype not in by_type:
            by_type[rtype] = []
            types.append(rtype)
        by_type[rtype].append((rid, name, len(data_area)))
        data_area += struct.pack(">I", len(data)) + data
    names = bytearray()
    type_list = bytearray(struct.pack(">h", len(types) - 1))
    references = bytearray()
    reference_base = 2 + 8 * len(types)
    for rtype in types:
        entries = by_type[rtype]
        type_list += rtype + struct.pack(">hH", len(entries) - 1, reference_base + len(references))
        for rid, name, offset in entries:
            name_offset = 0xFFFF
            if name is not None:
                name_offset = len(names)
                names += counted(name)
            references += struct.pack(">hHB", rid, name_offset, 0) + offset.to_bytes(3, "big") + b"\0\0\0\0"
    name_list_offset = 28 + len(type_list) + len(references)
    map_length = name_list_offset + len(names)
    map_offset = 256 + len(data_area)
    header = struct.pack(">IIII", 256, map_offset, len(data_area), map_length)
    reserved = bytearray(240)
    short_name = file_name.replace("/", "\\").split("\\")[-1].encode("latin-1")[:32]
    reserved[48 - 16] = len(short_name)
    reserved[49 - 16:49 - 16 + len(short_name)] = short_name
    reserved[82 - 16:86 - 16] = file_type
    reserved[86 - 16:90 - 16] = creator
    resource_map = header + struct.pack(">IHHHH", 0, 0, 0, 28, name_list_offset) + type_list + references + names
    return header + bytes(reserved) + bytes(data_area) + resource_map


def code(text):
    return text.encode("ascii") if len(text) == 4 else None


def pair(text):
    key, _, value = text.partition("=")
    return key, value


def main(argv):
    p = argparse.ArgumentParser(description="Builds an application image.")
    p.add_argument("-o", "--output", required=True)
    p.add_argument("--title")
    p.add_argument("--width", type=int, default=640)
    p.add_argument("--height", type=int, default=480)
    p.add_argument("--flags", type=lambda s: int(s, 0), default=0)
    p.add_argument("--second-flags", type=lambda s: int(s, 0), default=0)
    p.add_argument("--language", type=int, default=0)
    p.add_argument("--pref257", help="the exact bytes of PREF 257, in hexadecimal")
    p.add_argument("--no-pref", action="store_true", help="no PREF 257")
    p.add_argument("--profile", help="the nine words of VPRF 256")
    p.add_argument("--size", type=int, help="the total memory of SIZE -1")
    p.add_argument("--symbols", help="the names of SYMB 0, separated by commas")
    p.add_argument("--pict", action="append", default=[])
    p.add_argument("--wait", action="append", default=[])
    p.add_argument("--load", action="append", default=[])
    p.add_argument("--resource", action="append", default=[])
    p.add_argument("sources", nargs="*")
    a = p.parse_args(argv)

    resources = []
    if a.pref257 is not None:
        resources.append((b"PREF", 257, None, bytes.fromhex(a.pref257)))
    elif not a.no_pref:
        pref = struct.pack(">HBBHHB", 0, a.flags, a.language, a.width, a.height, a.second_flags)
        resources.append((b"PREF", 257, None, pref))
    if a.title is not None:
        resources.append((b"PREF", 258, None, counted(a.title)))
    if a.profile:
        words = [int(w, 0) for w in a.profile.split(",")]
        if len(words) != 9:
            p.error("--profile takes nine words")
        resources.append((b"VPRF", 256, None, struct.pack(">9I", *words)))
    if a.size is not None:
        resources.append((b"SIZE", -1, None, struct.pack(">HI", 0, a.size) + b"\0\0\0\0"))
    if a.symbols is not None:
        names = [n for n in a.symbols.split(",") if n]
        resources.append((b"SYMB", 0, None, struct.pack(">h", len(names)) +
                          b"".join(n.encode("latin-1") + b"\0" for n in names)))
    for item in a.pict:
        rid, path = pair(item)
        with open(path, "rb") as f:
            resources.append((b"PICT", int(rid), None, f.read()))
    for item in a.wait:
        rid, ticks = pair(item)
        resources.append((b"wait", int(rid), None, struct.pack(">H", int(ticks))))
    loads = [(i, path) for i, path in enumerate(a.sources)]
    loads += [(int(rid), path) for rid, path in map(pair, a.load)]
    for rid, path in loads:
        with open(path, "rb") as f:
            resources.append((b"Load", rid, None, f.read()))
    for item in a.resource:
        key, path = pair(item)
        rtype, _, rid = key.partition(",")
        with open(path, "rb") as f:
            resources.append((rtype.encode("latin-1")[:4].ljust(4), int(rid), None, f.read()))
    with open(a.output, "wb") as f:
        f.write(resource_file(resources, a.output))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
