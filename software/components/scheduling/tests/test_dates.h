#pragma once

#include <QDate>

// The first day of the year most cases start from: a Monday.
inline const QDate JAN1(2024, 1, 1);
