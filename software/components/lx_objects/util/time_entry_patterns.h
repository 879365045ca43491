#pragma once

#include <QDate>
#include <QRegExp>
#include <QRegularExpression>
#include <QString>
#include <QTime>

// Expressions of the natural time entry fields. QRegExp keeps the state of its
// last match, so code off the GUI thread matches on a copy.
// Colon form: groups 1 and 2 optional leading numbers (hours and minutes, or
// minutes alone), 3 seconds, 4 up to two digits of hundredths.
extern const QRegExp ClockDurationPattern;
// Unit form: groups 1 and 2 decimal hours and minutes, 3 and 4 seconds and
// fraction, 5 the optional "s".
extern const QRegExp UnitDurationPattern;
// Time of day with am/pm: groups 1 to 3 hours, minutes, seconds, 4 fraction, 5 am/pm.
extern const QRegularExpression TwelveHourTimePattern;
// What the validator of every time entry field accepts.
extern const QRegExp DurationInputPattern;
extern const QRegExp TimeInputPattern;

extern const QString DefaultDateFormat;
// 0: twelve-hour clock, 1: 24-hour clock.
extern const QString TimeFormats[2];
extern const QString LongDateFormat;

extern const QTime DefaultEventStartTime;
extern const QTime DefaultEventEndTime;
extern const QTime MidnightTime;
extern const QDate ReferenceDate;
extern const QDate Year2000Date;

extern const QString InvalidSceneName;
extern const QString InvalidSpaceName;
