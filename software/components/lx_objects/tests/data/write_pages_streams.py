#!/usr/bin/env python3
"""Writes old-version binary streams of touch-panel pages, page switchers,
interface fonts, pixture groups, new-interface data and bitmap fonts, with the
description each should read as.

The fields come from the format tables alone (not from the readers); every
file gets one line in expectations.txt: file name, a tab, the description that
the test builds from the object it read ("error" when reading must fail).

    python3 write_pages_streams.py <output folder>
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

U1 = "6f1c3a52-0b8e-4d2a-9a51-2c4e1f0a7b31"


def ids(values):
    return ",".join(str(v) for v in values)


def gradient(w, name, stops):
    w.s(name).u32(len(stops))
    for position, colour in stops:
        w.f32(position).u32(colour)


def page(v, control_ids):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(12).s("Lobby")
        number = 12
    else:
        w.s("Lobby")
        number = 0
        if v >= 3:
            w.u32(12)
            number = 12
    if v < 41:
        w.i32(-77)
    w.u32(5).s("Hello")
    gradient(w, "Dusk", [(0.0, 0xFF102030), (1.0, 0x00405060)])
    w.u32(6).u32(7).u8(2)
    if v >= 440:
        w.tag(6).u32(len(control_ids))
        for c in control_ids:
            w.u32(c)
        controls = control_ids
    else:
        w.tag(9).u32(len(control_ids))
        for c in control_ids:
            w.u32(c)
        controls = sorted(set(control_ids))
    w.u32(40).u32(41).s("Second")
    w.tag(144).u8(1).u8(2).tag(6).u32(3).u8(9).u8(8).u8(9)
    desc = ("id=%d:Lobby ref=5 text=Hello grad=Dusk/2 refs=6,7 mode=2 controls=%s used=40 conf=41 "
            "text2=Second nav=1,2,9;8;9" % (number, ids(controls)))
    return w, desc


def switcher(v):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(4).s("Bar")
        ident = "4:Bar"
    elif v >= 14:
        w.s("Bar").u32(4)
        ident = "4:Bar"
    else:
        ident = "0:"
    w.u8(1).u8(2).tag(6).u32(2).u32(30).u32(31)
    if v < 4:
        w.u32(0xDEADBEEF)
    w.u32(9)
    gradient(w, "", [(0.5, 0x11223344)])
    w.f32(0.25).u32(13)
    font = "DejaVu Sans"
    if v >= 76:
        w.s("Mono")
        font = "Mono"
    w.s("#010203").s("#040506").f32(0.75).b(False).b(True).b(True)
    w.s("h:mm").s("yyyy").b(False).u32(14)
    desc = ("id=%s sw=1,2 pages=30,31 conf=9 grad=/1 opacity=0.25 size=13 font=%s colours=#010203,#040506,0.75 "
            "flags=0110 formats=h:mm|yyyy dtsize=14" % (ident, font))
    return w, desc


def font(v):
    w = Writer(v)
    w.s("fonts/a.ttf").u32(3)
    slot = 0
    if v >= 120:
        w.u8(2)
        slot = 2
    w.uuid(U1).s("Sans")
    return w, "path=fonts/a.ttf number=3 slot=%d uuid=%s name=Sans" % (slot, U1)


def pixture_group(v):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(8).s("Wall\nEast")
    else:
        w.u32(8).s("Wall\nEast")
    w.u32(2).tag(6).u32(3).u32(5).u32(5).u32(9)
    # The tagged form takes the name as stored; the loose fields go through the constructor.
    name = "Wall\nEast" if v >= 300 else "Wall East"
    return w, "id=8:%s owner=2 members=5,5,9" % name.replace("\n", "\\n")


def new_interface(v):
    w = Writer(v)
    w.s("Panel").u8(4)
    numbers = "0,0"
    if v >= 373:
        w.u16(800).u16(480)
        numbers = "800,480"
    w.s("a").s("b").s("c")
    w.tag(6).u32(2)
    for n in range(2):
        w.tag(271).s("P%d" % n).u32(1).u32(2).body += b"\x01\x02"
        w.u32(3).b(True).s("t")
        gradient(w, "G", [(0.0, 0x01020304)])
        w.u32(4).u8(5).u32(0).s("tb").u8(6).u8(7).i32(-8).u32(9)
        if v >= 440:
            w.tag(6).u32(3).u32(7).u32(3).u32(7)
        else:
            w.tag(9).u32(2).u32(7).u32(3)
        w.tag(6).u32(1).tag(272).u8(2).u32(99)
    page_ids = "7,3,7" if v >= 440 else "3,7"
    w.tag(9).u32(2).u32(11).u32(10)
    page_desc = "P%%d:1,0102,3,1,t,G/1,4,5,,tb,6,7,-8,9,ids=%s,buttons=2:99" % page_ids
    desc = "name=Panel option=4 numbers=%s texts=a|b|c pages=%s ids=10,11" % (
        numbers, ";".join(page_desc % n for n in range(2)))
    return w, desc


def bits(values):
    return "".join("1" if p else "0" for p in values)


def glyph_desc(code, width, metrics, pixels):
    return "%d:%d:%s:%s:%s" % (code, width, ids(metrics), bits(pixels), ids([p for p in pixels if p]))


SHOWN = (32, 33, 65, 66, 255)


def legacy_font(v, height=3):
    """Strip form: ten columns of three rows; characters beyond the ones set are empty."""
    w = Writer(v)
    strip = [0, 5, 0, 255, 0, 1, 0, 0, 0, 7, 8, 9, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 4, 0, 6, 0]
    placed = {32: (0, 2), 33: (2, 1), 65: (3, 2), 66: (5, 0), 255: (8, 4)}
    w.tag(205).i32(height).i32(7)
    for c in range(32, 256):
        column, width = placed.get(c, (0, 0))
        w.i32(column).i32(width).i32(c).i32(-c).i32(1)
    w.tag(6).u32(len(strip))
    for b in strip:
        w.u8(b)
    w.i32(111).i32(222).i32(9)
    if height < 0:
        return w, "error"
    shown = []
    columns = len(strip) // height
    for c in SHOWN:
        column, width = placed[c]
        # A glyph reaching past the strip keeps the columns the strip holds.
        width = max(0, min(width, columns - column))
        shown.append(glyph_desc(c, width, (c, -c, 1), strip[column * height:(column + width) * height]))
    return w, "height=%d metrics=9,7 glyphs=224 %s" % (height, " ".join(shown))


def current_font(v):
    """Two glyphs under code 65: the one read last stays."""
    w = Writer(v)
    w.tag(8).u32(3)
    entries = [(65, 1, [0, 9]), (66, 2, [0, 0, 0, 0]), (65, 1, [4, 0])]
    for code, width, pixels in entries:
        w.u16(code).tag(335).i32(width).i32(1).i32(2).i32(3)
        cover = [p for p in pixels if p]
        w.tag(6).u32(len(cover))
        for p in cover:
            w.u8(p)
        mask = 0
        for k, p in enumerate(pixels):
            if p:
                mask |= 1 << k
        w.tag(24).u32(len(pixels))
        w.body += mask.to_bytes((len(pixels) + 7) // 8, "little")
    w.i32(7).i32(2).i32(9)
    shown = [glyph_desc(65, 1, (1, 2, 3), [4, 0]), glyph_desc(66, 2, (1, 2, 3), [0, 0, 0, 0])]
    return w, "height=2 metrics=9,7 glyphs=2 %s" % " ".join(shown)


def cases():
    for v in (2, 3, 40, 41, 299, 300, 439, 440, 505):
        yield "page_v%d" % v, page(v, [7, 3, 7])
    for v in (3, 4, 13, 14, 75, 76, 299, 300, 505):
        yield "switcher_v%d" % v, switcher(v)
    for v in (119, 120, 505):
        yield "font_v%d" % v, font(v)
    for v in (299, 300, 505):
        yield "group_v%d" % v, pixture_group(v)
    for v in (372, 373, 439, 440, 505):
        yield "newif_v%d" % v, new_interface(v)
    yield "bitmap_v136", legacy_font(136)
    yield "bitmap_v136_negative", legacy_font(136, height=-1)
    yield "bitmap_v137", current_font(137)
    w, _ = current_font(505)
    w.body[2:6] = (0x7FFFFFFF).to_bytes(4, "big")
    yield "bitmap_v505_toomany", (w, "error")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    lines = []
    for name, (w, desc) in cases():
        with open(os.path.join(folder, name + ".wrel"), "wb") as f:
            f.write(w.file_bytes())
        lines.append("%s.wrel\t%s" % (name, desc))
    with open(os.path.join(folder, "expectations.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
