#!/usr/bin/env python3
"""Writes old-version binary streams of groups, static scenes, stations, fixture
instances and elements, power supplies and media clips, with the description
each should read as.

The fields come from the format tables alone (not from the readers); every
file gets one line in expectations.txt: file name, a tab, the description that
the test builds from the object it read ("error" when reading must fail).

    python3 write_spaces_streams.py <output folder>
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402
from write_model2_streams import look  # noqa: E402

U1 = "6f1c3a52-0b8e-4d2a-9a51-2c4e1f0a7b31"
U2 = "0d9e2b44-7c1f-4e55-8b20-91aa3c6d5e07"
NONE = 0xFFFFFFFF


def variant_string(w, text):
    w.u32(10).u8(0).s(text)  # QString, not null


def variant_invalid(w):
    w.u32(0).u8(1)


def user_id(w, v, number, name, legacy_order="number_first", legacy_number=None):
    if v >= 300:
        w.tag(441).u32(number).s(name)
    elif legacy_order == "number_first":
        w.u32(number).s(name)
    else:
        w.s(name)
        legacy_number(w, number)


def group(v):
    w = Writer(v)
    user_id(w, v, 4, "Grp")
    if v <= 263:
        w.u16(5).u16((70 << 6) | 3)
    else:
        w.tag(421)
        if v >= 266:
            w.u16(5).u16(70).u16(3)
        else:
            w.u16(5).u16((70 << 6) | 3)
    fixture = 1 | (0x01 << 8) | (0x02 << 16)
    element = 7 | (5 << 24) | (2 << 32)
    instance = 2 | (1 << 24) | (3 << 32)
    w.tag(6).u32(3)
    for key in (fixture, element, instance):
        w.tag(127).u64(key)
    moved = 7 | (5 << 8) | (2 << 16) if v < 37 else element
    return w, "id=4:Grp key=5/70/3 members=%x,%x,%x" % (fixture, moved, instance)


def dali_el(w, v, level):
    if v < 120:
        w.u8(level)
    elif v <= 172:
        w.u8(0).u8(level)
    else:
        w.tag(8).u32(1).u8(0).u8(level)
    w.u8(5)
    if v >= 195:
        w.b(False)


def static_scene(v):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(7).s("Warm")
    else:
        w.s("Warm").u16(7)
    value32, value16 = NONE, 0
    if v >= 11:
        w.u32(0x11223344)
        value32 = 0x11223344
    if v >= 377:
        w.i16(-3)
        value16 = -3
    if v < 19:
        w.u32(999)
    body, look_desc = look(v)
    w.tag(173)
    w.body += body.body
    dali = 0
    if 92 <= v < 502:
        w.tag(8).u32(2).u32(9).tag(275)
        dali_el(w, v, 77)
        w.u32(4).tag(275)
        dali_el(w, v, 12)
        dali = 2
    group_count, group_size = [int(x) for x in look_desc.split("skew=")[1].split()[0].split(",")[2:4]]
    if v < 184:
        w.u16(4).u16(6)
        group_count, group_size = 4, 6
    recordable = True
    if v >= 300:
        w.b(False)
        recordable = False
    return w, "id=7:Warm v32=%d v16=%d groups=%d,%d recordable=%d legacy=%d" % (
        value32, value16, group_count, group_size, int(recordable), dali)


def station_part(w, v, cls):
    w.tag(441).u32(7).s("")
    w.tag(445).u32(2).pointf(1.5, 2.5)
    w.tag(450).s("Panel").uuid(U1).u8(cls)
    size = "800x480"
    if v >= 388:
        w.size(480, 272)
        size = "480x272"
    w.u32(0xAB)
    w.i64(-5)
    return "7: space=2 at 1.5,2.5 model=Panel,%d,%s a=171 b=-5" % (cls, size)


def page_list(w, v, pages):
    w.tag(6).u32(len(pages))
    for t, options in pages:
        w.u8(t)
        if v >= 371:
            w.u32(options)


def page_set(w, v, with_welcome, zone_a_text):
    w.tag(8).u32(1).u32(2)
    page_list(w, v, [(0, 3)])
    project = [(200, 0)] + ([(203, 1)] if with_welcome else [])
    page_list(w, v, project)
    if v < 433:
        w.tag(6).u32(2).u32(1).u32(2)
    default = "255,%d" % NONE
    if v >= 431:
        w.tag(550).u8(0).u32(2)
        default = "0,2"
    zone_a, zone_b = "2:Welcome", "0:"
    if v >= 443:
        w.tag(554).tag(555)
        if zone_a_text:
            w.u8(1)
            variant_string(w, "Hello")
            zone_a = "1:Hello"
        else:
            w.u8(0)
            variant_invalid(w)
            zone_a = "0:"
        w.tag(555).u8(3)
        variant_string(w, "/img/b.png")
        zone_b = "3:/img/b.png"
    spaces, pages = "2:0/3", ",".join("%d/%d" % p for p in project)
    if v < 371:
        spaces, pages = "", ""
    if v < 442 and not (v >= 371 and with_welcome):
        pages = (pages + "," if pages else "") + "203/0"
    if v < 464 and zone_a == "0:":
        zone_a = "2:Welcome"
    return "spaces=%s project=%s default=%s zoneA=%s zoneB=%s" % (spaces, pages, default, zone_a, zone_b)


def touch_station(v, with_welcome=False, zone_a_text=False):
    w = Writer(v)
    station = station_part(w, v, 3)
    w.tag(7).u32(1).tag(453)
    pages = page_set(w, v, with_welcome, zone_a_text)
    skin, tagged = 255, ""
    if v < 355:
        w.s("legacy skin")
    else:
        w.u8(2)
        skin = 2
    if v < 382:
        w.u32(77)
    w.tag(8).u32(2)
    for key, value in ((3, 1), (3, 4)):
        w.u32(key)
        if v < 355:
            w.s("x")
        else:
            w.u8(value)
            tagged = "3:4"
    w.b(False).u32(0xC)
    if v < 370:
        w.u16(1).u8(1)
    w.u8(9).b(True).b(True).b(False).i32(42).i32(4)
    theme = "{00000000-0000-0000-0000-000000000000}/%d" % NONE
    if v >= 375:
        w.tag(16).uuid(U2).u32(6)
        theme = "{%s}/6" % U2
    names = ""
    if v >= 403:
        w.tag(8).u32(1).u8(200).s("My tags")
        names = "200:My tags"
    images = ""
    if v >= 465:
        w.tag(8).u32(1).u8(0).tag(571).uuid(U1).s("/img/a.png")
        images = "0:{%s}/img/a.png" % U1
    return w, "%s skin=%d tagged=%s landscape=0 c=12 d=9 e=1 wake=1 required=0 code=0042 theme=%s " \
              "names=%s images=%s | %s" % (station, skin, tagged, theme, names, images, pages)


def physical_station(v, cls):
    w = Writer(v)
    station = station_part(w, v, cls)
    w.u32(11).i32(-2).u32(13).u32(14)
    extra = 0
    if cls == 103:
        w.u32(15)
        extra = 15
    return w, "%s refs=11,14 number=-2 value=13 extra=%d" % (station, extra)


def fixture_instance(v):
    w = Writer(v)
    w.u32(5)
    if v >= 300:
        w.tag(445).u32(1).pointf(12, 7)
    else:
        w.u32(1).size(12, 7)  # a point of two int32
    w.u16(90).u16(3).u16(4).u8(1).b(True).u32(8).s("t")
    if v >= 300:
        return w, "fixture=5 space=1 pos=12,7 angle=90 size=3x4 shape=1 flag=1 ref=8 text=t"
    return w, "fixture=5 space=1 pos=120,70 angle=90 size=30x40 shape=1 flag=1 ref=8 text=t"


def embedded_model_element(w, v):
    """A version-61 model element: parameter 11 with a plain, a hidden and an
    open option, parameter 12 with one plain option."""
    w.tag(130).s("Cell").u16(3).u16(1)
    w.tag(8).u32(2)
    for function, options in ((11, (("red", 0), ("hid", 0x10), ("open", 0))), (12, (("x", 0),))):
        w.u32(function).tag(114)
        w.u8(0).u16(function).u16(0).u16(0).u8(1).b(False).b(True).b(True).u16(0)
        w.tag(6).u32(len(options))
        for i, (name, option_flags) in enumerate(options):
            w.tag(113).u16(i * 10).u16(i * 10 + 9).s(name).u16(option_flags).tag(112).u16(0)
    w.tag(6).u32(0)
    w.tag(7).u32(1).tag(116).u8(0).i16(-5).u16(5)
    w.u16(540).u16(1).u16(270).u16(2).b(True).u16(0)
    w.u16(8).u16(9)


def fixture_element(v):
    w = Writer(v)
    w.u32(4)
    if v < 62:
        embedded_model_element(w, v)
        index, labels, model = 3, "11/0:red,11/2:open", "Cell"
    else:
        w.u16(2).tag(8).u32(3)
        for parameter, option, label in ((11, 0, "A"), (13, 1, "C"), (11, 0, "B")):
            w.tag(16).u32(parameter).u32(option).s(label)
        index, labels, model = 2, "11/0:B,13/1:C", "-"
    legacy = "-"
    if v < 362:
        entries = ((1, 0, 2, 0), (4, 2, 0, 0), (1, 7, 1, 0), (1, 0, 2, 0), (4, NONE, 0, 0))
        w.tag(9).u32(len(entries))
        for a, b, c, d in entries:
            w.tag(129).u32(a).u32(b).u16(c).u16(d)
        legacy = "1.7.1.0;1.0.2.0;4.%d.0.0;4.2.0.0" % NONE
    return w, "fixture=4 index=%d labels=%s legacy=%s model=%s" % (index, labels, legacy, model)


def power_supply(v):
    w = Writer(v)
    legacy = "-"
    text = ""
    if v < 100:
        w.u32(17)
        legacy, kind = "17", "type= ports=0 proto=0 opt=0"
    else:
        w.s("PDS").u32(8).u8(1).b(True)
        kind = "type=PDS ports=8 proto=1 opt=1"
    w.u32(0x0A000105)
    if v >= 300:
        w.tag(441).u32(3).s("Rack A")
    else:
        w.u32(3).s("Rack\nA")
    w.s("second")
    text = "second"
    return w, "%s addr=a000105 id=3:Rack A second=%s legacy=%s" % (kind, text, legacy)


def media_clip(v, number=33):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(6).s("Clip X")
    else:
        w.s("Clip\nX").u32(6)
    resource, path, legacy = "{00000000-0000-0000-0000-000000000000}", "", "-"
    if v < 15:
        w.s("old")
    elif v <= 61:
        w.u32(number)
        if number != NONE:
            legacy = str(number)
    else:
        w.uuid(U1).s("/m/a.mov")
        resource, path = "{%s}" % U1, "/m/a.mov"
    if v <= 107:
        w.f32(1.0).f32(2.0)
        if v >= 12:
            w.u32(1).u32(2)
        if v >= 100:
            w.s("x")
    return w, "id=6:Clip X res=%s path=%s legacy=%s" % (resource, path, legacy)


def cases():
    for v in (36, 37, 263, 264, 265, 266, 299, 300, 505):
        yield "group_v%d" % v, group(v)
    w, _ = group(505)
    w.body = w.body[:-3 * 10] + b"\x00"
    yield "group_v505_truncated", (w, "error")
    w = Writer(505)
    w.tag(441).u32(1).s("").tag(421).u16(5).u16(70).u16(3).tag(6).u32(1000000).tag(127).u64(1)
    yield "group_v505_badcount", (w, "error")
    for v in (10, 11, 18, 19, 91, 92, 183, 184, 299, 300, 376, 377, 501, 502, 505):
        yield "static_scene_v%d" % v, static_scene(v)
    for v in (354, 355, 369, 370, 371, 374, 375, 381, 382, 387, 388, 402, 403, 430, 431, 432, 433, 441, 442,
              443, 463, 464, 465, 505):
        yield "touch_station_v%d" % v, touch_station(v)
        yield "touch_station_welcome_v%d" % v, touch_station(v, with_welcome=True, zone_a_text=v >= 443)
    w, _ = touch_station(505)
    # Cut inside the welcome-image map: tag 571, its UUID and its path are missing.
    w.body[len(w.body) - 42:] = b""
    yield "touch_station_v505_truncated", (w, "error")
    for v in (387, 505):
        for cls in (103, 104):
            yield "physical_station_c%d_v%d" % (cls, v), physical_station(v, cls)
    for v in (299, 300, 505):
        yield "fixture_instance_v%d" % v, fixture_instance(v)
    for v in (61, 62, 361, 362, 505):
        yield "fixture_element_v%d" % v, fixture_element(v)
    for v in (99, 100, 299, 300, 505):
        yield "power_supply_v%d" % v, power_supply(v)
    for v in (11, 12, 14, 15, 61, 62, 99, 100, 107, 108, 299, 300, 505):
        yield "media_clip_v%d" % v, media_clip(v)
    yield "media_clip_none_v40", media_clip(40, NONE)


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
