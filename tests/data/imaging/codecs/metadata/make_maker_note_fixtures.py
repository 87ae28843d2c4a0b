#!/usr/bin/env python3
"""Writes the EXIF block of a maker-note fixture: a maker note laid out the way
the camera writes it, with its value offsets counted from the TIFF header.

    make_maker_note_fixtures.py canon|sanyo|olympus OUT.exif
    exiftool -o NAME.jpg "-EXIF<=OUT.exif" adobe_rgb_r03.jpg

or, with a PNG as the third argument, that PNG with the block as a compressed
"Raw profile type exif" text chunk after its header, as Exiv2 writes it:

    make_maker_note_fixtures.py sanyo NAME.png BASE.png
"""
import struct
import sys
import zlib

TYPE_SIZE = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 7: 1, 9: 4, 10: 8}


def pack_values(bo, typ, values):
    if typ in (1, 7):
        return bytes(values)
    if typ == 2:
        return values
    # Rationals are given as numerator, denominator, ...
    code = {3: 'H', 4: 'I', 5: 'I', 9: 'i', 10: 'i'}[typ]
    return struct.pack(bo + code * len(values), *values)


def ifd(bo, entries, start, header=b''):
    """An IFD at `start` (offset from the TIFF header) after `header`, its
    out-of-line values right behind it, offsets counted from the TIFF header."""
    entries = sorted(entries)
    data_at = start + len(header) + 2 + 12 * len(entries) + 4
    table, data = b'', b''
    for tag, typ, values in entries:
        if isinstance(values, tuple):  # (offset, count) of a value placed elsewhere
            table += struct.pack(bo + 'HHII', tag, typ, values[1], values[0])
            continue
        if typ == 13:  # a sub-directory, laid out among the values
            table += struct.pack(bo + 'HHII', tag, typ, 1, data_at + len(data))
            data += ifd(bo, values, data_at + len(data))
            continue
        raw = pack_values(bo, typ, values)
        count = len(raw) // TYPE_SIZE[typ]
        if len(raw) <= 4:
            field = raw.ljust(4, b'\0')
        else:
            field = struct.pack(bo + 'I', data_at + len(data))
            data += raw + (b'\0' if len(raw) % 2 else b'')
        table += struct.pack(bo + 'HHI', tag, typ, count) + field
    return header + struct.pack(bo + 'H', len(entries)) + table + b'\0\0\0\0' + data


def ascii(text, size=None):
    raw = text.encode() + b'\0'
    return raw.ljust(size, b'\0') if size else raw


def exif_block(bo, make, model, note_at, note):
    """TIFF header, IFD0 (Make, Model, Exif pointer), Exif IFD with the note."""
    mark = b'II*\0' if bo == '<' else b'MM\0*'
    ifd0_entries = [(0x010F, 2, ascii(make)), (0x0110, 2, ascii(model)),
                    (0x8769, 4, [0])]
    ifd0 = ifd(bo, ifd0_entries, 8)
    exif_at = 8 + len(ifd0)
    exif_entries = [(0x9000, 7, list(b'0232')),
                    (0x9003, 2, ascii('2024:05:18 16:42:07')),
                    (0x927C, 7, (note_at, len(note(note_at))))]
    exif = ifd(bo, exif_entries, exif_at)
    ifd0 = ifd(bo, [(t, y, [exif_at] if t == 0x8769 else v) for t, y, v in ifd0_entries], 8)
    body = bytearray(mark + struct.pack(bo + 'I', 8) + ifd0 + exif)
    assert len(body) <= note_at
    body += b'\0' * (note_at - len(body))
    return bytes(body + note(note_at))


def af_info(points):
    # Size in bytes, area mode, points, valid points, the camera's and the AF
    # image's sizes, each point's width, height, x and y, then bit fields of
    # the points in focus and selected.
    values = [0, 2, points, points, 6000, 4000, 6000, 4000]
    values += [200] * points + [180] * points
    values += [(i % 3 - 1) * 900 & 0xFFFF for i in range(points)]
    values += [(i // 3 - 1) * 700 & 0xFFFF for i in range(points)]
    values += [0x0010, 0x0010, 0]
    values[0] = 2 * len(values)
    return values


def canon_note(at):
    bo = '<'
    settings = [98] + [0, 0, 3, 4, 0, 0, 1, 3, 0, 3, 0xFFFF, 0, 0, 0, 0, 0, 3, 0xFFFF,
                       61182, 105, 24, 1, 128, 160, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, 0,
                       0, 0xFFFF, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0]
    shot = [68] + [0, 288, 160, 224, 0, 0, 0, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 160, 224,
                   0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0]
    entries = [
        (0x0001, 3, settings),
        (0x0002, 3, [0, 50, 0, 0]),
        (0x0004, 3, shot),
        (0x0006, 2, ascii('Canon EOS R6', 32)),
        (0x0007, 2, ascii('Firmware Version 1.5.0', 32)),
        (0x0009, 2, ascii('Velora fixture', 32)),
        (0x0010, 4, [0x80000453]),
        (0x0026, 3, af_info(9)),
        (0x0035, 9, [16, 60, 11, 0]),
        (0x0095, 2, ascii('RF24-105mm F4 L IS USM', 74)),
        (0x0096, 2, ascii('WB4012345', 16)),
        (0x00B4, 3, [1]),
        (0x4018, 9, [28, 1, 0, 0, 1, 0, 0]),
        (0x4019, 7, [0x00, 0x01, 0x23, 0x45, 0x67] + [0] * 25),
        (0x4021, 9, [32, 1, 0, 2, 0, 0, 0, 0]),
        (0x4025, 9, [16, 1, 2, 0]),
    ]
    # Recent bodies end the note with a TIFF-like footer that records where the
    # note was written, so readers can tell whether it moved.
    return ifd(bo, entries, at) + b'II*\0' + struct.pack('<I', at)


def sanyo_note(at):
    bo = '>'
    entries = [
        (0x0200, 4, [0, 0, 0]),
        (0x0201, 3, [0x0102]),
        (0x0202, 3, [1]),
        (0x0204, 5, [150, 100]),
        (0x020E, 3, [0]),
        (0x0210, 3, [1]),
        (0x0214, 3, [1]),
        (0x0218, 3, [2]),
        (0x021F, 3, [3]),
        (0x0223, 5, [350, 100]),
        (0x0225, 3, [2]),
    ]
    return ifd(bo, entries, at, b'SANYO\0\x01\0')


def olympus_note(at):
    bo = '<'
    equipment = [
        (0x0000, 7, list(b'0100')),
        (0x0100, 2, ascii('S0003', 6)),
        (0x0101, 2, ascii('H12345678', 32)),
        (0x0103, 5, [2163, 100]),
        (0x0201, 1, [0, 1, 0x10, 0, 0, 0]),
    ]
    entries = [
        (0x0200, 4, [0, 1, 0]),
        (0x0204, 5, [100, 100]),
        (0x0207, 2, ascii('SX751')),
        (0x2010, 13, equipment),
    ]
    return ifd(bo, entries, at, b'OLYMP\0\x01\0')


def raw_profile_png(exif, png):
    text = b'\nexif\n%8d\n' % len(exif)
    hexed = exif.hex().encode()
    text += b''.join(hexed[i:i + 72] + b'\n' for i in range(0, len(hexed), 72))
    body = b'Raw profile type exif\0\0' + zlib.compress(text)
    chunk = struct.pack('>I', len(body)) + b'zTXt' + body
    chunk += struct.pack('>I', zlib.crc32(b'zTXt' + body))
    header_end = 8 + 8 + 13 + 4  # signature, IHDR
    return png[:header_end] + chunk + png[header_end:]


if __name__ == '__main__':
    kind, out = sys.argv[1], sys.argv[2]
    if kind == 'canon':
        block = exif_block('<', 'Canon', 'Canon EOS R6', 0x200, canon_note)
    elif kind == 'olympus':
        block = exif_block('<', 'OLYMPUS OPTICAL CO.,LTD', 'E-1', 0x180, olympus_note)
    else:
        block = exif_block('>', 'SANYO Electric Co.,Ltd.', 'SR6', 0x180, sanyo_note)
    if len(sys.argv) > 3:
        block = raw_profile_png(b'Exif\0\0' + block, open(sys.argv[3], 'rb').read())
    with open(out, 'wb') as f:
        f.write(block)
