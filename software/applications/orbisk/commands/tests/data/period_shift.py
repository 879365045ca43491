#!/usr/bin/env python3
"""The shifted ends of weekly open periods, over a reference week.

Each line of standard input is one period and its new start:
  openDay openTime closeDay closeTime newDay newTime
(days 0 Sunday to 6 Saturday, times HH:MM). The period ends at the first
moment at or after its opening with the close weekday and time; an end that
is not after the opening is a week later. Each output line is the new close
day and time, the length kept.
"""
import datetime
import sys

# 2000-01-02 is a Sunday: day d of the week is that date plus d days.
SUNDAY = datetime.datetime(2000, 1, 2)


def moment(day, hhmm):
    hours, minutes = (int(part) for part in hhmm.split(":"))
    return SUNDAY + datetime.timedelta(days=int(day), hours=hours, minutes=minutes)


def main():
    for line in sys.stdin:
        fields = line.split()
        if not fields:
            continue
        open_day, open_time, close_day, close_time, new_day, new_time = fields
        start = moment(open_day, open_time)
        end = moment(close_day, close_time)
        while end <= start:
            end += datetime.timedelta(days=7)
        new_end = moment(new_day, new_time) + (end - start)
        weekday = (new_end - SUNDAY).days % 7
        print(f"{weekday} {new_end:%H:%M}")


if __name__ == "__main__":
    main()
