/*
 * Plain values with defaults, passed by copy or reference and compared as a whole.
 */
#pragma once

#include <QtGlobal>

// The layout values that the schedule renderer, the day-and-date header and
// the schedule column view start from; lengths in device-independent pixels.
struct ScheduleMetrics
{
    qint32 headerTopMargin = 4;
    qint32 headerTopMarginVertical = 4;
    qint32 headerLeftMargin = 4;
    qint32 headerBottomMargin = 2;
    qint32 headerSpareMargin = 2;
    qint32 headerRightMargin = 2;
    // Font sizes are in points and go to setPointSizeF directly, without the scaling that the
    // renderer applies to lengths.
    double headerLargeFontSize = 15.0;
    double headerSmallFontSize = 9.0;
    double eventFontSize = 8.0;
    qint32 headerLineGap = 2;
    // In event blocks this gap is added to the width of the colour band.
    qint32 textGap = 2;
    qint32 iconSize = 16;
    qint32 iconMargin = 3;

    // A new field has to be added here as well, or two metrics that differ only in it compare
    // equal. Font sizes are compared exactly, without a tolerance.
    bool operator==(const ScheduleMetrics &o) const
    {
        return headerTopMargin == o.headerTopMargin && headerTopMarginVertical == o.headerTopMarginVertical &&
               headerLeftMargin == o.headerLeftMargin && headerBottomMargin == o.headerBottomMargin &&
               headerSpareMargin == o.headerSpareMargin && headerRightMargin == o.headerRightMargin &&
               headerLargeFontSize == o.headerLargeFontSize && headerSmallFontSize == o.headerSmallFontSize &&
               eventFontSize == o.eventFontSize && headerLineGap == o.headerLineGap && textGap == o.textGap &&
               iconSize == o.iconSize && iconMargin == o.iconMargin;
    }
};
