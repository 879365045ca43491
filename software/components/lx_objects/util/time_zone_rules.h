#pragma once

#include "lx_objects/location_data.h"

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

// A time zone's standard offset with its daylight-saving window. All
// date-times are naive (UTC time spec); daylight time is one hour ahead.
class TimeZoneRules
{
public:
    static constexpr qint32 INVALID_OFFSET = 0x7FFFFFFF;

    TimeZoneRules() = default;
    TimeZoneRules(qint32 utcOffset, const DaylightSavingRule &dstStart, const DaylightSavingRule &dstEnd)
        : utcOffset(utcOffset), dstStart(dstStart), dstEnd(dstEnd)
    {
    }

    bool isValid() const { return utcOffset != INVALID_OFFSET; }
    bool hasDaylightSaving() const { return dstStart.month != 0 && dstEnd.month != 0; }

    QDateTime toLocal(const QDateTime &utc) const;
    QDateTime toStandard(const QDateTime &local) const;
    static QDate ruleDate(const DaylightSavingRule &rule, qint32 year);

    qint32 utcOffset = INVALID_OFFSET; // minutes
    DaylightSavingRule dstStart;
    DaylightSavingRule dstEnd;

private:
    bool inDaylight(const QDateTime &r, int year) const;
};
