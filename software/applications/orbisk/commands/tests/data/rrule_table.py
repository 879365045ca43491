#!/usr/bin/env python3
"""Writes the occurrence dates of recurrence rules into a table file.

Each line of standard input is one rule:
  name|FREQ|dtstart|interval|weekdays|setpos|monthday|count|until
(FREQ one of DAILY WEEKLY MONTHLY YEARLY, dates as YYYY-MM-DD, weekdays as
MO,TU,..., empty fields unset). Each line of the table is the name, a colon
and the dates separated by spaces.
"""
import datetime
import sys

from dateutil import rrule

FREQS = {"DAILY": rrule.DAILY, "WEEKLY": rrule.WEEKLY, "MONTHLY": rrule.MONTHLY, "YEARLY": rrule.YEARLY}
DAYS = {"MO": rrule.MO, "TU": rrule.TU, "WE": rrule.WE, "TH": rrule.TH, "FR": rrule.FR, "SA": rrule.SA,
        "SU": rrule.SU}


def day(text):
    return datetime.datetime.strptime(text, "%Y-%m-%d")


def main(out_path):
    lines = []
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        name, freq, start, interval, weekdays, setpos, monthday, count, until = line.split("|")
        args = {"dtstart": day(start), "interval": int(interval or 1)}
        if weekdays:
            args["byweekday"] = [DAYS[d] for d in weekdays.split(",")]
        if setpos:
            args["bysetpos"] = int(setpos)
        if monthday:
            args["bymonthday"] = [int(d) for d in monthday.split(",")]
        if count:
            args["count"] = int(count)
        if until:
            args["until"] = day(until)
        dates = [d.strftime("%Y-%m-%d") for d in rrule.rrule(FREQS[freq], **args)]
        lines.append(name + ": " + " ".join(dates))
    with open(out_path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
