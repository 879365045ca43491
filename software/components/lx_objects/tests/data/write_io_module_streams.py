#!/usr/bin/env python3
"""Writes old-version binary streams of IO modules, IO-module instances and
the records of the second project kind, from the format tables alone (not
from the readers). Each file is named after the class and the version; the
test knows what each should read as.

    python3 write_io_module_streams.py <output folder>
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

U1 = "6f1c3a52-0b8e-4d2a-9a51-2c4e1f0a7b31"


def variant_int(w, v):
    w.u32(2).u8(0).i32(v)
    return w


def variant_string(w, text):
    w.u32(10).u8(0).s(text)
    return w


def variant_user(w, name, payload):
    w.u32(1024).u8(0)  # QMetaType::User, then the registered name
    w.bytes(name.encode() + b"\0")
    w.body += payload
    return w


def version(w, major, minor, build, release):
    for b in (major, minor, build, release):
        w.u32(b)


def contributor(w, name, contact, url):
    w.tag(282).s(name).s(contact)
    w.bytes(url.encode())


def property_template(w, v, key, editor):
    w.tag(278).s(key).u8(3).tag(277)
    editor(w)
    if v >= 127:
        w.tag(7).u32(1).s(key + "-aka")
    if v >= 143:
        w.b(True)


def integer_editor(v):
    def write(w):
        w.u8(1).i32(-5).i32(50).i32(5).s("ms").i32(7)
        if v >= 169:
            w.s("off")
        if v >= 463:
            w.u8(16)
    return write


def items_editor(v):
    def write(w):
        w.u8(0)
        items = (("b", 2), ("a", 1), ("c", 3))
        if v >= 275:
            w.u32(3)
            for text, value in items:
                w.s(text)
                variant_int(w, value)
        elif v >= 133:
            w.tag(7).u32(3)
            for text, value in items:
                w.tag(16).s(text)
                variant_int(w, value)
        else:
            w.tag(8).u32(3)
            for text, value in items:
                w.s(text)
                variant_int(w, value)
        w.i32(1)
    return write


def io_module(v, release):
    """A module with one instance property, one action with one property
    and one trigger with one property; type key (18, 7) -> index 0."""
    w = Writer(v)
    w.s("Relay")
    w.tag(283).uuid(U1)
    version(w, 2, 4, 1, release)
    version(w, 2, 0, 0, 0)
    w.u16(3).s("Relay module").s("Relay")
    contributor(w, "Ann", "ann@example.org", "http://example.org/a%20b")
    w.tag(6).u32(1)
    contributor(w, "Bo", "", "")
    w.s("relay.iom").s("instance.lua")
    if v >= 150:
        w.s("module.lua")
    if v >= 130:
        w.tag(9).u32(2).s("a.lua").s("b.lua")
    if v >= 300:
        w.s("A").s("B")
    w.tag(280).s("config")
    w.tag(6).u32(1)
    property_template(w, v, "host", items_editor(v))
    if v >= 150:
        w.tag(6).u32(1)
        property_template(w, v, "port", integer_editor(v))
    w.tag(8).u32(2)
    for kind, key in ((16, "onEvent"), (18, "switch")):
        w.u32(kind).tag(6).u32(1).tag(279).s(key).s(key.upper())
        w.tag(6).u32(1)
        property_template(w, v, "level", integer_editor(v))
        if v >= 127:
            w.tag(7).u32(0)
    if v >= 150:
        w.b(True)
    if v >= 206:
        w.tag(6).u32(1).tag(420).s("online").s("Online")
        w.i8(1)
    if v >= 207:
        w.s("text")
    w.tag(8).u32(1).tag(331).u32(18).u16(7).u16(0)
    w.tag(8).u32(1).u32(18).tag(8).u32(1).u16(0).u16(7)
    if v >= 150:
        w.tag(8).u32(1).s("port")
        variant_int(w, 8080)
    return w


def io_instance(v):
    w = Writer(v)
    w.u32(5)
    if v >= 142:
        w.u32(0xFFFFFFFE)
    w.tag(8).u32(3)
    w.s("channel")
    variant_user(w, "DigitalOutputResource", struct.pack(">iBB", 2, 100, 3))
    w.s("level")
    variant_int(w, 40)
    w.s("source")
    variant_user(w, "IoMVariable", struct.pack(">bh", 1, 4))
    if v >= 300:
        w.tag(441).u32(12).s("Door")
    else:
        w.s("Door").u16(12)
    return w


def playlist(v):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(3).s("Loop")
    else:
        w.u32(3).s("Loop\nA")
    w.i8(-1)
    w.u32(9).u8(2).u32(4).i32(1500)
    w.tag(6).u32(3)
    w.tag(18)
    w.tag(357).i32(2)
    w.tag(360).s("Go").u32(11)
    w.tag(6).u32(2).u32(20).u32(21)
    w.u32(5).u32(6)
    if v >= 191:
        w.u32(77).uuid(U1).s("note")
    if v >= 196:
        w.u32(0xFF112233)
    return w


def password_store(v):
    w = Writer(v)
    w.tag(8).u32(3)
    for device, serial, password in ((2, "B-2", "old"), (1, "A-1", "one"), (2, "B-2", "two")):
        w.tag(380).u8(device).s(serial)
        if v >= 367:
            w.tag(511).s("user" + serial).s(password)
        else:
            w.s(password)
    return w


def override_properties(v):
    w = Writer(v)
    w.u8(1).u8(2)
    if v >= 170:
        w.u8(30)
    w.u32(40).u32(50).b(False)
    if v >= 171:
        w.u32(60).uuid(U1).s("over")
    if v >= 196:
        w.u32(0xFF445566)
    if v >= 187:
        w.u8(9)
    return w


def user(v):
    w = Writer(v)
    w.s("Eve").u8(1).u8(2)
    if v >= 189:
        w.bytes(b"\x01\x02")
    else:
        w.s("stale")
    return w


def content_instance(v):
    w = Writer(v)
    w.u32(1).u32(2).u32(3).u32(4)
    if v >= 152:
        w.uuid(U1)
    w.u8(7)
    w.point(-3, 4)
    w.u16(10).u16(20).u16(30).u16(40).i32(-9)
    if v >= 300:
        w.b(True)
    return w


def panorama(v, spacing):
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(8).s("Hall")
    else:
        w.s("Hall").u32(8)
    w.size(800, 600).u32(0xFF000000).uuid(U1).s("bg.png").u8(2).b(False).u32(0xFF101010)
    w.u32(spacing).u32(5)
    return w


def main():
    out = sys.argv[1]
    files = {
        "io_module_138": io_module(138, 5),
        "io_module_132": io_module(132, 0x45),
        "io_module_142": io_module(142, 0x45),
        "io_module_274": io_module(274, 0x85),
        "io_module_462": io_module(462, 0),
        "io_module_505": io_module(505, 0x45),
        "io_instance_141": io_instance(141),
        "io_instance_299": io_instance(299),
        "io_instance_300": io_instance(300),
        "playlist_190": playlist(190),
        "playlist_195": playlist(195),
        "playlist_299": playlist(299),
        "playlist_300": playlist(300),
        "password_store_366": password_store(366),
        "password_store_367": password_store(367),
        "override_169": override_properties(169),
        "override_190": override_properties(190),
        "override_196": override_properties(196),
        "user_188": user(188),
        "user_189": user(189),
        "content_instance_151": content_instance(151),
        "content_instance_299": content_instance(299),
        "content_instance_300": content_instance(300),
        "panorama_299_0": panorama(299, 0),
        "panorama_300_3": panorama(300, 3),
    }
    for name, writer in files.items():
        with open(os.path.join(out, name + ".wrel"), "wb") as f:
            f.write(writer.file_bytes())


if __name__ == "__main__":
    main()
