#!/usr/bin/env python3
"""Writes citylist.txt from the system's time zone database.

One city per zone of zone.tab: the zone's own city, its country, its
coordinates, its standard offset and the daylight-saving rule of dstrules.txt
whose 2026 transitions are the zone's; then the cities of more_cities.tab, each
with the offset and rule of the zone it names. Zones that observe daylight
saving under no rule of that file are left out rather than listed without one,
and so are their cities; a city already listed for its country is listed once.

Several rules can share their dates (US and Haiti): the rule named after the
country wins, else the last one.

Usage: make_citylist.py [zoneinfo folder] > citylist.txt
"""
import datetime
import sys
import zoneinfo
from pathlib import Path

YEAR = 2026
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]  # Python's weekday order
UTC = datetime.timezone.utc


def coordinate(text):
    sign = -1 if text[0] == "-" else 1
    digits = text[1:]
    width = 2 if len(digits) in (4, 6) else 3
    deg = int(digits[:width])
    minutes = int(digits[width:width + 2])
    seconds = int(digits[width + 2:] or 0)
    return sign * (deg + minutes / 60 + seconds / 3600)


def transition_utc(month, day, time, std_minutes, dst_before):
    month = MONTHS.index(month) + 1
    if day.startswith("last"):
        weekday = DAYS.index(day[4:])
        date = datetime.date(YEAR + (month == 12), month % 12 + 1, 1) - datetime.timedelta(days=1)
        while date.weekday() != weekday:
            date -= datetime.timedelta(days=1)
    else:
        weekday = DAYS.index(day[:3])
        date = datetime.date(YEAR, month, int(day[5:]))
        while date.weekday() != weekday:
            date += datetime.timedelta(days=1)
    reference = 0
    if time[-1] in "us":
        reference = 1 if time[-1] == "s" else 2
        time = time[:-1]
    hours, minutes = time.split(":")
    local = datetime.datetime(date.year, date.month, date.day, tzinfo=UTC) + datetime.timedelta(
        hours=int(hours), minutes=int(minutes))
    if reference == 2:
        return local
    shift = std_minutes + (60 if reference == 0 and dst_before else 0)
    return local - datetime.timedelta(minutes=shift)


def zone_transitions(zone):
    """The instants of 2026 at which the zone's offset rises, and falls."""
    rises, falls = [], []
    t = datetime.datetime(YEAR, 1, 1, tzinfo=UTC)
    end = datetime.datetime(YEAR + 1, 1, 1, tzinfo=UTC)
    step = datetime.timedelta(minutes=15)
    previous = t.astimezone(zone).utcoffset()
    while t < end:
        t += step
        offset = t.astimezone(zone).utcoffset()
        if offset != previous:
            (rises if offset > previous else falls).append(t)
            previous = offset
    return rises, falls


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/zoneinfo")
    here = Path(__file__).resolve().parent
    rules = []
    for line in (here / "dstrules.txt").read_text().splitlines():
        if line.strip():
            rules.append(line.split("\t"))
    countries = {}
    for line in (root / "iso3166.tab").read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            code, name = line.split("\t")[:2]
            countries[code] = name
    places = []
    for line in (root / "zone.tab").read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        code, coords, name = line.split("\t")[:3]
        split = max(coords.rfind("+"), coords.rfind("-"))
        city = name.rsplit("/", 1)[-1].replace("_", " ")
        places.append((city, code, coordinate(coords[:split]), coordinate(coords[split:]), name))
    for line in (here / "more_cities.tab").read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        city, code, latitude, longitude, name = line.split("\t")
        places.append((city, code, float(latitude), float(longitude), name))
    cities = []
    listed = set()
    for city, code, latitude, longitude, name in places:
        if (city, code) in listed:
            continue
        zone = zoneinfo.ZoneInfo(name)
        january = datetime.datetime(YEAR, 1, 15, tzinfo=UTC).astimezone(zone).utcoffset()
        july = datetime.datetime(YEAR, 7, 15, tzinfo=UTC).astimezone(zone).utcoffset()
        std = int(min(january, july).total_seconds() // 60)
        rule_name = ""
        if january != july:
            rises, falls = zone_transitions(zone)
            matches = []
            for rule in rules:
                start = transition_utc(rule[1], rule[2], rule[3], std, False)
                finish = transition_utc(rule[4], rule[5], rule[6], std, True)
                if rises == [start] and falls == [finish]:
                    matches.append(rule[0])
            # Several rules share their dates; a country's own rule wins, else
            # the most widely used, which the file lists last.
            country = countries.get(code, code)
            if matches:
                rule_name = country if country in matches else matches[-1]
            if not rule_name:
                continue
        listed.add((city, code))
        hours = ("%g" % (std / 60))
        cities.append((city, countries.get(code, code), latitude, longitude, hours, rule_name))
    cities.sort(key=lambda c: (c[0].casefold(), c[1].casefold()))
    print("%d cities" % len(cities), file=sys.stderr)
    out = sys.stdout.buffer
    for city, country, latitude, longitude, hours, rule_name in cities:
        out.write(("%s\t%s\t%.5f\t%.5f\t%s\t%s\r\n" % (city, country, latitude, longitude, hours, rule_name))
                  .encode("utf-8"))


if __name__ == "__main__":
    main()
