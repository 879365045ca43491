#!/usr/bin/env python3
"""Writes old-version binary streams of timelines, cuelists and effect tables,
with the description each should read as.

The fields come from the format tables alone (not from the readers); every
file gets one line in expectations.txt: file name, a tab, the description that
the test builds from the object it read ("error" when reading must fail).

    python3 write_timeline_streams.py <output folder>
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

CURRENT = 505


def key(kind, ident):
    return kind | (ident >> 8) << 8 | (ident & 0xFF) << 16


def content(w, v, kind, targets):
    """An element content of kind -1 (no block) or 100 (a static scene id)."""
    stored_kind = kind & 0xFFFFFFFF
    if v < 100:
        w.u32(stored_kind)
    w.tag(9).u32(len(targets))
    for t in targets:
        w.tag(127).u64(t)
    w.i32(0).i32(0).i32(0).i32(1).i32(1)
    if v < 100:
        w.tag(6).u32(0)
    if v >= 62:
        w.i32(-1)
    if v >= 100:
        w.u32(stored_kind)
        if v < 351:
            w.tag(6).u32(0)
    if v >= 352:
        w.u16(0xFFFF)
    if kind == 100:
        w.i32(12)


def timeline(v, elements, rows, flags=(), texts=(), waypoints=(), sections=(), count=None):
    w = Writer(v)
    if v < 300:
        w.s("Show\nOne").u16(7)
    else:
        w.tag(441).u32(7).s("Show\nOne")
    if v >= 11:
        w.u32(3)
    w.tag(102).u32(9).i32(60000).u16(6)
    w.tag(175).u32(36).i16(-2).i32(150).u16(1).u16(0).b(True).u32(0x1FF).i32(-20)
    w.b(True)
    w.u32(len(elements) if count is None else count)
    for start, end, kind, targets in elements:
        w.tag(196).i32(start).i32(end).i32(250).i32(300)
        w.tag(193)
        content(w, v, kind, targets)
        w.u32(0xFFFFFFFF).u32(31)
    w.u32(len(flags))
    for t, n in flags:
        w.i32(t).u32(n)
    w.u32(len(texts))
    for k, s in texts:
        w.u32(k).s(s)
    if v < 39:
        w.tag(8).u32(2).u16(1).u32(5).u16(2).u32(6)
    if v >= 120:
        w.u32(len(waypoints))
        for t, r in waypoints:
            w.i32(t).u32(r)
        w.tag(8).u32(len(sections))
        for sid, lo, hi, points in sections:
            w.u16(sid).tag(332).i32(lo).i32(hi).tag(8).u32(len(points))
            for pid, kind, value in points:
                w.u16(pid).tag(333).u8(kind).i16(value)
    if v >= 27:
        w.tag(6).u32(len(rows))
        for r in rows:
            w.u32(r)
    return w


def described(v, elements, rows, flags, texts, waypoints, sections):
    name = "Show One" if v < 300 else "Show\\nOne"
    group = 3 if v >= 11 else 0xFFFFFFFF
    els = ";".join("%d:%d-%d:%d" % (i, max(s, 0) if v < 201 else s, e, k)
                   for i, (s, e, k, _) in enumerate(elements))
    return ("name=%s number=7 group=%d props=9,60000,6 options=36,-2,150,1,0,1,255,-20 aux=1 "
            "elements=%s flags=%s texts=%s waypoints=%s sections=%s rows=%s" %
            (name, group, els, flags, texts, waypoints, sections, ",".join(str(r) for r in rows)))


ELEMENTS = [(-50, 1000, 100, [key(5, 9)]), (2000, 3000, 100, [key(5, 3)]), (500, 1500, -1, [key(1, 4)])]
FLAGS = [(2000, 1), (3000, 2), (2000, 5), (4000, 1)]
TEXTS = [(1, "a"), (1, "b"), (2, "c")]
WAYPOINTS = [(2000, 0x00010002), (5000, 0x00010003), (5000, 9)]
SECTIONS = [(1, 100, 200, [(2, 3, -15)]), (1, 300, 400, [(3, 4, 10), (3, 5, 11)])]


def cases():
    for v in (10, 11, 26, 27, 38, 39, 119, 120, 200, 201, 299, 300, CURRENT):
        rows = [0, 4, 2]
        w = timeline(v, ELEMENTS, rows, FLAGS, TEXTS, WAYPOINTS, SECTIONS)
        expected_rows = [3, 9, 10] if v < 27 else rows
        has_waypoints = v >= 120
        yield "timeline_v%d" % v, (w, described(
            v, ELEMENTS, expected_rows, "2000:1;3000:2", "1:a;2:c",
            "2000:65538;5000:65539" if has_waypoints else "",
            "1:300,400:3=5,11" if has_waypoints else ""))
    plain = [(0, 1000, -1, [key(1, 4)])]
    for v, rows in ((26, None), (27, []), (CURRENT, [])):
        w = timeline(v, plain, rows or [])
        yield "timeline_norows_v%d" % v, (w, described(v, plain, [0], "", "", "", ""))
    yield "timeline_offgrid_v%d" % CURRENT, (timeline(CURRENT, [(5, 1000, -1, [key(1, 4)])], [0]), "error")
    yield "timeline_flag_offgrid_v%d" % CURRENT, (timeline(CURRENT, plain, [0], [(2005, 1)]), "error")
    w = timeline(CURRENT, plain, [0], count=16385)
    yield "timeline_toomany_v%d" % CURRENT, (w, "error")

    # Cue lists: the macros before and after their own vector (91), packed DALI macros (120, 177).
    for v in (90, 91, 119, 120, 176, 177, 254, 255, CURRENT):
        w = Writer(v)
        w.tag(6).u32(1).tag(174)
        look(w, v)
        if v < 91:
            w.i32(77).u16(2).u16(3).u32(44).u16(5).u32(0x2A010B05)
        else:
            w.tag(6).u32(2)
            w.tag(274).u16(3)
            if v < 120:
                w.u32(44)
            elif v < 177:
                w.u64(44)
            else:
                w.u32(44)
            w.tag(274).u16(5)
            if v < 120:
                w.u32(0x2A010B05)
            elif v < 177:
                w.u64(0x2A010B05 | 0x99 << 32)
            else:
                w.tag(403)
                if v < 255:
                    w.u32(0x2A010B05).u64(0x99)
                else:
                    w.u8(5).u8(3).u8(0).u8(1).u8(0x99)
        w.i32(1500)
        dali = "5,1,3,0,42" if v < 120 else "5,1,3,0,153"
        yield "cuelist_v%d" % v, (w, "cues=1 time=1500 macros=3:44;5:%s" % dali)

    # Effect table 17 of old files may end early; the test reads each as ObjectId 17 and 16.
    for v in (111, 112, 119, 120, 124, 125):
        w = Writer(v)
        w.s("Noise")
        values = [5, 6, -1] + list(range(7, 132))
        for x in values:
            w.i32(x)
        yield "fxtable_v%d" % v, (w, "early" if v < 112 or 120 <= v <= 124 else "full")


def look(w, v):
    """An empty look with fade code 200 as the look code stores it for version v."""
    w.tag(173).tag(6).u32(0)
    w.u16(200).u16(0).u16(0)
    if v >= 184:
        w.u16(1).u16(1)
    if 112 <= v <= 119 or v >= 125:
        w.tag(8).u32(0)
    w.tag(6).u32(0)
    if v >= 62:
        w.tag(6).u32(0)
    if v >= 502:
        w.tag(8).u32(0)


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
