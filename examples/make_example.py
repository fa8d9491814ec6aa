#!/usr/bin/env python3
"""Writes examples/example.pdf: three pages of text, lines, shapes and grey
images, small enough to keep in the repository. Run it again after changing
it; the output is deterministic."""
import math
import os
import zlib

LETTER = (612, 792)


def gradient_image(width, height):
    """A grey ramp, dark at the left, with a flat mid-grey band at the bottom."""
    rows = []
    for y in range(height):
        if y >= height * 3 // 4:
            rows.append(bytes([128]) * width)
        else:
            rows.append(bytes(int(255 * x / (width - 1)) for x in range(width)))
    return b"".join(rows)


def page_one():
    ops = []
    ops.append("BT /F1 24 Tf 72 720 Td (Printer driver example) Tj ET")
    text = [
        "This document prints text, lines and a grey image through the driver.",
        "Each page is drawn by the engine into bands and sent to the printer.",
        "The quick brown fox jumps over the lazy dog. 0123456789",
    ]
    for i, line in enumerate(text):
        ops.append(f"BT /F2 12 Tf 72 {690 - 16 * i} Td ({line}) Tj ET")
    # Lines of growing width.
    for i, width in enumerate([0.5, 1, 2, 3, 4]):
        y = 600 - 14 * i
        ops.append(f"{width} w 72 {y} m 300 {y} l S")
    # A dashed line and a triangle.
    ops.append("[6 3] 0 d 2 w 320 600 m 540 600 l S [] 0 d")
    ops.append("1 j 3 w 330 580 m 530 580 l 430 520 l h S 0 j")
    # A filled grey rectangle and a circle.
    ops.append("0.5 g 72 380 160 100 re f 0 g")
    k = 0.5523
    cx, cy, r = 430, 430, 50
    ops.append(
        f"{cx + r} {cy} m {cx + r} {cy + k * r} {cx + k * r} {cy + r} {cx} {cy + r} c "
        f"{cx - k * r} {cy + r} {cx - r} {cy + k * r} {cx - r} {cy} c "
        f"{cx - r} {cy - k * r} {cx - k * r} {cy - r} {cx} {cy - r} c "
        f"{cx + k * r} {cy - r} {cx + r} {cy - k * r} {cx + r} {cy} c f"
    )
    # The grey image.
    ops.append("q 468 0 0 216 72 100 cm /Im1 Do Q")
    ops.append("BT /F3 10 Tf 72 80 Td (A grey ramp and a flat 50 % grey.) Tj ET")
    return "\n".join(ops)


def page_two():
    ops = ["BT /F1 18 Tf 72 720 Td (Page two: shapes and clipping) Tj ET"]
    for i in range(12):
        angle = math.pi * i / 12
        x, y = 306 + 200 * math.cos(angle), 450 + 200 * math.sin(angle)
        ops.append(f"1 w 306 450 m {x:.2f} {y:.2f} l S")
    # The image seen through a circle-shaped clip made of a square (even-odd ring).
    ops.append("q 156 150 300 200 re 206 200 200 100 re W* n 300 0 0 200 156 150 cm /Im1 Do Q")
    ops.append("BT /F2 11 Tf 72 120 Td (The image above is clipped to a frame.) Tj ET")
    return "\n".join(ops)


def page_three():
    ops = ["BT /F1 20 Tf 72 540 Td (Page three: a landscape page) Tj ET"]
    for i in range(6):
        ops.append(f"{1 + i} w 72 {480 - 20 * i} m 720 {480 - 20 * i} l S")
    ops.append("q 300 0 0 150 420 120 cm /Im1 Do Q")
    ops.append("0.25 g 72 120 300 150 re f 0 g")
    ops.append("BT /F3 12 Tf 72 90 Td (Courier, a dark grey box and the ramp.) Tj ET")
    return "\n".join(ops)


def build():
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    width, height = 256, 64
    image = zlib.compress(gradient_image(width, height), 9)
    font1 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    font2 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>")
    font3 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>")
    im = add(
        f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} /ColorSpace /DeviceGray "
        f"/BitsPerComponent 8 /Filter /FlateDecode /Length {len(image)} >>\nstream\n".encode()
        + image
        + b"\nendstream"
    )
    resources = f"<< /Font << /F1 {font1} 0 R /F2 {font2} 0 R /F3 {font3} 0 R >> /XObject << /Im1 {im} 0 R >> >>"
    pages_id = len(objects) + 1 + 6  # after three contents and three pages
    kids = []
    for content, size in ((page_one(), LETTER), (page_two(), LETTER), (page_three(), (LETTER[1], LETTER[0]))):
        data = zlib.compress(content.encode(), 9)
        c = add(f"<< /Length {len(data)} /Filter /FlateDecode >>\nstream\n".encode() + data + b"\nendstream")
        p = add(
            f"<< /Type /Page /Parent {pages_id} 0 R /MediaBox [0 0 {size[0]} {size[1]}] "
            f"/Resources {resources} /Contents {c} 0 R >>".encode()
        )
        kids.append(p)
    assert len(objects) + 1 == pages_id
    add(f"<< /Type /Pages /Kids [{' '.join(f'{k} 0 R' for k in kids)}] /Count {len(kids)} >>".encode())
    info = add(b"<< /Title (Printer driver example) /Producer (examples/make_example.py) >>")
    catalog = add(f"<< /Type /Catalog /Pages {pages_id} 0 R >>".encode())

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += (
        f"trailer\n<< /Size {len(objects) + 1} /Root {catalog} 0 R /Info {info} 0 R >>\nstartxref\n{xref}\n%%EOF\n"
    ).encode()
    return bytes(out)


if __name__ == "__main__":
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "example.pdf")
    with open(target, "wb") as f:
        f.write(build())
    print(target)
