#!/usr/bin/env python3
"""Draws the program's icons and writes them as .ico files into res/.

    scripts/make-icons.py [output folder]      (default: res/ of this tree)

The motif is a strapped archive box. kvx.ico (KVXICON, the dialogs' icon)
shows the box; del.ico (DELICON, the program file's icon) adds a red remove
badge. The test language module gets a blue box
(tests/fixtures/langmodule/kvx-alt.ico) so that a test can tell its icon
from the program's own.

Each size is drawn pixel by pixel on its own grid, so 16 px stays crisp.
The .ico files are written here rather than by PIL, which cannot write
4-bit images with their palette and AND mask. The outputs are committed, so
building the program does not need Python.
"""
import os
import struct
import sys

from PIL import Image, ImageDraw

# Colour schemes: (outline, lid, lid highlight, body, body shade, strap, clasp)
AMBER = {
    "outline": (74, 44, 12),
    "lid": (196, 128, 40),
    "lidlight": (236, 184, 96),
    "body": (224, 160, 64),
    "shade": (176, 112, 36),
    "strap": (40, 72, 150),
    "strapdark": (24, 44, 100),
    "clasp": (232, 232, 232),
}
BLUE = {
    "outline": (16, 32, 80),
    "lid": (48, 96, 200),
    "lidlight": (120, 170, 240),
    "body": (72, 128, 224),
    "shade": (40, 80, 170),
    "strap": (200, 60, 40),
    "strapdark": (130, 30, 20),
    "clasp": (250, 230, 120),
}
BADGE_RED = (200, 24, 24)
BADGE_DARK = (110, 0, 0)
WHITE = (255, 255, 255)


def draw_box(size, scheme, badge):
    """RGBA image of the box; fully transparent outside it."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    u = size / 16.0  # one unit of the 16 px design

    def r(v):
        return int(round(v * u))

    line = max(1, r(1))
    # Lid: a band slightly wider than the body.
    lx0, lx1 = r(0.5), size - 1 - r(0.5)
    ly0, ly1 = r(2), r(6) - 1
    # Body below it.
    bx0, bx1 = r(1.5), size - 1 - r(1.5)
    by0, by1 = ly1 + 1, size - 1 - r(1)

    c = scheme
    d.rectangle([bx0, by0, bx1, by1], fill=c["outline"])
    d.rectangle([bx0 + line, by0, bx1 - line, by1 - line], fill=c["body"])
    # Shade on the right third of the body gives it some depth.
    shade_x = bx1 - line - max(1, r(2)) + 1
    d.rectangle([shade_x, by0, bx1 - line, by1 - line], fill=c["shade"])

    d.rectangle([lx0, ly0, lx1, ly1], fill=c["outline"])
    d.rectangle([lx0 + line, ly0 + line, lx1 - line, ly1 - line], fill=c["lid"])
    d.rectangle([lx0 + line, ly0 + line, lx1 - line, ly0 + line + max(1, r(1)) - 1],
                fill=c["lidlight"])
    # Rounded corners: knock out the outermost corner pixels.
    for (x, y) in ((lx0, ly0), (lx1, ly0), (bx0, by1), (bx1, by1)):
        img.putpixel((x, y), (0, 0, 0, 0))

    # Vertical strap across lid and body.
    sw = max(2, r(3))
    sx0 = (size - sw) // 2
    sx1 = sx0 + sw - 1
    d.rectangle([sx0, ly0 + line, sx1, by1 - line], fill=c["strap"])
    d.rectangle([sx1 - line + 1, ly0 + line, sx1, by1 - line], fill=c["strapdark"])
    # Clasp where the lid meets the body.
    cw = sw + 2 * max(1, r(0.5))
    cx0 = (size - cw) // 2
    ch = max(3, r(3))
    cy0 = ly1 - ch // 2
    d.rectangle([cx0, cy0, cx0 + cw - 1, cy0 + ch - 1], fill=c["outline"])
    d.rectangle([cx0 + line, cy0 + line, cx0 + cw - 1 - line, cy0 + ch - 1 - line], fill=c["clasp"])

    if badge:
        draw_badge(img, size)
    return img


def draw_badge(img, size):
    """Red round badge with a white cross in the lower right corner."""
    d = ImageDraw.Draw(img)
    bd = max(9, int(round(size * 9 / 16.0)))
    x0 = size - bd
    y0 = size - bd
    d.ellipse([x0, y0, size - 1, size - 1], fill=BADGE_DARK)
    ring = max(1, size // 16)
    d.ellipse([x0 + ring, y0 + ring, size - 1 - ring, size - 1 - ring], fill=BADGE_RED)
    # The cross, drawn as pixel diagonals of an odd width so it stays symmetric.
    inset = max(2, int(round(bd * 0.25)))
    w = max(1, size // 16)
    a0 = inset
    a1 = bd - 1 - inset
    for i in range(a0, a1 + 1):
        for t in range(-(w // 2), w - w // 2):
            for (px, py) in ((x0 + i + t, y0 + i), (x0 + a0 + a1 - i + t, y0 + i)):
                if 0 <= px < size and 0 <= py < size:
                    img.putpixel((px, py), WHITE + (255,))


def to_palette16(img):
    """The 16 most used opaque colours (the drawing uses fewer) and the index image."""
    colours = []
    for px in img.getdata():
        if px[3] >= 128 and px[:3] not in colours:
            colours.append(px[:3])
    if len(colours) > 15:
        raise SystemExit("icon uses more than 15 colours; the 16-colour image would lose some")
    palette = [(0, 0, 0)] + colours  # index 0: behind transparent pixels
    palette += [(0, 0, 0)] * (16 - len(palette))
    return palette


def and_mask_rows(img):
    size = img.size[0]
    stride = ((size + 31) // 32) * 4
    rows = []
    for y in range(size - 1, -1, -1):
        bits = bytearray(stride)
        for x in range(size):
            if img.getpixel((x, y))[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(bits))
    return b"".join(rows)


def dib(img, bpp):
    """BITMAPINFOHEADER, palette, XOR bits and AND mask of one icon image."""
    size = img.size[0]
    palette = b""
    rows = []
    if bpp == 24:
        stride = ((size * 3 + 3) // 4) * 4
        for y in range(size - 1, -1, -1):
            row = bytearray()
            for x in range(size):
                r, g, b, a = img.getpixel((x, y))
                row += bytes((b, g, r)) if a >= 128 else b"\0\0\0"
            row += b"\0" * (stride - len(row))
            rows.append(bytes(row))
    elif bpp == 4:
        pal = to_palette16(img)
        palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in pal)
        stride = ((size * 4 + 31) // 32) * 4
        for y in range(size - 1, -1, -1):
            row = bytearray(stride)
            for x in range(size):
                r, g, b, a = img.getpixel((x, y))
                idx = pal.index((r, g, b)) if a >= 128 else 0
                row[x // 2] |= idx << (4 if x % 2 == 0 else 0)
            rows.append(bytes(row))
    else:
        raise ValueError(bpp)
    xor = b"".join(rows)
    mask = and_mask_rows(img)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0,
                         len(xor) + len(mask), 0, 0, 16 if bpp == 4 else 0, 0)
    return header + palette + xor + mask


def write_ico(path, images):
    """images: list of (RGBA image, bits per pixel), in directory order."""
    count = len(images)
    out = struct.pack("<HHH", 0, 1, count)
    blobs = [dib(img, bpp) for (img, bpp) in images]
    offset = 6 + 16 * count
    for (img, bpp), blob in zip(images, blobs):
        size = img.size[0]
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bpp == 4 else 0, 0,
                           1, bpp, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.join(here, "..")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "res")
    alt_out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests", "fixtures", "langmodule")
    os.makedirs(out, exist_ok=True)
    os.makedirs(alt_out, exist_ok=True)
    # DELICON: 16, 32, 48 px, each in 16 colours and in 24-bit colour.
    delicon = []
    for s in (16, 32, 48):
        img = draw_box(s, AMBER, badge=True)
        delicon += [(img, 4), (img, 24)]
    write_ico(os.path.join(out, "del.ico"), delicon)
    # KVXICON: 32 and 16 px, each in 24-bit colour and in 16 colours.
    for folder, name, scheme in ((out, "kvx.ico", AMBER), (alt_out, "kvx-alt.ico", BLUE)):
        images = []
        for s in (32, 16):
            img = draw_box(s, scheme, badge=False)
            images += [(img, 24), (img, 4)]
        write_ico(os.path.join(folder, name), images)


if __name__ == "__main__":
    main()
