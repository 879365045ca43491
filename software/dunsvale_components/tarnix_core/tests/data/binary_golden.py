#!/usr/bin/env python3
"""Writes the reference binary stream file that binary_stream_test.cpp
compares byte for byte with what BinaryOutStream produces for the same calls.
Built from the format description alone: big-endian, no library in common."""
import datetime
import struct
import sys
import uuid

JULIAN_OFFSET = 1721425  # Julian day of 0001-01-01 minus its ordinal


def be(fmt, *values):
    return struct.pack(">" + fmt, *values)


def qstring(text):
    if text is None:
        return be("I", 0xFFFFFFFF)
    data = text.encode("utf-16-be")
    return be("I", len(data)) + data


def qbytes(data):
    if data is None:
        return be("I", 0xFFFFFFFF)
    return be("I", len(data)) + data


def qdate(day):
    if day is None:
        return be("q", -(2 ** 63))
    return be("q", day.toordinal() + JULIAN_OFFSET)


def qtime(t):
    if t is None:
        return be("I", 0xFFFFFFFF)
    return be("I", ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.microsecond // 1000)


def body():
    out = b""
    out += be("b", -5) + be("B", 200)
    out += be("h", -2) + be("H", 0xBEEF)
    out += be("i", -100000) + be("I", 0xDEADBEEF)
    out += be("q", -(2 ** 40)) + be("Q", 0xFEDCBA9876543210)
    out += be("q", 1234567890123)  # the extra 64-bit overload
    out += be("?", True) + be("?", False)
    out += be("d", 1.5)  # a float travels as a double
    out += be("d", -0.1)
    out += qstring("Grüße ☃") + qstring(None) + qstring("")
    out += qbytes(b"\x00\x01\xff") + qbytes(None)
    out += be("i", 2) + qstring("one") + qstring("two")
    out += uuid.UUID("12345678-9abc-def0-1122-334455667788").bytes
    out += qdate(datetime.date(2024, 2, 29)) + qdate(None)
    out += qtime(datetime.time(13, 45, 30, 250000)) + qtime(None)
    # date-time in UTC, then one with a fixed offset of +02:00
    out += qdate(datetime.date(2021, 6, 1)) + qtime(datetime.time(8, 30)) + be("b", 1)
    out += qdate(datetime.date(2021, 6, 1)) + qtime(datetime.time(10, 30)) + be("b", 2) + be("i", 7200)
    out += be("ii", 3, -4)  # QPoint
    out += be("dd", 0.5, -2.25)  # QPointF
    out += be("ii", 640, 480)  # QSize
    out += be("dd", 1.25, 2.5)  # QSizeF
    out += be("iiii", 10, 20, 10 + 30 - 1, 20 + 40 - 1)  # QRect as left, top, right, bottom
    out += be("dddd", 1.0, 2.0, 3.5, 4.5)  # QRectF
    out += be("I", 2) + be("b", 0) + be("i", 77)  # QVariant holding int 77
    out += be("h", 35) + bytes([1, 2, 3, 4, 5, 6, 21])  # Tarnix::DateTime
    out += be("h", 24) + be("I", 33) + bytes([0x81, 0, 0, 0x80, 0x01])  # bitvector bits 0, 7, 31, 32
    out += be("h", 52)  # beginTag 52; endTag writes nothing
    out += b"RAW!"
    return out


def main():
    stream_data = b"\x01\x02stream"
    header = be("q", 0x5C5CFF335C5C33FF) + be("H", 505) + qbytes(stream_data)
    with open(sys.argv[1], "wb") as f:
        f.write(header + body())


if __name__ == "__main__":
    main()
