#!/usr/bin/env python3
# Writes the two small pictures of the test program's own resources: "Granite" (a bitmap
# resource, 2 x 2) and "Slate" (raw data holding a bitmap file, 3 x 1). Run in this folder.
import struct


def bmp(w, h, rows):  # rows top first, pixels (r, g, b)
    stride = (w * 3 + 3) // 4 * 4
    data = b''
    for row in reversed(rows):
        line = b''.join(bytes([b, g, r]) for (r, g, b) in row)
        data += line + b'\0' * (stride - len(line))
    head = b'BM' + struct.pack('<IHHI', 14 + 40 + len(data), 0, 0, 54)
    dib = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return head + dib + data


open('Granite', 'wb').write(bmp(2, 2, [[(200, 0, 0), (0, 200, 0)], [(0, 0, 200), (200, 200, 200)]]))
open('Slate', 'wb').write(bmp(3, 1, [[(10, 20, 30), (40, 50, 60), (70, 80, 90)]]))
