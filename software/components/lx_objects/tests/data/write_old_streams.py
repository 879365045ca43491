#!/usr/bin/env python3
"""Writes binary archive streams of old versions for the project model tests.

Each file holds one stream header and the fields of one object as the given
stream version stored them, written from the format tables alone (not from the
readers), so the tests read real old layouts through the real binary stream.

    python3 write_old_streams.py <output folder>
"""

import os
import struct
import sys
import uuid

MAGIC = 0x5C5CFF335C5C33FF


class Writer:
    def __init__(self, version):
        self.version = version
        self.body = bytearray()

    def u8(self, v): self.body += struct.pack(">B", v & 0xFF); return self
    def u16(self, v): self.body += struct.pack(">H", v & 0xFFFF); return self
    def i16(self, v): self.body += struct.pack(">h", v); return self
    def u32(self, v): self.body += struct.pack(">I", v & 0xFFFFFFFF); return self
    def i32(self, v): self.body += struct.pack(">i", v); return self
    def i8(self, v): self.body += struct.pack(">b", v); return self
    def i64(self, v): self.body += struct.pack(">q", v); return self
    def point(self, x, y): self.body += struct.pack(">ii", x, y); return self
    def u64(self, v): self.body += struct.pack(">Q", v); return self
    def b(self, v): self.body += b"\x01" if v else b"\x00"; return self
    def f32(self, v): self.body += struct.pack(">d", v); return self  # floats travel as doubles
    def pointf(self, x, y): self.body += struct.pack(">dd", x, y); return self
    def size(self, w, h): self.body += struct.pack(">ii", w, h); return self
    def uuid(self, text): self.body += uuid.UUID(text).bytes; return self

    def s(self, text):
        data = text.encode("utf-16-be")
        self.body += struct.pack(">I", len(data)) + data
        return self

    def bytes(self, data):
        self.body += struct.pack(">I", len(data)) + data
        return self

    def tag(self, code): self.body += struct.pack(">h", code); return self

    def file_bytes(self):
        return struct.pack(">QHI", MAGIC, self.version, 0xFFFFFFFF) + bytes(self.body)


def fixture_model(v):
    """The model of the tests' OldModel: key 5/70/3, two geometry points, one element."""
    w = Writer(v)
    w.tag(121)
    legacy_model_word = (70 << 6) | 3
    if v >= 264:
        w.tag(421)
        if v >= 266:
            w.u16(5).u16(70).u16(3)
        else:
            w.u16(5).u16(legacy_model_word)
    else:
        w.u16(5).u16(legacy_model_word)
    if v >= 110:
        w.tag(9).u32(2)
        for _ in range(2):
            w.tag(297).u16(0x1234).u16(0x10).u8(1)
    else:
        w.u16(0x1234).u16(0x10).u8(1)
    if v >= 7:
        w.uuid("11111111-2222-3333-4444-555555555555")
    w.s("Spot").u8(5).u8(0).u16(12).u16(7)
    w.tag(6).u32(2)
    for x, y in ((1, 2), (3, 4)):
        w.tag(16)
        if v <= 54 or v == 62:
            w.u16(x).u16(y)
        else:
            w.i32(x).i32(y)
    w.u64(0xABCDEF).u8(3).u16(2).u16(0x0102)

    w.tag(6).u32(1)
    w.tag(130).s("Cell").u16(0).u16(1)
    w.tag(8).u32(2)
    for function, ptype, default in ((0, 2, 100), (10, 0, 7)):
        w.u32(function).tag(114)
        w.u8(ptype).u16(function).u16(default).u16(0).u8(1).b(False).b(True)
        if v < 62:
            w.b(True)
        w.u16(0)
        w.tag(6).u32(1)
        w.tag(113).u16(0).u16(255).s("all").u16(2).tag(112).u16(0)
    w.tag(6).u32(1).tag(115).u16(3).u8(99)
    if 114 <= v <= 119 or v >= 144:
        w.tag(6).u32(1).tag(299).u16(4).u16(0)
    if 73 <= v <= 167:
        w.tag(6).u32(3).u16(1).u16(2).u16(3)
    w.tag(7).u32(1).tag(116).u8(0)
    if v < 120:
        w.i16(-5)
    w.u16(5)
    w.u16(540).u16(1).u16(270).u16(2).b(True).u16(0)
    if v < 62:
        w.u16(8).u16(9)

    w.tag(6).u32(1).tag(124).u8(1).u16(0)
    w.tag(8).u32(2).u32(0).s("Intensity").u32(1).s("Fixture")
    if v >= 73:
        w.tag(6).u32(0)
    return w


def controller(v, kind):
    """The controller of the tests' OldController."""
    w = Writer(v)

    def legacy_word():
        if v < 112 or 120 <= v <= 124:
            w.u32(0xDEAD)

    def legacy_vlan():
        if 153 <= v <= 185:
            w.u16(77)

    w.u8(kind).u32(700)
    if v >= 135:
        w.u32(5)
    if v >= 300:
        w.tag(441).u32(70000).s("Main\nroom")
    else:
        w.u16(12).s("Main\nroom")
    if v < 138:
        w.s("S-100")
    elif v < 186:
        w.tag(8).u32(1).u32(3).s("S-3")
    else:
        w.tag(8).u32(2)
        w.u32(0).tag(407).s("S-0").u16(5)
        w.u32(3).tag(407).s("S-3").u16(6)
    if v >= 81:
        w.u32(9)
    w.u32(9600).u8(7).u8(2).u8(1).u32(44)
    for i in range(8):
        w.u8(1).u8(i).u8(10 + i)
    option_byte = 4
    if kind == 1:
        w.u8(3).u8(4)
        if v >= 104:
            w.u16(11).u16(12)
        w.b(True)
        if v >= 126:
            w.b(False)
        w.b(True).u32(0x0A000001).u32(0xFFFFFF00)
        legacy_word()
        legacy_vlan()
        w.u32(31).u8(1).u16(2).u8(3).u16(4).u16(5).u8(option_byte).u16(6).u8(7)
    elif kind == 2:
        w.u8(3)
        if v > 55 and v != 62:
            w.b(False)
        w.u32(19200).u8(7).u8(2).u8(1).u32(0x0A000002).u32(0xFFFF0000)
        legacy_word()
        w.b(False).u32(8).i32(-1).i32(-2).u16(3)
        if v >= 134:
            w.u8(4)
        w.u8(option_byte).u16(6)
        if v >= 192:
            w.u8(50)
        if v >= 69:
            w.b(True).u16(800).u16(600)
        if v >= 483:
            w.u8(1).u8(2).u8(3)
    elif kind == 3:
        w.u8(3).b(True).u32(0x0A000003).u32(0xFFFFFF00)
        legacy_word()
        legacy_vlan()
        w.u8(option_byte).u16(6)
        if v >= 10:
            w.u8(1).u16(2).u16(3)
        w.u8(60).u8(20).u32(5).u32(6).b(False).b(False)
        w.b(True).u32(30)
        if v >= 104:
            w.u16(11).u16(12)
        w.b(True)
        if v >= 129:
            w.b(False)
        w.u32(99)
    elif kind in (4, 5):
        if v >= 66:
            w.u8(3).u32(0x0A000004).u32(0xFFFFFF00)
            legacy_word()
            w.b(False)
        else:
            legacy_word()
        if v >= 124:
            w.b(True).i32(1).i32(2).u16(3).u8(4)
        if v >= 66:
            w.u8(option_byte).u16(6)
        if v >= 192:
            w.u8(50)
        w.u32(21)
        if 62 <= v <= 171:
            w.tag(8).u32(3)
            for output in (2, 1, 2):
                w.u8(output).tag(258)
                if v > 76:
                    w.s("Out %d" % output)
                w.pointf(1, 2).size(3, 4).i32(output).pointf(5, 6).u32(7).u32(8)
                for value in (1.5, 2.5, 3.5, 4.5):
                    w.f32(value)
    elif kind == 7:
        w.u8(3)
        if v >= 400:
            w.b(True)
        w.b(True).u32(0x0A000007).u32(0xFFFFFF00).u32(30)
        if v >= 366:
            w.u16(11).u16(12).b(True).b(True)
    elif kind in (6, 8, 9):
        w.u8(60).u8(20).u32(5).u32(6).b(False).b(True).u32(99)
    w.b(True)
    if v >= 257:
        w.b(True)
    if v >= 78:
        w.b(True).b(True)
    if v >= 302:
        w.u16(0xBEEF)
    return w


def layout(v):
    """A layout named "Plan" / "A" on two lines, with the canvas record of its version."""
    w = Writer(v)
    if v >= 300:
        w.tag(441).u32(2).s("Plan\nA")
    else:
        w.u32(2).s("Plan\nA")
    w.tag(169).size(100, 50).u32(0xFF112233)
    if v < 13:
        w.s("image.png").u8(1)
    elif v < 62:
        w.u32(0x55).u8(7)
    elif v < 303:
        w.uuid("99999999-2222-3333-4444-555555555555").s("image.png").u8(1)
    else:
        w.tag(6).u32(2).u32(11).u32(12)
    w.b(False).u32(0xFF00FF00).u32(0).u32(3)
    if v >= 300:
        w.u32(8)
    return w


def function(v):
    """A function "Dimmer" with the stored category byte 0x24."""
    return Writer(v).s("Dimmer").u8(0x24)


LAYOUT_VERSIONS = [12, 13, 61, 62, 299, 300, 302, 303, 505]
FUNCTION_VERSIONS = [5, 6, 178, 179, 184, 185, 505]
MODEL_VERSIONS = [6, 7, 54, 55, 61, 62, 63, 72, 73, 109, 110, 113, 114, 119, 120, 143, 144, 167, 168, 255, 256,
                  263, 264, 265, 266, 299, 300, 505]
CONTROLLER_CASES = [(v, k) for v in (9, 10, 55, 56, 61, 62, 65, 66, 68, 69, 76, 77, 78, 80, 81, 103, 104,
                                     111, 112, 119, 120, 124, 125, 126, 128, 129, 133, 134, 135, 137, 138,
                                     149, 150, 152, 153, 171, 172, 185, 186, 191, 192, 256, 257, 299, 300,
                                     301, 302, 365, 366, 399, 400, 482, 483, 505)
                    for k in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9)]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    for v in MODEL_VERSIONS:
        with open(os.path.join(folder, "fixture_model_v%d.wrel" % v), "wb") as f:
            f.write(fixture_model(v).file_bytes())
    for v in LAYOUT_VERSIONS:
        with open(os.path.join(folder, "layout_v%d.wrel" % v), "wb") as f:
            f.write(layout(v).file_bytes())
    for v in FUNCTION_VERSIONS:
        with open(os.path.join(folder, "function_v%d.wrel" % v), "wb") as f:
            f.write(function(v).file_bytes())
    for v, k in CONTROLLER_CASES:
        with open(os.path.join(folder, "controller_k%d_v%d.wrel" % (k, v)), "wb") as f:
            f.write(controller(v, k).file_bytes())


if __name__ == "__main__":
    main()
