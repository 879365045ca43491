#!/usr/bin/env python3
"""Writes old-version binary streams of triggers, conditions, actions and
trigger scripts, with the description each should read as.

The fields come from the format tables alone (not from the readers); every
file gets one line in expectations.txt: file name, a tab, the description
that the test builds from the object it read. Parameter lists hold the
kind's scalar fields in stored order, trailing zeros left out.

    python3 write_trigger_streams.py <output folder>
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

NONE = 0xFFFFFFFF
NOVAR = 0xFFFF
DEFAULT_DALI = "ff" * 5 + "00" * 5


def raw(w, data):
    w.body += bytes(data)
    return w


def plist(values):
    values = list(values)
    while values and values[-1] == 0:
        values.pop()
    return ",".join(str(v & 0xFFFFFFFF) for v in values)


def dali_bytes(b):
    return "".join("%02x" % x for x in b)


def tagged_dali(w, b):
    """The byte-wise form: interface, kind, fade, address, then the kind's values."""
    w.tag(403).u8(b[0]).u8(b[2]).u8(b[3]).u8(b[1])
    kind = b[2]
    count = 1 if kind <= 6 else 2 if kind == 8 else 6 if kind in (7, 9) else 0
    for i in range(count):
        w.u8(b[4 + i])


def serial(w, data, wildcards, v):
    w.tag(164).tag(6).u32(len(data))
    for x in data:
        w.u8(x)
    w.tag(6).u32(len(wildcards))
    for k, pos, length, fmt, var in wildcards:
        w.tag(168).u8(k).u16(pos).u16(length)
        if v > 86:
            w.u32(fmt)
        w.u16(var)


def serial_text(data, wildcards):
    return "".join("%02x" % x for x in data) + ";" + ",".join("%d:%d:%d:%d:%d" % x for x in wildcards)


def event_desc(**f):
    d = dict(type=37, scope=-2, detail=-6, p=[], key=(255, 0), serial=";", text="", midi=0, iom="none",
             mask="00" * 39)
    d.update(f)
    return "type=%d scope=%d detail=%d p=%s key=%d/%d serial=%s text=%s midi=%d iom=%s mask=%s" % (
        d["type"], d["scope"], d["detail"], plist(d["p"]), d["key"][0], d["key"][1], d["serial"], d["text"],
        d["midi"], d["iom"], d["mask"])


def trigger_head(w, v, kind, scope=5, detail=-9, extra_flag=False):
    if v <= 99:
        w.u8(kind)
    if v < 300:
        w.s("Door\nopen").s("note").u32(12)
    else:
        w.tag(441).u32(12).s("Door open").s("note")
    w.u8(3).b(False).b(True)
    if v >= 150:
        w.b(extra_flag)
    w.tag(7).u32(2).u32(4).u32(9)
    w.tag(7).u32(1).u32(6)
    if v > 99:
        w.u8(kind)
    w.u32(scope)
    if v >= 140:
        w.u32(detail)


def trigger_prefix(v, extra_flag=False):
    flag = True if v < 150 else (not extra_flag if v <= 154 else extra_flag)
    return "id=12/Door open text=note byte=3 flags=0%d1 conds=4,9 acts=6 " % int(flag)


def triggers():
    out = []
    for v in (99, 100, 139, 140, 149, 150, 152, 154, 155, 299, 300, 505):
        w = Writer(v)
        trigger_head(w, v, 2)
        w.u32(7).u32(NONE)
        out.append(("trigger_k2_%d" % v, w, trigger_prefix(v) + event_desc(
            type=2, scope=5, detail=-9 if v >= 140 else -6, p=[7, NONE])))
    # Kind 18: packed and tagged addresses, then two words; addresses at 192 and above read as 320 below 445.
    for v in (100, 176, 254, 400, 443, 444, 445):
        w = Writer(v)
        trigger_head(w, v, 18)
        if v < 120:
            w.u32(3 | 200 << 16)
            iface, addr = 3, 200
        elif v < 177:
            w.u64(255 | 17 << 16)
            iface, addr = NONE, 17
        elif v < 255:
            w.u32(255 | 200 << 16).u64(0)
            iface, addr = NONE, 200
        elif v < 444:
            tagged_dali(w, [255, 200, 0, 255, 9, 0, 0, 0, 0, 0])
            iface, addr = NONE, 200
        else:
            w.u32(2).u16(200)
            iface, addr = 2, 200
        if v < 445 and addr & 0xFF >= 192:
            addr = 320
        w.u8(6).b(True)
        out.append(("trigger_k18_%d" % v, w, trigger_prefix(v) + event_desc(
            type=18, scope=-5, detail=-9 if v >= 140 else -6, p=[iface, addr, 6, 1])))
    for v in (150, 443, 444):
        for sub, values in ((0, [8, 9]), (1, [8]), (3, [8, 9]), (4, [8]), (5, [])):
            w = Writer(v)
            trigger_head(w, v, 16)
            w.u32(1).u8(sub)
            if v < 444:
                w.u8(7)
            else:
                w.u16(0x1234)
            for x in values:
                w.u8(x)
            third = 7 if v < 444 else 0x1234
            out.append(("trigger_k16_%d_%d" % (v, sub), w, trigger_prefix(v) + event_desc(
                type=16, scope=-5, detail=-9, p=[1, sub, third] + values)))
    for v in (141, 142):
        w = Writer(v)
        trigger_head(w, v, 33)
        w.u16(5).u32(NONE).tag(8).u32(0)
        out.append(("trigger_k33_%d" % v, w, trigger_prefix(v) + event_desc(
            type=33, scope=-7 if v < 142 else 5, detail=-9, iom="5/-1/0")))
    # Kind 6: the unused bits of the weekday byte and of the second month byte are dropped.
    w = Writer(300)
    trigger_head(w, 300, 6)
    mask = [0x01] * 8 + [0x81] * 8 + [0x02] * 3 + [0xFF] + [0x84] * 4 + [0xFF, 0xFF] + [0x88] * 13
    w.tag(161)
    raw(w, mask)
    expected = mask[:]
    for index, keep in ((7, 0x0F), (15, 0x0F), (19, 0x7F), (23, 0x7F), (25, 0x0F), (38, 0x0F)):
        expected[index] &= keep
    out.append(("trigger_k6_300", w, trigger_prefix(300) + event_desc(
        type=6, scope=5, detail=-9, mask="".join("%02x" % x for x in expected))))
    for v in (86, 87):
        w = Writer(v)
        trigger_head(w, v, 11)
        w.tag(162).u8(102).u8(4).u8(9)
        serial(w, [0x41, 0x42], [(1, 0, 2, 7, 3)], v)
        out.append(("trigger_k11_%d" % v, w, trigger_prefix(v) + event_desc(
            type=11, scope=5, key=(102, 4), p=[9], serial=serial_text(
                [0x41, 0x42], [(1, 0, 2, 7 if v > 86 else 0, 3)]))))
    return out


def condition_desc(**f):
    d = dict(owner=3, negate=1, type=22, p=[], key=(255, 0), dali=DEFAULT_DALI, serial=";", iom="none",
             mask="00" * 39)
    d.update(f)
    return "owner=%d negate=%d type=%d p=%s key=%d/%d dali=%s serial=%s iom=%s mask=%s" % (
        d["owner"], d["negate"], d["type"], plist(d["p"]), d["key"][0], d["key"][1], d["dali"], d["serial"],
        d["iom"], d["mask"])


def condition_head(w, v, kind):
    w.u32(3)
    if v <= 99:
        w.u8(kind).b(True)
    else:
        w.b(True).u8(kind)
        if 136 <= v <= 139:
            w.u32(0xDEAD)


def conditions():
    out = []
    for v in (99, 100, 136, 139, 140):
        w = Writer(v)
        condition_head(w, v, 0)
        w.u32(7)
        out.append(("condition_k0_%d" % v, w, condition_desc(type=0, p=[7])))
    for v in (119, 150, 200, 300):
        w = Writer(v)
        condition_head(w, v, 14)
        if v < 120:
            w.u32(2 | 0x45 << 16 | 0x800 | 3 << 12 | 99 << 24)
            b = [2, 0x45, 0, 3, 99, 0, 0, 0, 0, 0]
        elif v < 177:
            w.u64(2 | 7 << 8 | 0x45 << 16 | 1 << 32 | 0x12 << 36 | 0x34 << 44)
            b = [2, 0x45, 8, 255, 0x12, 0x34, 0, 0, 0, 0]
        elif v < 255:
            w.u32(2 | 0x45 << 16 | 7 << 8).u64(2 | 1 << 4 | 2 << 12 | 3 << 20 | 4 << 28 | 5 << 36 | 6 << 44)
            b = [2, 0x45, 9, 255, 6, 5, 4, 3, 2, 1]
        else:
            b = [2, 0x45, 9, 4, 1, 2, 3, 4, 5, 6]
            tagged_dali(w, b)
        w.u16(300).u8(4).b(True)
        out.append(("condition_k14_%d" % v, w, condition_desc(type=14, p=[300, 4, 1], dali=dali_bytes(b))))
    for a, b in ((2, 1), (0, 2)):
        w = Writer(505)
        condition_head(w, 505, 3)
        w.u8(a).u8(b)
        p = [a, b, 0, 0, 0, 0]
        for part, x in ((0, a), (1, b)):
            if x == 2:
                w.u8(10 + part).u8(20 + part)
                p[2 + 2 * part], p[3 + 2 * part] = 10 + part, 20 + part
            else:
                w.i16(-5)
                p[2 + 2 * part] = -5
        out.append(("condition_k3_%d_%d" % (a, b), w, condition_desc(type=3, p=p)))
    return out


def action_desc(**f):
    d = dict(owner=8, type=54, scope=5, p=[], key=(255, 0), dali=DEFAULT_DALI, serial=";", text="", midi=0,
             iom="none", legacy=NONE)
    d.update(f)
    return "owner=%d type=%d scope=%d p=%s key=%d/%d dali=%s serial=%s text=%s midi=%d iom=%s legacy=%d" % (
        d["owner"], d["type"], d["scope"], plist(d["p"]), d["key"][0], d["key"][1], d["dali"], d["serial"],
        d["text"], d["midi"], d["iom"], d["legacy"] & 0xFFFFFFFF)


def action_head(v, kind):
    w = Writer(v)
    w.u32(8).u8(kind).u32(5)
    return w


def actions():
    out = []
    for kind, flags in ((0, 17), (41, 18)):
        for v in (60, 460, 461):
            if kind == 0 and v == 60:
                continue
            w = action_head(v, kind)
            w.u32(4).u16(NOVAR)
            if v < 461:
                if kind == 41:
                    w.i32(-77)
                p = [4, NOVAR, 200, flags, NONE, 0]
            else:
                w.u32(300).u8(3).u32(2).b(True)
                p = [4, NOVAR, 300, 3, 2, 1]
            scope = -2 if kind == 41 and v < 61 else 5
            out.append(("action_k%d_%d" % (kind, v), w, action_desc(type=kind, scope=scope, p=p)))
    for v in (8, 10, 130, 131):
        w = action_head(v, 3)
        w.u32(100)
        flags = 1
        if v >= 9:
            w.u8(4)
            flags = 4
        if v < 131 and flags & 0x0C:
            flags |= 3
        group = NONE
        if v >= 11:
            w.u32(6)
            group = 6
        out.append(("action_k3_%d" % v, w, action_desc(type=3, p=[100, flags, group])))
    # Target kind 4 with target 255 (all content targets), and at 150 with target 3.
    for v, target in ((150, 3), (196, 255), (197, 255), (262, 255), (263, 255)):
        w = action_head(v, 13)
        if 197 <= v <= 262:
            w.u16(1).u16(2)
        w.u8(4).u32(target).u16(NOVAR).u8(128).u16(NOVAR).i32(1500).u16(NOVAR).i32(-1).u16(3)
        scope = -2 if 197 <= v <= 262 else 5
        out.append(("action_k13_%d" % v, w, action_desc(
            type=13, scope=scope, p=[4, target, NOVAR, 128, NOVAR, 1500, NOVAR, -1, 3])))
    for v in (8, 15, 99, 187, 188):
        w = action_head(v, 16)
        p = []
        if v >= 188:
            w.u16(7).u16(2)
            p += [7, 2]
        else:
            p += [0, NOVAR]
        w.u8(2).u32(5).u16(NOVAR).i32(200).u16(NOVAR)
        p += [2, 5, NOVAR, 200, NOVAR]
        if v >= 16:
            w.u16(9)
            p.append(9)
        else:
            p.append(0)
        w.u8(10).u8(20).u8(30).u16(1).u16(2).u16(3)
        p += [10, 20, 30, 1, 2, 3]
        if v >= 9:
            w.u8(40).u16(4)
            p += [40, 4]
        else:
            p += [0, NOVAR]
        if v >= 100:
            w.u8(50).u16(5)
            p += [50, 5]
        else:
            p += [0, NOVAR]
        w.u8(60)
        p.append(60)
        out.append(("action_k16_%d" % v, w, action_desc(type=16, p=p)))
    for v in (156, 157, 255, 256):
        w = action_head(v, 23)
        w.tag(162).u8(101).u8(0).u8(3)
        if v < 256:
            w.b(True)
        else:
            w.u8(2)
        second = 1 if v < 256 else 2
        if v >= 157:
            w.u16(1).u16(2).u16(3)
            p, number = [3, second, 1, 2, 3], 0
        else:
            p, number = [3, second, NOVAR, NOVAR, NOVAR], 1
        out.append(("action_k23_%d" % v, w, action_desc(type=23, p=p, key=(101, number))))
    for v in (251, 252, 253, 257, 258):
        w = action_head(v, 24)
        if v < 255:
            w.u32(1 | 0x80 << 16).u64(77)
            b = [1, 0x80, 0, 255, 77, 0, 0, 0, 0, 0]
        else:
            b = [1, 0x80, 0, 2, 77, 0, 0, 0, 0, 0]
            tagged_dali(w, b)
        w.u16(1).u16(2)
        p = [1, 2]
        if v >= 252:
            w.u16(3).u16(4).u16(5).u16(6).u16(7)
            p += [3, 4, 5, 6, 7]
        else:
            p += [NOVAR] * 5
        if v >= 253:
            w.u8(9)
            p.append(9)
        else:
            p.append(8)
        if v >= 258:
            w.u16(11)
            p.append(11)
        else:
            p.append(NOVAR)
        out.append(("action_k24_%d" % v, w, action_desc(type=24, scope=-5, p=p, dali=dali_bytes(b))))
    # A DALI command to address kind 10 with fade code 255; the kind carries
    # no value bytes, so the fifth keeps the default 255.
    w = action_head(260, 26)
    b = [1, 0x80, 10, 255, 255, 0, 0, 0, 0, 0]
    tagged_dali(w, b)
    for x in (1, 2, 3, 4, 5, 6, 7):
        w.u16(x)
    w.u8(9).u16(11)
    out.append(("action_k26_260", w, action_desc(type=26, scope=-5, p=[1, 2, 3, 4, 5, 6, 7, 9, 11],
                                                 dali=dali_bytes(b))))
    for v in (4, 5, 58, 59, 62, 149, 150):
        w = action_head(v, 34)
        legacy = NONE
        if v < 5:
            serial(w, [1], [], v)
            p = [0, 0]
        elif 5 <= v <= 58 or v in (62, 63):
            w.u32(33).u16(4)
            p, legacy = [0, 4], 33
        else:
            w.u16(12).u16(4)
            p = [12, 4]
        if v >= 150:
            w.u8(1)
            p.append(1)
        else:
            p.append(2)
        out.append(("action_k34_%d" % v, w, action_desc(type=34, p=p, legacy=legacy)))
    for v in (60, 70, 80, 84, 85, 100):
        w = action_head(v, 44)
        legacy = NONE
        if v < 85:
            w.u32(21)
            p, legacy = [0], 21
        else:
            w.u16(21)
            p = [21]
        w.u16(NOVAR).u8(1).u16(2).i16(-3).u16(NOVAR)
        p += [NOVAR, 1, 2, -3, NOVAR]
        if 65 <= v <= 99:
            w.u16(0xAAAA).u16(0xBBBB)
        if v >= 71:
            w.u16(6).u16(7)
            p += [6, 7]
        else:
            p += [0, NOVAR]
        w.i32(100).u16(NOVAR).i32(200).u16(NOVAR).b(True)
        p += [100, NOVAR, 200, NOVAR, 1]
        out.append(("action_k44_%d" % v, w, action_desc(type=44, p=p, legacy=legacy)))
    w = action_head(100, 48)
    w.u8(9).u16(NOVAR).u16(1).i32(-4).u16(2).u16(0).u16(NOVAR).i32(10).u16(NOVAR).i32(20).u16(NOVAR).b(False)
    out.append(("action_k48_100", w, action_desc(
        type=44, p=[9, NOVAR, 253, 1, -4, 2, 0, NOVAR, 10, NOVAR, 20, NOVAR, 0])))
    w = action_head(300, 29)
    w.u8(3).b(True)
    out.append(("action_k29_300", w, action_desc(type=29, p=[1], key=(105, 3))))
    for v in (141, 142):
        w = action_head(v, 46)
        w.u16(2).u32(7).tag(8).u32(0)
        out.append(("action_k46_%d" % v, w, action_desc(type=46, scope=-7 if v < 142 else 5, iom="2/7/0")))
    for v in (19, 20):
        w = action_head(v, 21)
        w.u8(1)
        serial(w, [0x61], [], v)
        w.u32(80)
        text = ""
        if v >= 20:
            w.s("host")
            text = "host"
        w.u16(2).u16(3).u16(4).u8(5).u8(6)
        out.append(("action_k21_%d" % v, w, action_desc(
            type=21, p=[1, 80, 2, 3, 4, 5, 6], serial=serial_text([0x61], []), text=text)))
    for v in (51, 52):
        w = action_head(v, 31)
        serial(w, [], [], v)
        w.u8(1).u16(2).i32(3).u16(4)
        last = 0
        if v >= 52:
            w.b(True)
            last = 1
        out.append(("action_k31_%d" % v, w, action_desc(type=31, p=[1, 2, 3, 4, last])))
    return out


def scripts():
    out = []
    for v in (69, 70, 299, 300):
        w = Writer(v)
        if v < 300:
            w.s("Lights\non").u32(4)
        else:
            w.tag(441).u32(4).s("Lights on")
        w.s("return true")
        if v <= 69:
            w.u32(3)
            raw(w, b"abc")
        out.append(("script_%d" % v, w, "id=4/Lights on source=return true"))
    return out


def main():
    folder = sys.argv[1]
    lines = []
    for name, w, desc in triggers() + conditions() + actions() + scripts():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(w.file_bytes())
        lines.append("%s\t%s" % (name, desc))
    with open(os.path.join(folder, "expectations.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
