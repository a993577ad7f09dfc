#!/usr/bin/python3
"""Writes small whole DWG files into corpus/dwg_reader as fuzz seeds: an R2000 file whose
locators and CRC are right, and an R2004 file (one page per section, stored as literal runs)
whose encrypted header, maps and pages all check, so that the fuzzer starts deep inside the
container. The sections hold only their sentinels and an empty object map."""
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).parent / "corpus" / "dwg_reader"
HEADER_SN = bytes.fromhex("CF7B1F23FDDE38A95F7C68B84E6D335F")
CLASSES_SN = bytes.fromhex("8DA1C4B8C4A9F8C5C0DCF45FE7CFB68A")
EMPTY_MAP = b"\x00\x02\x00\x00"


def crc16(data, seed=0):
    c = seed
    for b in data:
        c ^= b
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    return c


def r2000():
    sections = [HEADER_SN + b"\0" * 8, CLASSES_SN + b"\0" * 8, EMPTY_MAP]
    head = bytearray(b"AC1015" + b"\0" * 6 + b"\x01" + b"\0" * 6 + struct.pack("<H", 30))
    head += struct.pack("<I", len(sections))
    at = 0x19 + 9 * len(sections) + 2 + 16
    body = b""
    for n, s in enumerate(sections):
        head += struct.pack("<BII", n, at + len(body), len(s))
        body += s
    head += struct.pack("<H", crc16(head) ^ 0xA598)
    head += bytes.fromhex("95A04E2899821AE55E41E05F9D3A4D00")
    return bytes(head) + body


def literal_stream(data):
    n = len(data)
    if n <= 18:
        s = bytes([n - 3])
    else:
        rest = n - 18
        zeros = (rest - 1) // 0xFF
        s = b"\0" + b"\0" * zeros + bytes([rest - zeros * 0xFF])
    return s + data + b"\x11"


def checksum(seed, data):
    s1, s2 = seed & 0xFFFF, seed >> 16
    for i in range(0, len(data), 0x15B0):
        for b in data[i:i + 0x15B0]:
            s1 += b
            s2 += s1
        s1 %= 0xFFF1
        s2 %= 0xFFF1
    return (s2 << 16) | (s1 & 0xFFFF)


def lcg_xor(data):
    out, seed = bytearray(data), 1
    for i in range(len(out)):
        seed = (seed * 0x343FD + 0x269EC3) & 0xFFFFFFFF
        out[i] ^= (seed >> 16) & 0xFF
    return bytes(out)


def pad32(b):
    return b + b"\0" * (-len(b) % 0x20)


def system_page(kind, data):
    comp = literal_stream(data)
    head = struct.pack("<5I", kind, len(data), len(comp), 2, 0)
    head = head[:16] + struct.pack("<I", checksum(checksum(0, head), comp))
    return pad32(head + comp)


def r2004():
    sections = [("AcDb:Header", HEADER_SN + b"\0" * 8), ("AcDb:Classes", CLASSES_SN + b"\0" * 8),
                ("AcDb:Handles", EMPTY_MAP), ("AcDb:AcDbObjects", b"\0" * 8)]
    pages, at = [], 0x100
    for number, (name, data) in enumerate(sections, 1):
        comp = literal_stream(data)
        dsum = checksum(0, comp)
        head = struct.pack("<4IQII", 0x4163043B, number, len(comp), 0x7400, 0, 0, dsum)
        head = head[:0x18] + struct.pack("<I", checksum(dsum, head)) + head[0x1C:]
        mask = 0x4164536B ^ at
        enc = b"".join(struct.pack("<I", v ^ mask) for v in struct.unpack("<8I", head))
        page = pad32(enc + comp)
        pages.append((number, page))
        at += len(page)
    smap = struct.pack("<5I", len(sections), 2, 0x7400, 0, len(sections))
    for number, (name, data) in enumerate(sections, 1):
        smap += struct.pack("<QIIIIII", len(data), 1, 0x7400, 1, 2, number, 0)
        smap += name.encode().ljust(64, b"\0")
        smap += struct.pack("<IIQ", number, len(literal_stream(data)), 0)
    section_map_id = len(pages) + 1
    section_map = system_page(0x4163003B, smap)
    page_map_id = section_map_id + 1
    entries = [(n, len(p)) for n, p in pages] + [(section_map_id, len(section_map))]
    pmap_probe = system_page(0x41630E3B, b"".join(struct.pack("<iI", n, s) for n, s in entries)
                             + struct.pack("<iI", page_map_id, 0))
    entries.append((page_map_id, len(pmap_probe)))
    page_map = system_page(0x41630E3B, b"".join(struct.pack("<iI", n, s) for n, s in entries))
    page_map_at = 0x100 + sum(len(p) for _, p in pages) + len(section_map)
    header = bytearray(b"AcFssFcAJMB\0" + struct.pack("<3I", 0, 0x6C, 4) + b"\0" * (0x6C - 24))
    struct.pack_into("<IIIII", header, 0x18, 0, 0, 0, 1, page_map_id)
    struct.pack_into("<QQ", header, 0x2C, page_map_at + len(page_map), 0)
    struct.pack_into("<IIIIIIQIII", header, 0x3C, 0, page_map_id, 0x20, 0x80, 0x40, page_map_id,
                     page_map_at - 0x100, section_map_id, page_map_id, 0)
    struct.pack_into("<I", header, 0x68, zlib.crc32(bytes(header)))
    meta = bytearray(b"AC1018" + b"\0" * 0x7A)
    struct.pack_into("<H", meta, 0x13, 30)
    struct.pack_into("<I", meta, 0x28, 0x80)
    out = bytes(meta) + lcg_xor(bytes(header)) + b"\0" * 0x14
    return out + b"".join(p for _, p in pages) + section_map + page_map


OUT.mkdir(parents=True, exist_ok=True)
(OUT / "whole_r2000.dwg").write_bytes(r2000())
(OUT / "whole_r2004.dwg").write_bytes(r2004())
