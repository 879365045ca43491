#!/usr/bin/env python3
"""Controller log streams and the text they render to, computed here from
the record layout: BEL, two bytes, the UTC offset in minutes plus 1440 as
three hex digits, the seconds since 1970 as nine hex digits, the message.

  controller_log_cases.py            JSON cases on standard output
  controller_log_cases.py --seeds D  the fuzz target's seeds into folder D
"""
import datetime
import json
import os
import sys


def record(offset_minutes, seconds, message, head=b"\x07ab"):
    return head + b"%03X" % (offset_minutes + 1440) + b"%09x" % seconds + message


def shown(offset_minutes, seconds, message):
    zone = datetime.timezone(datetime.timedelta(minutes=offset_minutes))
    when = datetime.datetime.fromtimestamp(seconds, zone)
    if offset_minutes == 0:
        name = "UTC"
    else:
        sign = "+" if offset_minutes > 0 else "-"
        hours, minutes = divmod(abs(offset_minutes), 60)
        name = "UTC%s%02d:%02d" % (sign, hours, minutes)
    # The C locale: short date "d MMM yyyy", long time "HH:mm:ss t".
    date = "%d %s %d" % (when.day, when.strftime("%b"), when.year)
    return "%s %s %s %s" % (date, when.strftime("%H:%M:%S"), name,
                            message.decode("utf-8", errors="replace"))


def cases():
    a = (0, 1700000000, b"Booted\n")
    b = (60, 1700000100, b"Scene 3 recalled\n")
    c = (-330, 1700000200, b"Caf\xc3\xa9 schedule\n")
    whole = record(*a) + record(*b) + record(*c)
    newest_first = shown(*c) + shown(*b) + shown(*a)
    split = record(*a)[:9]
    yield "one chunk", [whole], newest_first
    yield "a record split across chunks", [whole[:9], whole[9:30], whole[30:]], newest_first
    yield "byte by byte", [whole[i:i + 1] for i in range(len(whole))], newest_first
    yield "shorter than its head", [b"\x07ab5A00000", record(*b)], shown(*b)
    yield "non-hex offset", [b"\x07ab5ZZ0000000a1Bad\n" + record(*a)], shown(*a)
    yield "non-hex time", [record(*a) + b"\x07ab5A0xyz000000Bad\n"], shown(*a)
    yield "bytes before the first record", [b"noise" + record(*a)], shown(*a)
    invalid = (0, 1700000300, b"bad \xff byte\n")
    yield "invalid UTF-8", [record(*invalid)], shown(*invalid)
    yield "empty", [b""], ""
    yield "no record at all", [split[1:]], ""


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--seeds":
        os.makedirs(sys.argv[2], exist_ok=True)
        for index, (name, chunks, _) in enumerate(cases()):
            with open(os.path.join(sys.argv[2], "case_%02d" % index), "wb") as seed:
                seed.write(bytes([max(1, min(255, len(chunks[0]))) - 1]) + b"".join(chunks))
        return
    json.dump([{"name": name, "chunks": [chunk.hex() for chunk in chunks], "expected": expected}
               for name, chunks, expected in cases()], sys.stdout)


if __name__ == "__main__":
    main()
