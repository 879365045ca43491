#pragma once

#include <QMetaType>

namespace Tarnix {

// 0 January to 11 December; the calendar classes store NoMonth for none.
enum Month : int {
    January = 0,
    February,
    March,
    April,
    May,
    June,
    July,
    August,
    September,
    October,
    November,
    December,
    NoMonth = 12,
};

// Registers Month with Qt's meta types under "Tarnix::Month" on first use and
// answers its type id.
int monthMetaType();

} // namespace Tarnix

Q_DECLARE_METATYPE(Tarnix::Month)
