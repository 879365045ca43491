#pragma once

#include <QtGlobal>

// The calendar page's views; stored as the schedule view state's view setting.
enum class CalendarViewMode : quint8
{
    Day = 0,
    Week = 1,
    Month = 2,
};
