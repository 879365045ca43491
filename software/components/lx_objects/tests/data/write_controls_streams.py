#!/usr/bin/env python3
"""Writes old-version binary streams of touch-panel controls, interface
configurations, theme identities and themes, with the description each should
read as.

The fields come from the format tables alone (not from the readers); every
file gets one line in expectations.txt: file name, a tab, the description that
the test builds from the object it read ("error" when reading must fail).

    python3 write_controls_streams.py <output folder>
"""

import hashlib
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

CURRENT = 505
END_MARKER = 0x5EA1ED00
U1 = "3b0f6d2e-41aa-4c7e-9d10-5e2f8a7c6b19"


def rect(w, l, t, r, b):
    return w.i32(l).i32(t).i32(r).i32(b)


def variant(w, kind, value):
    """A QVariant as the binary stream holds it: type id, null flag, value."""
    w.u32({"bool": 1, "int": 2, "uint": 3, "double": 6, "QString": 10}[kind]).u8(0)
    if kind == "bool":
        w.b(value)
    elif kind == "int":
        w.i32(value)
    elif kind == "uint":
        w.u32(value)
    elif kind == "double":
        w.body += struct.pack(">d", value)
    else:
        w.s(value)
    return w


def num(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, float):
        return "%g" % value
    return str(value)


def joined(values):
    return ",".join(num(v) for v in values)


# Controls -----------------------------------------------------------------

COMMON = (0x11, (1, 2, 30, 40), "Go", "first", "second")


def common(w):
    ref, r, name, t1, t2 = COMMON
    w.u32(ref)
    rect(w, *r)
    w.s(name).s(t1).s(t2)
    return [ref, "%d:%d:%d:%d" % r, name, t1, t2]


def alignments(w, v, count):
    if v >= 79:
        values = [1, 32, 2, 64][:count]
        for a in values:
            w.i32(a)
        return values
    return [4, 128, 4, 128][:count]


def word_wrap(w, v, stored):
    """stored: the byte an old file holds; newer files hold a bool."""
    if v < 51:
        w.u8(stored)
        return stored == 1
    w.b(stored == 1)
    return stored == 1


def button(v, action_kind, params=(7, 9, 11), wrap=1):
    w = Writer(v)
    d = common(w)
    w.u32(0x22).u8(3).u32(600).u32(250).u8(action_kind)
    a, b, c = 0, 0, 0
    if action_kind == 3:
        w.u32(params[0]).u8(params[1]).u32(params[2])
        a, b, c = params
    elif action_kind in (1, 2, 7):
        w.u8(params[1]).u32(params[2])
        b, c = params[1], params[2]
    elif action_kind == 6:
        w.u8(params[0])
        a = min(params[0], 100)
    w.u8(12).u32(18)
    ww = word_wrap(w, v, wrap)
    d += [0x22, 3, 600, 250, action_kind, a, b, c, 12, 18, ww] + alignments(w, v, 2)
    return w, "button:" + joined(d)


def slider(v, mode=2, units="pct", lo=0, hi=100, wrap=1):
    w = Writer(v)
    d = common(w)
    w.b(True).u8(mode).s(units).i32(lo).i32(hi).i32(-3)
    if v < 83 and mode == 2:
        units = "%"
    sb = 0
    if v >= 53:
        w.u8(77)
        sb = 77
    if mode == 0 and lo == 0:
        if hi == 100 and units == "%":
            mode = 2
        elif hi == 255 and units == "":
            mode = 1
    w.u8(5).u8(6).u32(13).u32(14)
    ww = word_wrap(w, v, wrap)
    w.body += struct.pack(">d", 0.25)
    w.u32(8)
    d += [True, mode, units, lo, hi, -3, sb, 5, 6, 13, 14, ww, 0.25, 8] + alignments(w, v, 4)
    return w, "slider:" + joined(d)


def colour_picker(v):
    w = Writer(v)
    d = common(w)
    w.s("Pick")
    colour = "#ffffff"
    if v >= 53:
        w.s("#102030")
        colour = "#102030"
    w.u32(15).b(True).u32(9)
    d += ["Pick", colour, 15, True, 9] + alignments(w, v, 2)
    return w, "picker:" + joined(d)


def keypad(v):
    w = Writer(v)
    d = common(w)
    w.i32(-4).b(False).u8(2).u8(3)
    d += [-4, False, 2, 3] + alignments(w, v, 2)
    return w, "keypad:" + joined(d)


def label(v):
    w = Writer(v)
    d = common(w)
    w.u32(21).b(True)
    d += [21, True] + alignments(w, v, 2)
    return w, "label:" + joined(d)


def clock(v):
    w = Writer(v)
    d = common(w)
    w.u32(99).u32(12).u32(4)
    d += [99, 12, 4] + alignments(w, v, 2)
    return w, "clock:" + joined(d)


def controls():
    out = []
    for v in (50, 78, 79, CURRENT):
        for k in (0, 1, 2, 3, 4, 5, 6, 7, 8, 255):
            out.append(("control_button_v%d_k%d" % (v, k),) + button(v, k))
    out.append(("control_button_level180",) + button(CURRENT, 6, params=(180, 0, 0)))
    for wrap in (0, 1, 2, 7):
        out.append(("control_button_v50_wrap%d" % wrap,) + button(50, 0, wrap=wrap))
        out.append(("control_slider_v50_wrap%d" % wrap,) + slider(50, wrap=wrap))
    for v in (52, 53, 78, 79, 82, 83, CURRENT):
        out.append(("control_slider_v%d" % v,) + slider(v))
    for name, case in (("pct", (0, "%", 0, 100)), ("byte", (0, "", 0, 255)), ("mixed", (0, "%", 0, 255)),
                       ("offset", (0, "%", 5, 100)), ("byte_units", (0, "lx", 0, 255)), ("mode1", (1, "", 0, 100))):
        out.append(("control_slider_infer_%s" % name,) + slider(CURRENT, *case))
    for v in (52, 53, 78, 79):
        out.append(("control_picker_v%d" % v,) + colour_picker(v))
    for v in (78, 79):
        out.append(("control_keypad_v%d" % v,) + keypad(v))
        out.append(("control_label_v%d" % v,) + label(v))
        out.append(("control_clock_v%d" % v,) + clock(v))
    return out


# Interface configurations -------------------------------------------------


def configuration(v, orientation=1, fonts=None, single_font=0xFFFFFFFF, ids=(4, 2, 4), switchers=(9, 3, 9),
                  id_count=None):
    w = Writer(v)
    w.tag(135).s("Lobby").u8(orientation)
    width, height = 480, 272
    if v >= 373:
        width, height = 800, 480
        w.u16(width).u16(height)
    font_map = {}
    if v >= 120:
        fonts = fonts if fonts is not None else [(0, 5), (2, 8)]
        w.u8(len(fonts))
        for slot, font in fonts:
            w.u8(slot).u32(font & 0xFFFFFFFF)
            font_map.setdefault(slot, font)
    elif v >= 102:
        w.u32(single_font)
        if single_font != 0xFFFFFFFF:
            font_map[0] = single_font
    else:
        w.s("Arial")
    w.u32(6).u32(0x33)
    w.tag(6).u32(len(ids) if id_count is None else id_count)
    for i in ids:
        w.u32(i)
    w.tag(9).u32(len(switchers))
    for s in switchers:
        w.u32(s)
    w.u32(0x44)
    if v < 24:
        w.u16(2).u8(1).u32(2).u8(3).u8(4).u32(5).u8(6)
    w.s("carried").u8(7).i32(-8)
    flag = False
    if v >= 30:
        w.b(True)
        flag = True
    size = (width, height) if orientation == 1 else (height, width)
    desc = "Lobby|%d|%d|%d|%dx%d|%s|6|%d|%s|%s|%d|carried|7|-8|%s" % (
        orientation, width, height, size[0], size[1],
        ";".join("%d:%d" % (s, f) for s, f in sorted(font_map.items())), 0x33,
        ";".join(str(i) for i in ids), ";".join(str(s) for s in sorted(set(switchers))), 0x44, num(flag))
    return w, desc


def configurations():
    out = []
    for v in (23, 24, 29, 30, 101, 372, 373, CURRENT):
        out.append(("config_v%d" % v,) + configuration(v))
    out.append(("config_v372_turned",) + configuration(372, orientation=0))
    out.append(("config_v373_turned",) + configuration(373, orientation=2))
    for v in (102, 110, 119):
        out.append(("config_v%d_nofont" % v,) + configuration(v))
        out.append(("config_v%d_font7" % v,) + configuration(v, single_font=7))
    out.append(("config_v120_repeated_slot",) + configuration(120, fonts=[(1, 5), (1, 6), (0, -1)]))
    out.append(("config_v120_no_fonts",) + configuration(120, fonts=[]))
    w, _ = configuration(CURRENT, id_count=0x7FFFFFFF)
    out.append(("config_bad_count", w, "error"))
    return out


# Theme identities ---------------------------------------------------------


def theme_identity(v, entries=(("a", 1), ("b", 2)), entry_tag=504):
    w = Writer(v)
    w.uuid(U1).u32(42)
    if v < 372:
        w.s("dropped")
        if v < 355:
            w.u32(2).s("x").s("y").s("z")
        else:
            w.tag(6).u32(len(entries))
            for text, b in entries:
                w.tag(entry_tag).s(text).u8(b)
            w.u8(9)
    return w, "{%s}|42" % U1


def theme_identities():
    out = []
    for v in (354, 355, 371, 372, CURRENT):
        out.append(("themeid_v%d" % v,) + theme_identity(v))
    out.append(("themeid_v355_empty",) + theme_identity(355, entries=()))
    w, _ = theme_identity(360, entry_tag=503)
    out.append(("themeid_v360_wrong_tag", w, "error"))
    return out


# Themes -------------------------------------------------------------------


def shared_image(w, data, stored_hash=b"", extra=0):
    w.tag(159).tag(158)
    w.bytes(data)
    w.bytes(stored_hash)
    w.i32(extra)
    digest = stored_hash if stored_hash or not data else hashlib.md5(data).digest()
    return "%s/%s/%d" % (data.hex(), digest.hex(), extra)


def skin(w, name, value, props, transition=(250, 1)):
    """props: (kind, key, display name, variant kind, value) in file order."""
    w.s(name).u32(value).u32(len(props))
    kept = {}
    for kind, key, display, vkind, val in props:
        w.u32(kind).tag(151).s(key).s(display)
        variant(w, vkind, val)
        if 1 <= kind <= 6:
            kept[key] = "%s=%d:%s:%s:%s" % (key, kind, display, vkind, num(val))
    w.tag(147).i32(transition[0]).i32(transition[1])
    return "%s/%d/%s/%d,%d" % (name, value, ";".join(kept[k] for k in sorted(kept)), transition[0],
                               transition[1])


def theme(skin_count=None):
    w = Writer(CURRENT)
    w.s("Night")
    img1 = shared_image(w, b"abc")
    img2 = shared_image(w, b"xyz", stored_hash=b"\x01\x02", extra=5)
    tables = []
    for t in range(4):
        w.tag(8)
        if t == 0:
            w.u32(3).u32(7)
            shared_image(w, b"first")
            w.u32(0xFFFFFFF0)
            hi = shared_image(w, b"high")
            w.u32(7)
            again = shared_image(w, b"second")
            tables.append("7=%s;%d=%s" % (again, 0xFFFFFFF0, hi))
        else:
            w.u32(0)
            tables.append("")
    w.tag(8).u32(3)
    for number, name, ids in ((2, "radius", (5, 1)), (-1, "border", (3,)), (2, "radius", (8,))):
        w.tag(150).u32(number & 0xFFFFFFFF).s(name).tag(9).u32(len(ids))
        for i in ids:
            w.u32(i)
    keys = "-1/border:3;2/radius:8"
    w.u32(3)
    w.tag(149).u32(4).u32(1).tag(148)
    skin(w, "Old", 0, [])
    w.tag(149).u32(0xFFFFFFFE).u32(1).tag(148)
    neg = skin(w, "Dim", 1, [(5, "textColour", "Text colour", "QString", "white")])
    w.tag(149).u32(4).u32(2 if skin_count is None else skin_count).tag(148)
    skin(w, "Button", 3, [(4, "fontFamily", "Font family", "QString", "Sans")])
    w.tag(148)
    button = skin(w, "Button", 2, [
        (1, "radius", "Corner radius", "int", 5),
        (5, "borderColour", "Border colour", "QString", "steelblue"),
        (9, "mystery", "Unknown", "int", 1),
        (2, "opacity", "Opacity", "double", 0.5),
        (1, "radius", "Corner radius", "int", 6),
        (3, "fontBold", "Bold text", "bool", True),
    ])
    sets = "-2{%s}|4{%s}" % (neg, button)
    w.u32(3).u32(5).s("five").u32(0xFFFFFFFF).s("minus").u32(5).s("later")
    texts = "-1=minus;5=later"
    w.u32(2)
    w.u32(1).u32(3)
    w.s("fontSize")
    variant(w, "uint", 16)
    w.s("wordWrap")
    variant(w, "bool", True)
    w.s("fontSize")
    variant(w, "uint", 99)
    w.u32(2).u32(1).s("handleSize")
    variant(w, "double", 0.25)
    props = "1{fontSize=uint:16;wordWrap=bool:1}|2{handleSize=double:0.25}"
    return w, "Night|%s|%s|%s|%s|%s|%s|%s" % (img1, img2, "/".join(tables), keys, sets, texts, props)


def themes():
    out = [("theme_full",) + theme()]
    w, _ = theme(skin_count=0x10000000)
    out.append(("theme_bad_skin_count", w, "error"))
    return out


# Dynamic-text fonts -------------------------------------------------------


def font_data(v, name="Title"):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(12).s(name)
    else:
        w.s(name).u32(12)
    w.s("DejaVu Sans").u32(24).u8(2)
    options = 1
    if v >= 137:
        w.u8(0)
        options = 0
    w.tag(204)
    if v < 137:
        w.tag(205).i32(2).i32(3)
        for _ in range(224 * 5):
            w.i32(0)
        w.tag(6).u32(0).i32(0).i32(0).i32(4)
        glyph_count = 224
    else:
        w.tag(8).u32(0).i32(3).i32(2).i32(4)
        glyph_count = 0
    shown = name.replace("\n", " ")
    return w, "12|%s|DejaVu Sans|24|2|%d|%d|2|4|3" % (shown, options, glyph_count)


def font_datas():
    out = []
    for v in (136, 137, 299, 300, CURRENT):
        out.append(("fontdata_v%d" % v,) + font_data(v))
    out.append(("fontdata_v299_line_feed",) + font_data(299, name="Two\nlines"))
    return out


def main():
    folder = sys.argv[1]
    lines = []
    for name, w, desc in controls() + configurations() + theme_identities() + themes() + font_datas():
        # A reader that reads too little or too much misses the end marker.
        w.u32(END_MARKER)
        with open(os.path.join(folder, name + ".wrel"), "wb") as f:
            f.write(w.file_bytes())
        lines.append("%s.wrel\t%s" % (name, desc))
    with open(os.path.join(folder, "expectations.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
