#!/usr/bin/env python3
"""Writes single look elements (tag 171) as older stream versions stored them,
with the five packed words a correct reader makes of each, worked out here
from the bit layout and the conversion rules alone.

Each line of expectations.txt: file name, a tab, "words=" and the five words
as eight-digit hexadecimal numbers.

    python3 write_lkel_streams.py <output folder>
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_old_streams import Writer  # noqa: E402

# (word, shift, width) of each field.
LAYOUT = {
    "fixel": (0, 0, 16), "source": (0, 16, 12), "flags": (0, 28, 4),
    "channel": (1, 0, 8), "type": (1, 8, 4), "nibble": (1, 12, 4), "value": (1, 16, 16),
    "low": (2, 0, 5), "small": (2, 5, 3), "five": (2, 8, 5), "exponent": (2, 13, 3),
    "param_low": (2, 16, 4), "scaled": (2, 20, 12),
    "param": (3, 0, 8), "secondary": (3, 8, 12), "primary": (3, 20, 12),
    "word3_low": (3, 0, 16), "word3_high": (3, 16, 16),
    "byte12": (3, 0, 8), "byte13": (3, 8, 8), "byte14": (3, 16, 8), "byte15": (3, 24, 8),
    "first": (4, 0, 16), "second": (4, 16, 16),
}


def pack(fields):
    words = [0] * 5
    for name, value in fields.items():
        word, shift, width = LAYOUT[name]
        mask = (1 << width) - 1
        words[word] = (words[word] & ~(mask << shift)) | ((value & mask) << shift)
    return "words=" + ",".join("%08x" % w for w in words)


def element(v, t, value=0x1234, param=0xC7, small=5, exponent=3, nibble=0xB, param_low=0x9, second=0x2345):
    """Writes one element and answers the fields as stored before conversion."""
    w = Writer(v)
    w.tag(171).u16(0xFFFF).u8(0x42).u16(0xF123).u8(t).u16(value).u8(0x1D).u8(0x3E).u8(0x37)
    f = {"fixel": 0xFFFF, "channel": 0x42, "source": 0xF123, "type": t, "value": value, "flags": 0x1D,
         "low": 0x3E, "five": 0x37}
    if t in (4, 9, 10):
        w.u16(0x1ABC).u16(0xBEEF).u16(0xCAFE)
        f.update(scaled=0x1ABC, word3_low=0xBEEF, word3_high=0xCAFE)
    elif t == 6:
        w.u16(0x0ABC).u8(1).u8(2).u8(3).u8(4)
        f.update(scaled=0x0ABC, byte12=1, byte13=2, byte14=3, byte15=4)
    else:
        w.u8(param).u16(0x0123).u16(0x0456).u16(0x0789)
        f.update(param=param, scaled=0x0123, secondary=0x0456, primary=0x0789)
    w.u8(exponent).u8(small).u8(nibble)
    f.update(exponent=exponent, small=small, nibble=nibble)
    if v > 56 and v != 62:
        w.u8(param_low)
        f["param_low"] = param_low
    w.u16(0x1111).u16(second)
    f.update(first=0x1111, second=second)
    return w, f


def converted(v, f):
    t = f["type"]
    f = dict(f)
    if (v <= 56 or v == 62) and t == 6:
        old = f["value"]
        f["nibble"] = old & 0xF
        # small (3 bits) and five (5 bits) are bits 5-12 of word 2: bits 4-11 of the old value.
        middle = (old >> 4) & 0xFF
        f["small"] = middle & 0x7
        f["five"] = middle >> 3
        f["param_low"] = old >> 12
        f["value"] = 255
    if t == 11 and (v < 146 or v == 150):
        stored_param, stored_second = f["param"], f["second"]
        f["second"] = stored_param
        f["param"] = min(stored_second, 255)
    if t in (9, 10) and (v < 389 or 400 <= v <= 403):
        p = ((((f["exponent"] & 1) << 3 | f["small"]) << 4) | f.get("param_low", 0)) & 0xFF
        nibble_read = f["nibble"]
        f["param_low"] = p & 0xF
        f["nibble"] = p >> 4
        f["small"] = nibble_read & 7
        f["exponent"] = 0
    return f


def cases():
    for v in (55, 56, 57, 61, 62, 63, 505):
        yield "lkel_t6_v%d" % v, v, 6, {}
    for v in (56, 145, 146, 149, 150, 151, 505):
        yield "lkel_t11_v%d" % v, v, 11, {}
        yield "lkel_t11_short_v%d" % v, v, 11, {"second": 0x00F0}
    for t in (9, 10):
        for v in (56, 62, 388, 389, 399, 400, 403, 404, 505):
            yield "lkel_t%d_v%d" % (t, v), v, t, {}
    for t in (0, 2, 4, 5):
        yield "lkel_t%d_v505" % t, 505, t, {}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    lines = []
    for name, v, t, extra in cases():
        w, fields = element(v, t, **extra)
        with open(os.path.join(folder, name + ".wrel"), "wb") as out:
            out.write(w.file_bytes())
        lines.append("%s.wrel\t%s" % (name, pack(converted(v, fields))))
    with open(os.path.join(folder, "expectations.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
