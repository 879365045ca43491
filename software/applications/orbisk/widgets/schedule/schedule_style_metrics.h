#pragma once

#include <QtGlobal>

// The style values that the application's schedule column view and its
// day-and-date header share; positions 1 and 4 are the day-name header's
// two margins, the three real values point sizes of the header's texts.
struct ScheduleStyleMetrics
{
    qint32 headerMargin = 4;
    qint32 metric2 = 4;
    qint32 metric3 = 4;
    qint32 headerSpacing = 2;
    qint32 metric5 = 2;
    qint32 metric6 = 2;
    double dayNumberPointSize = 15.0;
    double dayNamePointSize = 9.0;
    double monthPointSize = 8.0;
    qint32 metric10 = 2;
    qint32 metric11 = 2;
    qint32 metric12 = 16;
    qint32 metric13 = 3;

    bool operator==(const ScheduleStyleMetrics &o) const
    {
        return headerMargin == o.headerMargin && metric2 == o.metric2 && metric3 == o.metric3 &&
               headerSpacing == o.headerSpacing && metric5 == o.metric5 && metric6 == o.metric6 &&
               dayNumberPointSize == o.dayNumberPointSize && dayNamePointSize == o.dayNamePointSize &&
               monthPointSize == o.monthPointSize && metric10 == o.metric10 && metric11 == o.metric11 &&
               metric12 == o.metric12 && metric13 == o.metric13;
    }
};
