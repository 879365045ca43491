#!/usr/bin/env python3
"""Writes old-version binary streams of devices, universes, fixtures, pixel
matrices, frame arrays, element contents and looks, with the description each
should read as.

The fields come from the format tables alone (not from the readers); every
file gets one line in expectations.txt: file name, a tab, the description that
the test builds from the object it read ("error" when reading must fail).

    python3 write_model2_streams.py <output folder>
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

U1 = "6f1c3a52-0b8e-4d2a-9a51-2c4e1f0a7b31"
U2 = "0d9e2b44-7c1f-4e55-8b20-91aa3c6d5e07"


def flags(*values):
    return "".join("1" if v else "0" for v in values)


def remote_device(v, t, mode=1):
    w = Writer(v)
    w.tag(162).u8(t).u8(3)
    if v >= 300:
        w.s("Gate")
    w.u32(77)
    if v < 138:
        w.s("SER-0")
        assign = "0:SER-0"
    else:
        w.tag(8).u32(2).u32(5).s("SER-5").u32(2).s("SER-2")
        assign = "0:;2:SER-2;5:SER-5"
    name = "Gate" if v >= 300 else ""
    desc = "type=%d name=%s word=77 assign=%s" % (t, name, assign)
    if t in (101, 103):
        w.u8(4).u32(1234).u8(9).u8(8).u8(7)
        for i in range(8):
            w.u8(3).u8(i).u8(2 * i)
        words, flag_a = (0, 0), True
        if t == 101:
            if v >= 104:
                w.u16(11).u16(12)
                words = (11, 12)
            if v >= 93:
                w.b(False)
                flag_a = False
        else:
            flag_a = False
        w.b(True)
        c = d = True
        if v >= 126:
            w.b(False).b(True)
            c = False
        desc += " io=4,1234,%d,%d flags=%s port7=3,7,14" % (words[0], words[1], flags(flag_a, True, c, d))
    elif t == 105:
        w.u8(mode)
        b1, value = 5, 0
        if mode == 1:
            w.u8(40).u8(41).u8(42).u8(43).u8(44)
            b1, value = 41, 40
        elif mode == 2:
            w.u8(50).u8(51)
            b1, value = 50, 51
        w.u8(60)
        desc += " gw=%d,%d,%d,%d" % (mode, b1, 60, value)
    elif t in (106, 112):
        w.u32(900)
        desc += " id=900"
    elif t == 110:
        n = [0, 0, 0]
        if v >= 269:
            w.u8(21).u8(22)
            n[0:2] = [21, 22]
        if v >= 394:
            w.u8(23)
            n[2] = 23
        desc += " node=%d,%d,%d" % tuple(n)
    return w, desc


def universe(v, kind, priorities=512):
    w = Writer(v)
    w.u32(19).tag(190).u32(kind)
    if kind in (8, 128, 256):
        w.u32(0x20001).u16(3)
        number, port = 0x20001, 3
    elif kind in (64, 512):
        w.u32(0x20001)
        number, port = 0x20001, 0
    else:
        w.u16(0x0123)
        number, port = 0x0123, 0
    opt, p0, p511, sacn = 0, 0, 0, 0
    if kind == 4:
        if v >= 251:
            w.u8(7)
            opt = 7
        else:
            w.b(True)
            opt = 1
    elif kind == 16:
        w.u8(90)
        opt = 90
        p0, p511 = 255, 255
        if v >= 25:
            w.tag(34).u32(priorities)
            for i in range(priorities):
                w.u8(i % 200)
            if v >= 28:
                p0, p511 = 0, 511 % 200
        sacn = 3
        if v >= 254:
            w.u8(1)
            sacn = 1
    members, patch, dru = "", "", ""
    if v >= 251:
        w.tag(9).u32(2).u32(9).u32(4)
        members = "4,9"
    if v >= 362:
        w.tag(9).u32(3)
        for rec in ((5, 2, 1, 1), (5, 2, 1, 9), (4, 9, 3, 1)):
            w.tag(510).u32(rec[0]).u32(rec[1]).u16(rec[2]).u16(rec[3])
        patch = "4:9:3:1,5:2:1:1"
    if v >= 62:
        w.tag(9).u32(1).tag(252).u32(10).u32(256).u16(0).u16(1)
        dru = "%d:256:0:1" % (9 if v < 72 else 10)
    desc = "ctrl=19 key=%d/%d/%d opt=%d prio=%d,%d sacn=%d members=%s patch=%s dru=%s" % (
        kind, number, port, opt, p0, p511, sacn, members, patch, dru)
    return w, desc


def fixture(v, dali):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(12).s("Spot")
    else:
        w.u16(12).s("Spot\nleft")
    name = "Spot" if v >= 300 else "Spot left"
    w.u32(34)
    w.tag(6).u32(2).u32(100).u32(101)
    w.tag(6).u32(1).u32(101)
    w.tag(6).u32(2).tag(124).u8(0).u16(1).tag(124).u8(1).u16(0)
    if 300 <= v <= 503:
        w.u32(0xDEAD)
    w.u32(5).b(True).b(False).b(True).u16(3)
    kind, props = 255, "0,254,1,255,0,7,0,0"
    if v >= 380:
        if dali:
            w.u8(2).tag(199)
            kind = 2
        else:
            w.u8(255)
    else:
        w.b(dali)
        if dali:
            w.tag(199)
    if dali:
        if v < 364:
            w.u32(1)
            if v >= 166:
                w.u8(2).u32(1).u8(1).u32(2).u8(2)
            else:
                w.u8(4)
        for i in range(7):
            w.u8(10 + i)
        w.b(True)
        props = "10,11,12,13,14,15,16,1"
    last = 0xFFFFFFFF
    if v >= 300:
        w.u32(8)
        last = 8
    desc = ("id=12 name=%s model=34 elements=100,101 visible=101 patch=0:1,1:0 word=5 flags=101 curve=3 "
            "dali=%d props=%s legacyDali=%d last=%d") % (name, kind, props, int(dali and v < 380), last)
    return w, desc


def pixel_matrix(v):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(6).s("Wall")
    else:
        w.s("Wall\nA").u32(6)
    w.size(64, 32).tag(9).u32(3)
    for fid, eid, x, y, r in ((7, 2, 1, 2, 90), (3, 0xFFFFFFFF, -1, 5, 0), (7, 2, 9, 9, 0)):
        w.tag(178).u32(fid).u32(eid).i32(x).i32(y).u16(r)
    word = 4
    if v >= 26:
        w.u32(11)
        word = 11
    name = "Wall" if v >= 300 else "Wall A"
    return w, "id=6 name=%s size=64x32 placements=3:4294967295@-1,5/0;7:2@1,2/90 word=%d" % (name, word)


def frame_array(v):
    w = Writer(v)
    if 33 <= v <= 149:
        w.u32(99)
    if (112 <= v <= 119) or v >= 125:
        if v >= 150:
            w.tag(34).u32(41).uuid(U1)
            for i in range(40):
                w.uuid(U2 if i == 39 else "00000000-0000-0000-0000-000000000000")
            slots = "{%s} last={%s}" % (U1, U2)
        else:
            w.uuid(U1)
            slots = "{%s} last={00000000-0000-0000-0000-000000000000}" % U1
        w.u32(8)
        owner = 8
    else:
        w.tag(8).u32(2).u32(1).u32(2).u32(3).u32(4)
        slots = "new last={00000000-0000-0000-0000-000000000000}"
        owner = 0xFFFFFFFF
    return w, "slot0=%s owner=%d" % (slots, owner)


def key(kind, ident, sub=0, extra=0):
    return kind | (ident >> 8) << 8 | (ident & 0xFF) << 16 | sub << 24 | extra << 32


def timeline_el(v, kind):
    """Targets, skew settings and one content kind as version v stored them."""
    w = Writer(v)
    if v < 100:
        w.u32(kind)
    targets = [key(19, 0xFFFF), key(4, 3)]
    if v < 37:
        # Old DALI fixture keys kept the element number in bytes 3 and 4.
        targets.append(7 | 0x12 << 24 | 0x34 << 32)
    w.tag(9).u32(len(targets))
    for t in targets:
        w.tag(127).u64(t)
    w.i32(5).i32(2).i32(0x00030000 | 500).i32(2).i32(3)
    read_targets = [key(4, 3), key(19, 40 if v < 199 else 0xFFFF)]
    if v < 37:
        read_targets.append(7 | 0x12 << 8 | 0x34 << 16)
    direction = 0x00030000 | ((450 - 500) % 360 - 360 if v < 439 else 500) & 0xFFFF
    legacy = [(1, 2, 3, 4, 5, 0x1F), (6, 7, 8, 9, 10, 0x1F)]
    if kind == 6:
        legacy.append((11, 12, 13, 14, 15, 0x1F))
    if v < 100:
        w.tag(6).u32(len(legacy))
        for c in legacy:
            # Streams below 103 kept one colour flag (1) where the mask is now.
            for b in c[:5] + ((1,) if v < 103 else c[5:]):
                w.u8(b)
    value_b = -1
    if v >= 62:
        w.i32(44)
        value_b = 44
    if v >= 100:
        w.u32(kind)
        if v < 351:
            w.tag(6).u32(len(legacy))
            for c in legacy:
                for b in c[:5] + ((1,) if v < 103 else c[5:]):
                    w.u8(b)
    tmpl = 0xFFFF
    if v >= 352:
        w.u16(12)
        tmpl = 12
    if kind == 8 and v < 111:
        w.u16(128).u16(300).b(True).u32(4000).u16(0).u16(9).u32(1).u8(1).u16(2).u16(3)
        c = (255 * ((128 * 65536) // 255) + 0x8000) >> 16
        fields = "%d,%d,%d,255,255,31;1,4000,0,128,9,1,1,2,3" % (c, c, c)
    elif kind == 8:
        colour = "1,2,3,4,5,31"
        if v > 350:
            for b in (31, 32, 33, 34, 35, 0x1F):
                w.u8(b)
            colour = "31,32,33,34,35,31"
        w.b(True).u32(4000).u16(2).u16(128).u16(9).u32(1).u8(1).u16(2).u16(3)
        fields = colour + ";1,4000,2,128,9,1,1,2,3"
    elif kind == 0:
        fields = "0,0,0,255,128,24;1,1000,0,128,128,0,0,1,1"
        kind = 11
    elif kind == 303:
        if v < 305:
            w.u8(9).u8(200).u8(4)
        else:
            w.u8(9).u16(300).u8(4)
        fields = "9,%d,4" % (200 if v < 305 else 300)
    elif kind == 10:
        if v > 350:
            for b in (11, 12, 13, 14, 15, 0x1F, 21, 22, 23, 24, 25, 0x07):
                w.u8(b)
            fields = "11,12,13,14,15,31;21,22,23,24,25,7;"
        else:
            fields = "1,2,3,4,5,31;6,7,8,9,10,31;"
        w.u8(1)
        fields += "1"
    elif kind == 200:
        w.u32(70).b(True).u32(900).i32(10).i32(20).u8(1).u16(2).u8(1).u8(0)
        tail = ["0", "0", "0", "0"]
        if 105 <= v <= 108:
            w.u32(31).u32(33).u32(98).u32(99)
            tail = ["31", "0", "33", "0"]
        elif v >= 109:
            w.u32(31).u32(32).u32(33).u32(34)
            tail = ["31", "32", "33", "34"]
        value_f = 0
        if v >= 120:
            w.u16(5)
            value_f = 5
        option = 0
        if v >= 183:
            w.u8(2)
            option = 2 if v >= 199 else 0
        fields = "70,1,900,10,20,1,2,1,0,%s,%d,%d" % (",".join(tail), value_f, option)
    elif kind in (211, 213):
        colours = []
        for i in range(3 if kind == 211 else 1):
            c = (10 * i + 1, 10 * i + 2, 10 * i + 3, 10 * i + 4, 10 * i + 5, 0x1F)
            colours.append(c)
        order = [1, 2, 0] if kind == 211 else [0]
        stored = [legacy[0], legacy[1], (0, 0, 0, 255, 128, 0x18)] if v <= 350 else colours
        if v > 350:
            for i in order:
                for b in colours[i]:
                    w.u8(b)
        w.b(True).u32(700).u16(8).f32(2.5).f32(25.0)
        count = 141
        if v >= 89:
            w.u32(60)
            count = 60
        w.u8(1).u16(4)
        shown = stored[:3 if kind == 211 else 1]
        if kind == 211 and v <= 350:
            # The legacy list holds two colours: the third stays at its default.
            shown = [legacy[0], legacy[1], (0, 0, 0, 255, 128, 0x18)]
        fields = "".join("%d,%d,%d,%d,%d,%d;" % c for c in shown)
        fields += "1,700,8,%d,%d,%d,1,4" % (struct.unpack(">I", struct.pack(">f", 2.5))[0],
                                          struct.unpack(">I", struct.pack(">f", 25.0))[0], count)
    elif kind == 203:
        a, b = (1, 2, 3, 100, 5, 0x17), (6, 7, 8, 51, 10, 0x17)
        if v <= 350:
            a, b = legacy
        else:
            for c in (a, b):
                for x in c:
                    w.u8(x)
        w.u16(40).u16(6)
        seed = 12345
        if v >= 86:
            w.u16(77)
            seed = 77
        if v >= 90:
            w.u8(0).f32(0.5)
            option, fraction = 0, 0.5
        else:
            option, fraction = (1 if a[3] < 128 else 0), b[3] / 255.0
            a = a[:3] + (255, a[4], a[5] | 0x08)
            b = b[:3] + (255, b[4], b[5] | 0x08)
        fields = "%d,%d,%d,%d,%d,%d;%d,%d,%d,%d,%d,%d;" % (a + b)
        fields += "40,6,%d,%d,%d" % (seed, option, struct.unpack(">I", struct.pack(">f", fraction))[0])
    else:
        fields, extra = block_with_members(w, v, kind, legacy)
    desc = "targets=%s skew=5,2,%d,2,3 valueB=%d kind=%d tmpl=%d fields=%s" % (
        ",".join("%x" % t for t in sorted(read_targets)), direction, value_b, kind, tmpl, fields)
    if kind not in (0, 8, 10, 200, 203, 211, 213, 303, 11):
        desc += extra
    return w, desc


def float_bits(x):
    return struct.unpack(">I", struct.pack(">f", x))[0]


def colours_text(colours):
    return "".join("%d,%d,%d,%d,%d,%d;" % c for c in colours)


def colour_list(w, v, colours, legacy):
    """The list as stored from version 351; older files hold the legacy list instead."""
    if v < 351:
        return legacy
    w.tag(6).u32(len(colours))
    for c in colours:
        for b in c:
            w.u8(b)
    return colours


def gradient(w, points):
    w.tag(185).u16(len(points))
    for position, ident, colour, aux in points:
        w.u16(position).u16(ident)
        for b in colour:
            w.u8(b)
        w.u16(aux)
    return "|".join("%d:%d:%s:%d" % (p, i, colours_text([c])[:-1], a) for p, i, c, a in sorted(points))


def contour(w, v, kind, angle, b, c, d):
    w.tag(194).u16(kind).u16(angle).i16(b).u32(c).u16(d)
    read_angle = ((450 - angle) % 360 if v < 439 else angle) & 0xFFFF
    return "%d,%d,%d,%d,%d" % (kind, read_angle, b & 0xFFFF, c, d)


def block_with_members(w, v, kind, legacy):
    """Kinds whose blocks hold a colour list, a gradient or a contour: the fields
    and the members' description."""
    list_text, gradient_text, contour_text = "", "", ""
    points = [(0, 0, (200, 100, 50, 255, 128, 0x1F), 0x8000), (40000, 1, (1, 2, 3, 4, 5, 0x1F), 7)]
    mine = [(11, 12, 13, 14, 15, 0x1F), (21, 22, 23, 24, 25, 0x1F), (31, 32, 33, 34, 35, 0x1F),
            (41, 42, 43, 44, 45, 0x1F)]
    if kind == 14:
        # The middle item holds another alternative and is dropped by the reader.
        w.u16(3).b(True).s("Gain").u32(5).b(False).b(True).s("Mode").u32(2)
        return "0", " named=Gain=5,Mode=2"
    if kind == 208:
        a, b = (1, 2, 3, 4, 5, 0x1F), (6, 7, 8, 9, 10, 0x07)
        if v < 103:
            # The old flag set: the second colour is the first legacy colour, the first one dark.
            w.u8(1)
            a, b = legacy[0][:3] + (0, legacy[0][4], legacy[0][5] | 0x08), legacy[0]
        elif v <= 350:
            a, b = legacy[0], legacy[1]
        else:
            for c in (a, b):
                for x in c:
                    w.u8(x)
        w.b(True).u32(800).u16(3)
        w.tag(197).s("Hello").tag(7).u32(1).tag(198).u8(1).s("x")
        w.tag(195).u32(12).u8(1).u8(1).u8(1).u8(1).u8(1).u8(1).i32(-4).u8(2).u16(9)
        return colours_text([a, b]) + "1,800,3,0,12,1,1,1,1,1,1,4294967292,2,9", " text=Hello/1:x"
    if kind == 206:
        w.u32(31).b(True).u32(2500).tag(183).tag(8).u32(2)
        w.s("Speed").tag(184).u16(2).u16(2).f32(1.5).f32(2.5).f32(3.5).u8(7)
        w.s("Active").tag(184).u16(1).u16(0).b(True)
        return "31,1,2500,0", " map=Active:1:0|Speed:2:2"
    if kind == 2:
        list_text = colours_text(colour_list(w, v, mine, legacy))
        w.b(True).u32(4000).u16(3).i32(250).u16(7).u16(1).u16(2).u16(3)
        direction = 1
        if v >= 121:
            w.u8(0)
            direction = 0
        fields = "0,1,4000,3,250,7,1,2,3,%d" % direction
    elif kind == 6:
        stored = colour_list(w, v, mine, legacy)
        list_text = colours_text(stored)
        w.b(True).u32(9000).i32(300).u32(1).u16(2).u16(3).u8(1).u8(2)
        n = len(stored)
        loop = (2 * n - 2) * 9000 // n if (v < 58 or v == 62) else 9000
        fields = "0,1,%d,300,1,2,3,1,2" % loop
    elif kind == 9:
        gradient_text = gradient(w, points)
        w.i32(300).u16(5).u8(1).u16(1).u16(2).u16(3).u16(4)
        regenerate = 1
        if v > 56 and v != 62:
            w.u8(0)
            regenerate = 0
        fields = "0,300,5,1,1,2,3,4,%d" % regenerate
    elif kind == 204:
        a, b = (1, 2, 3, 4, 5, 0x1F), (6, 7, 8, 9, 10, 0x07)
        if v <= 350:
            a, b = legacy[0], legacy[1]
        else:
            for c in (a, b):
                for x in c:
                    w.u8(x)
        w.b(False).u32(6).u16(90)
        contour_text = contour(w, v, 0, 30, -5, 7, 2)
        w.u16(3).u16(0).u8(1).u8(0)
        fields = colours_text([a, b]) + "0,6,90,0,3,100,1,0"
    elif kind == 207:
        gradient_text = gradient(w, points[:1])
        w.b(True).u32(5000).u16(9)
        if v < 356:
            w.u16(3).u16(4).u16(12).u16(6)
            extents, octaves = (3.0, 4.0, 6.0), 12
        else:
            w.f32(1.5).f32(2.5).f32(3.5).u16(12)
            extents, octaves = (1.5, 2.5, 3.5), 12
        if v < 84:
            octaves = 8
        noise = 0
        if v >= 379:
            w.u8(1)
            noise = 1
        w.u16(8)
        fields = "0,1,5000,9,%d,%d,%d,%d,%d,8" % (tuple(float_bits(x) for x in extents) + (octaves, noise))
    elif kind == 216:
        gradient_text = gradient(w, [])
        w.u8(1).u8(2).u8(3).u8(4).u8(5).u8(1 if v < 103 else 0x1F)
        w.b(True).u32(1500).u16(20).u16(21).u16(22).u16(40).u16(3)
        fields = "0,1,2,3,4,5,31;1,1500,20,21,22,40,3"
    else:
        raise ValueError("no case for kind %d" % kind)
    return fields, " list=%s gradient=%s contour=%s" % (list_text, gradient_text, contour_text)


def look(v):
    w = Writer(v)
    w.tag(6).u32(2)
    for fixel in (3, 0xFFFF):
        w.tag(171).u16(fixel).u8(1).u16(2).u8(0).u16(500).u8(1).u8(2).u8(3)
        w.u8(4).u16(5).u16(6).u16(7)
        w.u8(1).u8(2).u8(3)
        if v > 56 and v != 62:
            w.u8(4)
        w.u16(100).u16(0x2001)
    w.u16(0x2000).u16(2).u16(4)
    group = (1, 1)
    if v >= 184:
        w.u16(3).u16(2)
        group = (3, 2)
    if (112 <= v <= 119) or v >= 125:
        w.tag(8).u32(0)
    w.tag(6).u32(1).tag(172).tag(8).u32(1).u32(7).tag(6).u32(2).u32(5).u32(6)
    entries = 0
    if v >= 62:
        w.tag(6).u32(1).tag(251).i32(1).i32(250).tag(193)
        if v < 100:
            w.u32(0xFFFFFFFF)
        w.tag(9).u32(0).i32(0).i32(0).i32(0 if v >= 439 else 90).i32(1).i32(1)
        if v < 100:
            w.tag(6).u32(0)
        w.i32(-1)
        if v >= 100:
            w.u32(0xFFFFFFFF)
            if v < 351:
                w.tag(6).u32(0)
        if v >= 352:
            w.u16(0xFFFF)
        entries = 1
    dali = 0
    if v >= 502:
        w.tag(8).u32(1).u32(9).tag(275).tag(8).u32(1).u8(0).u8(77).u8(5).b(False)
        dali = 1
    return w, "elements=2,65535 fade=8190 skew=2,4,%d,%d sequences=7:5,6 entries=%d dali=%d" % (
        group[0], group[1], entries, dali)


def cases():
    for v in (92, 93, 103, 104, 125, 126, 137, 138, 268, 269, 299, 300, 393, 394, 505):
        for t in (100, 101, 103, 106, 110, 112):
            yield "remote_t%d_v%d" % (t, v), remote_device(v, t)
        for mode in (1, 2, 3):
            yield "remote_t105m%d_v%d" % (mode, v), remote_device(v, 105, mode)
    for v in (24, 25, 27, 28, 61, 62, 71, 72, 250, 251, 253, 254, 361, 362, 505):
        for kind in (1, 4, 16, 64, 256, 512):
            yield "universe_k%d_v%d" % (kind, v), universe(v, kind)
    w, _ = universe(505, 16, priorities=513)
    yield "universe_k16_v505_toomany", (w, "error")
    for v in (62, 165, 166, 299, 300, 363, 364, 379, 380, 503, 504, 505):
        for dali in (False, True):
            yield "fixture_d%d_v%d" % (int(dali), v), fixture(v, dali)
    for v in (25, 26, 299, 300, 505):
        yield "pixel_matrix_v%d" % v, pixel_matrix(v)
    for v in (32, 33, 100, 111, 112, 119, 120, 124, 125, 149, 150, 505):
        yield "frame_array_v%d" % v, frame_array(v)
    for v in (36, 37, 61, 62, 85, 86, 89, 90, 99, 100, 105, 108, 109, 110, 111, 119, 120, 182, 183, 198, 199,
              304, 305, 350,
              351, 352, 438, 439, 505):
        for kind in (0, 2, 6, 8, 9, 10, 14, 206, 208, 200, 203, 204, 207, 211, 213, 216, 303):
            yield "content_k%d_v%d" % (kind, v), timeline_el(v, kind)
    for v in (56, 57, 61, 62, 63, 111, 112, 119, 120, 124, 125, 183, 184, 501, 502, 505):
        yield "look_v%d" % v, look(v)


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
