#!/usr/bin/env python3
"""Writes old-version binary streams of tags, tag sets, schedule events and
custom presets, with the description each should read as.

The fields come from the format tables alone (not from the readers); every
file gets one line in expectations.txt: file name, a tab, the description that
the test builds from the object it read.

    python3 write_tag_streams.py <output folder>
"""

import datetime
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

JD_OFFSET = 1721425  # julian day of 0001-01-01 minus one ordinal day


def jd(y, m, d):
    return datetime.date(y, m, d).toordinal() + JD_OFFSET


def date(w, y, m, d):
    w.body += struct.pack(">q", jd(y, m, d))
    return w


def time(w, h, mi):
    w.body += struct.pack(">I", (h * 3600 + mi * 60) * 1000)
    return w


def datetime_utc(w, y, m, d, h, mi):
    date(w, y, m, d)
    time(w, h, mi)
    w.body += struct.pack(">b", 1)
    return w


def user_id(w, number, name):
    w.tag(441).u32(number).s(name)


def tag_body(w, v):
    user_id(w, 7, "Open")
    w.s("note")
    if v <= 375:
        w.u32(0xDEAD)


def tag(v):
    w = Writer(v)
    tag_body(w, v)
    return w, "tag id=7:Open text=note"


def astro_tag(v, kind):
    w = Writer(v)
    tag_body(w, v)
    w.u8(kind)
    if kind == 2:
        w.u8(18).u8(45)
        extra = "time=18:45 offset=0"
    else:
        w.i16(-30)
        extra = "time=none offset=-30"
    event = 41 if v >= 363 else 0xFFFFFFFF
    if v >= 363:
        w.u32(41)
    return w, "astro type=%d %s event=%d" % (kind, extra, event)


def days_tag(v):
    w = Writer(v)
    tag_body(w, v)
    w.tag(19).u8(0x80 | 0x05)
    if v >= 363:
        w.u32(42)
    return w, "days=5 event=%d" % (42 if v >= 363 else 0xFFFFFFFF)


def annual_tag(v):
    w = Writer(v)
    tag_body(w, v)
    w.u8(29).u8(2)
    if v >= 363:
        w.u32(43)
    return w, "annual=29/2 event=%d" % (43 if v >= 363 else 0xFFFFFFFF)


def complex_tag(v):
    w = Writer(v)
    tag_body(w, v)
    w.tag(6).u32(3).u32(5).u32(9).u32(5)
    return w, "events=5,9,5"


def tag_set_body(w, v, fade):
    user_id(w, 3, "Hours")
    w.b(False).u32(600).u32(fade).u8(1)
    colour = 0
    if v > 360:
        w.u32(0xFF102030)
        colour = 0xFF102030
    w.b(False).b(True)
    w.tag(6).u32(2).u32(11).u32(12)
    stored = fade * 100 if v < 434 else fade
    return "set id=3:Hours enabled=0 timeout=600 fade=%d recall=1 colour=%d overrides=0 edits=1 tags=11,12" % (
        stored, colour)


def tag_set(v, code):
    w = Writer(v)
    desc = tag_set_body(w, v, 3)
    if code == 501:
        w.b(False)
        desc += " blink=0"
    elif code == 462:
        w.u32(9)
        desc += " exit=9"
    elif code in (506, 508):
        time(w, 4, 30)
        desc += " update=04:30"
    elif code == 457:
        w.s("Lobby")
        desc += " description=Lobby"
    elif code == 512:
        w.tag(6).u32(2)
        for od, oh, cd, ch, ev in ((5, 22, 5, 2, 0xFFFFFFFF), (1, 9, 1, 17, 77)):
            w.tag(513).u8(od)
            time(w, oh, 0)
            w.u8(cd)
            time(w, ch, 0)
            w.u32(ev)
        desc += " periods=5@22:00-5@02:00#-1;1@09:00-1@17:00#77"
    elif code == 519:
        w.u32(0x1234)
    return w, desc


def astro_time(w, v, kind, offset_secs):
    w.u8(kind)
    if v < 300:
        w.i32(offset_secs // 60)
    else:
        w.i64(offset_secs)


def event(v, end_kind, repeat, lumek):
    """A series from 2026-03-02 08:15 (or sunset - 10 min), repeating weekly on Monday and Friday."""
    w = Writer(v)
    tagged = v > 385
    if tagged:
        w.tag(516)
    date(w, 2026, 3, 2)
    astro_start = end_kind == 2
    w.b(astro_start)
    if astro_start:
        astro_time(w, v if not tagged else 505, 3, -600)
        start = "start=2026-03-02 astro=3/-600"
    else:
        time(w, 8, 15)
        start = "start=2026-03-02 08:15"
    w.u8(end_kind)
    if end_kind == 0:
        if v < 300:
            w.u32(5400)
        else:
            w.i64(5400)
        end = "end=duration 5400"
    elif end_kind == 1:
        if v < 368:
            datetime_utc(w, 2026, 3, 2, 9, 45)
        else:
            date(w, 2026, 3, 2)
            time(w, 9, 45)
        end = "end=2026-03-02 09:45"
    else:
        if v < 368:
            astro_time(w, v, 4, 1200)
            end = "end= astro=4/1200"  # no end date stored yet
        else:
            date(w, 2026, 3, 3)
            astro_time(w, 505, 4, 1200)
            end = "end=2026-03-03 astro=4/1200"
    moved = ""
    if tagged:
        w.tag(8).u32(1)
        date(w, 2026, 3, 9)
        w.tag(516)
        date(w, 2026, 3, 10)
        w.b(False)
        time(w, 7, 0)
        w.u8(3)
        moved = " moved=2026-03-09>2026-03-10 07:00"
    w.tag(364)
    if repeat:
        w.u8(1).u8(0x11)
        recurrence = "rec=2/17"
        if v <= 364:
            date(w, 2026, 6, 30)
            rend = "until=2026-06-30"
        else:
            w.u8(1).u32(12)
            rend = "count=12"
        w.tag(9)
        if v <= 386:
            w.u32(2)
            date(w, 2026, 3, 16)
            date(w, 2026, 4, 3)
            exceptions = "2026-03-16..2026-03-16,2026-04-03..2026-04-03"
        else:
            w.u32(1).tag(518)
            date(w, 2026, 3, 16)
            date(w, 2026, 3, 20)
            exceptions = "2026-03-16..2026-03-20"
        recurrence += " %s except=%s" % (rend, exceptions)
    else:
        w.u8(9)  # not a recurrence code: once
        recurrence = "rec=0/0"
    w.u32(31)
    desc = "%s %s%s %s target=31" % (start, end, moved, recurrence)
    if lumek:
        if v > 377:
            w.u32(48)
            desc += " array=48"
        else:
            desc += " array=47"
    return w, desc


def event_null_end(v):
    """A weekly series of an old file whose end date was never set."""
    w = Writer(v)
    date(w, 2026, 3, 2)
    w.b(False)
    time(w, 8, 15)
    w.u8(3)
    w.tag(364).u8(1).u8(0x01)
    w.i64(-(1 << 63))
    w.tag(9).u32(0)
    w.u32(5)
    return w, "start=2026-03-02 08:15 end=none rec=2/1 until=2026-03-03 except= target=5"


def event_damaged(v, what):
    """Damaged current-form events: a huge count, or an end kind that does not exist."""
    w = Writer(v)
    w.tag(516)
    date(w, 2026, 3, 2)
    w.b(False)
    time(w, 8, 15)
    w.u8(3)
    if what == "moves":
        w.tag(8).u32(0x40000000)
        return w, "error"
    w.tag(8).u32(0)
    w.tag(364).u8(0).u16(2)
    if what == "exceptions":
        w.u8(2).tag(9).u32(0xFFFFFFF0)
        return w, "error"
    w.u8(7).tag(9).u32(0)
    w.u32(5)
    return w, "start=2026-03-02 08:15 end=none rec=1/2 except= target=5"


def preset(v):
    w = Writer(v)
    w.s("Warm").s("soft")
    if v < 70:
        w.u32(3).body += b"\x01\x02\x03"
    w.tag(183).tag(8).u32(2)
    w.s("a").tag(184).u16(4).u16(1).i32(1).i32(-2).i32(3).i32(-4)
    w.s("b").tag(184).u16(5).u16(3).u8(9).u8(8).u8(7)
    return w, "preset Warm/soft a=4:1 b=5:3"


def cases():
    for v in (362, 363, 375, 376, 505):
        yield "tag_v%d" % v, tag(v)
        for kind in (0, 2):
            yield "astro_k%d_v%d" % (kind, v), astro_tag(v, kind)
        yield "days_v%d" % v, days_tag(v)
        yield "annual_v%d" % v, annual_tag(v)
        yield "complex_v%d" % v, complex_tag(v)
    for v in (360, 361, 433, 434, 505):
        for code in (444, 457, 458, 462, 501, 503, 506, 508, 512, 519):
            yield "set%d_v%d" % (code, v), tag_set(v, code)
    for v in (299, 300, 364, 365, 367, 368, 377, 378, 385, 386, 387, 505):
        for end_kind in (0, 1, 2):
            for repeat in (False, True):
                for lumek in (False, True):
                    name = "event%d_e%d_r%d_v%d" % (509 if lumek else 354, end_kind, int(repeat), v)
                    yield name, event(v, end_kind, repeat, lumek)
    yield "event354_nullend_v364", event_null_end(364)
    for what in ("moves", "exceptions", "endkind"):
        yield "event354_damaged_%s_v505" % what, event_damaged(505, what)
    w = Writer(505)
    tag_set_body(w, 505, 3)
    w.tag(6).u32(0x10000000)
    yield "set512_damaged_v505", (w, "error")
    for v in (69, 70, 505):
        yield "preset_v%d" % v, preset(v)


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
