#!/usr/bin/env python3
"""Writes old-version binary streams of the project records (properties,
web-interface and custom properties, DALI interfaces, view states, the
IO-module type tracker, direct-connect addresses, configuration data), with
the description each should read as.

The fields come from the format tables alone (not from the readers); every
file gets one line in expectations.txt: file name, a tab, the description that
the test builds from the object it read ("error" when reading must fail).

    python3 write_project_streams.py <output folder>
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

U1 = "6f1c3a52-0b8e-4d2a-9a51-2c4e1f0a7b31"


class W(Writer):
    def f64(self, v): self.body += struct.pack(">d", v); return self

    def bits(self, count, setbits):
        self.tag(24).u32(count)
        raw = bytearray((count + 7) // 8)
        for b in setbits:
            raw[b // 8] |= 1 << (b % 8)
        self.body += bytes(raw)
        return self


def project_properties(v, canonical=False):
    w = W(v)
    w.s("site.wrel").s("Hall").s("Ann").s("line1\nline2")
    res = sec = None
    if v >= 80:
        w.u32(0x26)
        res = 0x26
    if v >= 120:
        w.u32(9)
        sec = 9
    # latitude 51 30 10 north, longitude 0 7 5 with hemisphere byte 0
    if v >= 406:
        w.tag(378)
    w.u8(0).u8(51).u8(30).u8(10).u8(0).u8(0).u8(7).u8(5)
    w.i16(-300).s("Zone")
    w.u8(3).u8(0).u8(0).u8(1).u16(60)
    w.u8(10).u8(0).u8(0).u8(1).u16(120)
    w.b(True)
    if v >= 406:
        w.tag(523).b(False).s("dd/MM/yyyy")
        locale = "0,dd/MM/yyyy"
    else:
        # made from the test's locale, US English
        locale = "1,MM/dd/yyyy"
    lon_h = 1 if v < 35 else 0
    w.u32(4).u32(77)
    audio = False
    if v >= 190:
        w.b(True)
        audio = True
    play = 0
    if v >= 22:
        w.i32(-12)
        play = -12
    w.s("%H").s("%d").u32(0x11223344).u32(0x55667788)
    unit = 2
    if v >= 300:
        w.u16(4)
        unit = 4
    api = 0
    if v >= 100:
        w.u16(5)
        api = 5
    origin = host = site = siteid = ""
    if v >= 271:
        w.s("origin").s("api")
        origin, host = "origin", "api"
    if v >= 261:
        w.s("Site")
        site = "Site"
    if v >= 259:
        w.s("S-1")
        siteid = "S-1"
    w.tag(169).size(900, 700).u32(0xFF010203)
    legacy = ""
    bg = ""
    if v < 13:
        w.s("old.png").u8(1)
    elif v < 62:
        w.u32(42).u8(3)
        legacy = " legacy=42:3"
    elif v < 303:
        w.uuid(U1).s("old.png").u8(1)
    else:
        w.tag(6).u32(2).u32(7).u32(8)
        bg = "7,8"
    w.b(False).u32(0xFF000000).u32(3 if canonical else 0).u32(3)
    desc = ("res=%s sec=%s lat=0,51,30,10 lon=%d,0,7,5 off=-300 zone=Zone dst=3,0,0,1,60/10,0,0,1,120 flag=1 "
            "locale=%s npc=4 aux=77 audio=%d play=%d fmt=%%H,%%d col=11223344,55667788 unit=%d api=%d "
            "cloud=%s,%s,%s,%s canvas=900x700,ff010203 bg=%s grid=0,ff000000,1,3%s") % (
        "26" if res else "2", "9" if sec else "0", lon_h, locale, int(audio), play, unit, api,
        origin, host, site, siteid, bg, legacy)
    return w, desc


def web_interface(v):
    w = W(v)
    if 300 <= v < 369:
        w.tag(8).u32(2)
        for k in ("a", "b"):
            w.s(k).tag(456).bytes(b"\x01\x02").u8(1)
        w.u8(9)
    elif 8 <= v < 300:
        w.u8(2)
        for k in ("a", "b"):
            w.s(k)
            if v >= 17:
                w.bytes(b"xyz")
            else:
                w.s("xyz")
            w.u8(4)
    flag = 0
    if v >= 21:
        w.b(True)
        flag = 1
    w.s("panel")
    if v < 70:
        w.bytes(b"\x00\x01\x02")
    return w, "flag=%d text=panel" % flag


def custom_properties(v):
    w = W(v)
    w.u8(2)
    w.u32(2).u8(2)
    for name, values in (("Colour", ((5, "red"), (9, "blue"))), ("Zone", ((5, "east"),))):
        w.s(name)
        if v >= 23:
            w.u16(len(values))
        else:
            w.u8(len(values))
        for oid, text in values:
            w.u32(oid).s(text)
    w.u32(4).u8(1).s("Tag")
    if v >= 23:
        w.u16(300)
    else:
        w.u8(1)
    count = 300 if v >= 23 else 1
    for i in range(count):
        w.u32(i).s("t")
    desc = "2:Colour:5=red,9=blue;2:Zone:5=east;4:Tag:%s" % ("300" if count > 10 else "0=t")
    return w, desc


def dali_interface(v, canonical=False):
    w = W(v)
    if v < 300:
        w.u32(3).s("Line\nOne")
    else:
        w.tag(441).u32(3).s("Line One")
    legacy = ""
    if v < 364:
        w.tag(6).u32(3)
        if v >= 166:
            for a, b in ((4, 2), (0xFFFFFFFF, 5), (9, 7)):
                w.tag(400).u32(a).u32(b)
            legacy = " legacy=4:2,4294967295:5,9:7"
        else:
            for a in (4, 0xFFFFFFFF, 9):
                w.u32(a)
            legacy = " legacy=4:1,4294967295:1,9:1"
    w.tag(8).u32(2)
    w.u32(1).tag(132).s("Lobby").tag(19)
    for byte in (1, 0, 0, 0, 0, 0, 0, 128):
        w.u8(byte)
    w.u32(2 if canonical else 1).tag(132).s("Hall").tag(19)
    for byte in (0, 2, 0, 0, 0, 0, 0, 0):
        w.u8(byte)
    w.b(True)
    w.tag(206).b(True).b(False)
    w.tag(188).u8(1).u8(2).u8(0).u16(500)
    w.tag(188).u8(3).u8(4).u8(3).u8(5).u16(600).u8(1).u8(6).u8(7)
    desc = ("num=3 name=Line One groups=1:Hall:200 flag=1 tests=1,0 a=1,2,0:500 b=3,4,3:5,600,1,6,7%s"
            % legacy)
    return w, desc


def schedule_view(v):
    w = W(v)
    w.u8(2)
    zoom = 0.0
    if v < 383:
        w.f64(1.5)
        zoom = 1.5
    w.bits(10, (1, 9))
    spaces = ""
    if v >= 381:
        w.bits(3, (2,))
        spaces = "2"
    saved = ""
    if v >= 385:
        w.bytes(b"\xab\xcd")
        saved = "abcd"
    return w, "view=2 zoom=%g tags=10:1,9 spaces=%s saved=%s" % (zoom, spaces, saved)


def type_tracker(v, canonical=False):
    w = W(v)
    w.tag(8).u32(2)
    pairs = ((1, 10), (0, 11))
    for version, number in (reversed(pairs) if canonical else pairs):
        w.tag(331).u32(5).u16(version).u32(number)
    if v < 122:
        w.tag(8).u32(1).uuid(U1).u32(3)
    w.tag(8).u32(2).u32(16).bits(40, (0, 39)).u32(18).bits(0, ())
    return w, "numbers=5/0:11,5/1:10 usage=16:40:0,39;18:0:"


def plan_map(w, v):
    w.tag(8).u32(1).u32(12).tag(165).u32(150).pointf(1.5, -2.0)
    flag = 1
    if v >= 32:
        w.b(False)
        flag = 0
    return "12:150,1.5,-2,%d" % flag


def layout_state(v):
    w = W(v)
    w.tag(6).u32(2).u32(3).u32(4).u32(4)
    plan = plan_map(w, v)
    return w, "tabs=3,4 cur=4 plans=%s" % plan


def timeline_state(v):
    w = W(v)
    w.tag(6).u32(1).u32(2).u32(2)
    w.tag(8).u32(1).u32(2).tag(192).i32(100).i32(900)
    short = ids = ""
    if v >= 106:
        w.tag(6).u32(2).u16(7).u16(65535)
        short = "7,65535"
    if v >= 180:
        w.tag(6).u32(1).u32(99)
        ids = "99"
    return w, "tabs=2 cur=2 windows=2:100-900 short=%s ids=%s" % (short, ids)


def trigger_state(v):
    w = W(v)
    w.tag(6).u32(0).u32(0xFFFFFFFF)
    w.tag(6).u32(2).i32(-1).i32(5)
    editors = ""
    if v >= 101:
        w.tag(8).u32(1).u32(8).tag(285).i32(1).i32(2).i32(3)
        editors = "8:1,2,3"
    return w, "tabs= cur=4294967295 ints=-1,5 editors=%s" % editors


def user_interface_state(v):
    w = W(v)
    w.tag(6).u32(1).u32(0xFFFF0000)
    w.tag(6).u32(0)
    w.tag(7).u32(2)
    # a fixture-element key (kind 7) with bytes 1..4 = 0, 0, 0x12, 0x34, and a fixture key
    w.tag(16).tag(127).u64(0x0000003412000007).b(True)
    w.tag(16).tag(127).u64(0x0000000000050001).b(False)
    key = ("3412000007" if v >= 37 else "341207")
    w.tag(6).u32(1).u32(5).u32(5)
    plan = plan_map(w, v)
    w.tag(6).u32(0).u32(0xFFFFFFFF)
    w.tag(6).u32(0).u32(0xFFFFFFFF)
    w.tag(8).u32(0)
    extra = ""
    if v >= 62:
        w.tag(6).u32(1).u32(6).u32(6)
        extra = "6"
    w.tag(6).u32(0).u32(0xFFFFFFFF)
    w.tag(8).u32(1).u32(3).tag(192).i32(0).i32(500)
    w.tag(6).u32(0).u32(0xFFFFFFFF)
    w.tag(6).u32(1).i32(-3)
    w.tag(6).u32(0).u32(1)
    reports = 0
    if v >= 2:
        w.tag(6).u32(1).tag(8).u32(1).u32(4).tag(16).u32(5).u32(6)
        reports = 1
    exports = ""
    if v >= 18:
        w.tag(8).u32(1).u32(2).tag(9).u32(2).s("a").s("b")
        exports = "2:a,b"
    return w, ("colours=ffff0000| keys=%s:1,50001:0 layout=5/5/%s extra=%s timeline=3:0-500 ints=-3 "
               "trigger=1 reports=%d exports=%s") % (key, plan, extra, reports, exports)


def direct_connect(v, canonical=False):
    w = W(v)
    w.tag(9).u32(2)
    if v >= 31:
        if canonical:
            w.s("10.0.0.1:80").s("ab.cd")
        else:
            w.s("ab.cd").s("10.0.0.1:80")
    else:
        w.u32(0xC0A80114).u32(0x0A000001)
    return w, ("10.0.0.1:80,ab.cd" if v >= 31 else "10.0.0.1,192.168.1.20")


def hadrel(v, canonical=False):
    w = W(v)
    w.bytes(b"\x01").bytes(b"")
    label = ""
    if v >= 354:
        w.s("cfg")
        label = "cfg"
    w.tag(8).u32(1).s("k").tag(9).u32(2)
    w.u32(1).u32(3) if canonical else w.u32(3).u32(1)
    w.tag(8).u32(0)
    w.tag(8).u32(0)
    return w, "a=01 b= label=%s maps=k:1,3||" % label


def current_forms():
    """Current forms of the smaller records, in the order their writers keep."""
    w = W(505).u8(4)
    for used, channels in ((False, 0), (True, 2), (False, 0), (True, 8)):
        w.b(used).u8(channels)
    yield "audio_", w
    w = W(505).tag(6).u32(13)
    for i in range(13):
        w.tag(117).b(i == 12).u16(i).u16(2 * i)
    yield "timecode_", w
    w = W(505).u8(5)
    for i in range(5):
        w.u8(i).u32(0xE0000001 + i).u16(100 * i)
    yield "sources_", w
    w = W(505).u8(46)
    for i in range(46):
        w.u8(i).u8(2 if i in (3, 14, 15, 19, 24, 27) else 0 if i in (18, 20, 23, 28, 30, 31, 34, 35) or i >= 40 else 1)
    yield "features_", w
    w = W(505).s("Media").tag(31).u32(2)
    for oid in (3, 1):
        w.tag(55).u32(7).u32(oid).u32(0)
    w.u32(4).tag(31).u32(2).u32(9).u32(8)
    yield "folder_", w
    w = W(505).tag(8).u32(2)
    w.u32(1).tag(366).bytes(bytes((3, 2, 1, 0x41))).s("r1").u16(505).s("Linux")
    w.u32(2).tag(366).bytes(bytes((3, 3, 0, 0))).s("r2").u16(505).s("Linux")
    yield "provenance_", w
    yield "replication_", W(505).s("North").uuid(U1)
    w = W(505).tag(6).u32(1).uuid(U1).tag(6).u32(0)
    yield "onboarding_", w
    w = W(505).tag(206).b(True).b(False)
    w.tag(188).u8(0).u8(0).u8(2).u8(1).u8(1).u32(86400)
    w.tag(188).u8(0).u8(0).u8(1).u8(5).u8(6)
    yield "daliproject_", w
    w = W(505).tag(8).u32(2).s("a").s("1").s("b").s("")
    yield "slots_", w
    w = W(505).tag(8).u32(1).uuid(U1).u16(4)
    yield "templates_", w
    yield "mask_", W(505).tag(9).u32(2).u32(4).u32(48)
    w = W(505).u16(16).u16(9).tag(37).b(True).tag(448).pointf(5, 6).pointf(100, 50).f64(30)
    yield "sampler_", w
    yield "api_", W(505).b(True).u16(2430).b(False).u32(0x7F000001).u16(2431)
    yield "colours_", W(505).tag(6).u32(1).u32(0xFFFF0000).tag(6).u32(0)
    yield "browser_", W(505).tag(9).u32(2).tag(269).bytes(b"a").tag(269).bytes(b"b")
    w = W(505).tag(6).u32(1).tag(8).u32(1).u32(4).tag(16).u32(5).u32(6)
    yield "reports_", w
    yield "exports_", W(505).tag(8).u32(1).u32(2).tag(9).u32(2).s("a").s("b")
    w = W(505).tag(8).u32(2).u16(1).i32(150).u16(9).i32(-3)
    yield "patch_", w
    w = W(505).tag(6).u32(1).u32(2).u32(2).tag(8).u32(1).u32(1).tag(165).u32(100).pointf(0, 0).b(True)
    yield "matrix_", w
    yield "daliview_", W(505).tag(6).u32(1).u32(1).u32(0xFFFFFFFF)
    yield "modules_", W(505).tag(6).u32(0).u32(2)


def bad_counts():
    w = W(505)
    w.tag(6).u32(0xFFFFFFF0)
    yield "timecode_bad_count", w, "error"
    w = W(505)
    w.s("Folder").tag(31).u32(0x7FFFFFFF)
    yield "folder_bad_count", w, "error"
    w = W(505)
    w.tag(8).u32(0).tag(8).u32(1).u32(16).tag(24).u32(0xFFFFFFFF)
    yield "tracker_bad_bits", w, "error"
    w = W(505)
    w.u8(0).tag(24).u32(2000000)
    yield "schedule_bad_bits", w, "error"


def cases():
    for v in (12, 13, 21, 22, 34, 35, 61, 62, 79, 80, 99, 100, 119, 120, 189, 190, 258, 259, 260, 261, 270, 271,
              299, 300, 302, 303, 405, 406, 505):
        yield ("properties_v%d" % v,) + project_properties(v)
    for v in (7, 8, 16, 17, 20, 21, 69, 70, 299, 300, 368, 369, 505):
        yield ("web_v%d" % v,) + web_interface(v)
    for v in (22, 23, 505):
        yield ("custom_v%d" % v,) + custom_properties(v)
    for v in (165, 166, 299, 300, 363, 364, 505):
        yield ("dali_v%d" % v,) + dali_interface(v)
    for v in (380, 381, 382, 383, 384, 385, 505):
        yield ("schedule_v%d" % v,) + schedule_view(v)
    for v in (121, 122, 505):
        yield ("tracker_v%d" % v,) + type_tracker(v)
    for v in (31, 32, 505):
        yield ("layout_v%d" % v,) + layout_state(v)
    for v in (105, 106, 179, 180, 505):
        yield ("timeline_v%d" % v,) + timeline_state(v)
    for v in (100, 101, 505):
        yield ("trigger_v%d" % v,) + trigger_state(v)
    for v in (1, 2, 17, 18, 31, 32, 36, 37, 61, 62, 505):
        yield ("uistate_v%d" % v,) + user_interface_state(v)
    for v in (30, 31, 505):
        yield ("direct_v%d" % v,) + direct_connect(v)
    for v in (353, 354, 505):
        yield ("hadrel_v%d" % v,) + hadrel(v)
    for case in bad_counts():
        yield case
    # Current forms in the order the writers keep: the test writes each back
    # and compares the bytes.
    canonical = (("properties_", project_properties(505, True)), ("web_", web_interface(505)),
                 ("custom_", custom_properties(505)), ("dali_", dali_interface(505, True)),
                 ("schedule_", schedule_view(505)), ("tracker_", type_tracker(505, True)),
                 ("layout_", layout_state(505)), ("timeline_", timeline_state(505)),
                 ("trigger_", trigger_state(505)), ("uistate_", user_interface_state(505)),
                 ("direct_", direct_connect(505, True)), ("hadrel_", hadrel(505, True)))
    canonical += tuple((prefix, (w, "")) for prefix, w in current_forms())
    for prefix, (w, _) in canonical:
        yield prefix + "canonical", w, "canonical"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    lines = []
    for name, w, desc in cases():
        with open(os.path.join(folder, name + ".wrel"), "wb") as f:
            f.write(w.file_bytes())
        lines.append("%s.wrel\t%s" % (name, desc))
    with open(os.path.join(folder, "expectations.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
