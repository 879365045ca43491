#include "lx_gui/operations/capacity_warning.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/util/debug.h"

#include <QObject>

#include <climits>

#include <utility>

namespace {

WarningSink &capacityInstalledSink()
{
    static WarningSink sink;
    return sink;
}

} // namespace

void setWarningSink(WarningSink sink)
{
    capacityInstalledSink() = std::move(sink);
}

void showWarning(const CapacityWarningText &warning)
{
    const WarningSink &sink = capacityInstalledSink();
    if (sink) {
        sink(warning);
        return;
    }
    Tarnix::debugPrintf("%s %s\n", qUtf8Printable(warning.text), qUtf8Printable(warning.informativeText));
}

qint64 remainingCapacity(Archive::ArrayId arrayId)
{
    const qint64 limit = Archive::arrayCapacity(arrayId, 0);
    const qint64 count = Archive::arrayObjectCount(arrayId, 0);
    return limit > count ? limit - count : 0;
}

bool confirmCapacity(Archive::ArrayId arrayId, quint64 n)
{
    const qint64 remaining = remainingCapacity(arrayId);
    if (quint64(remaining) >= n)
        return true;
    showCapacityWarning(arrayId, remaining, n);
    return false;
}

CapacityWarningText capacityWarningText(Archive::ArrayId kind, qint64 remaining, quint64 requested)
{
    const int count = int(qMin<quint64>(requested, quint64(INT_MAX)));
    const int left = int(qBound<qint64>(0, remaining, INT_MAX));
    QString phrase;
    QString word;
    switch (kind) {
    case 3:
        phrase = QObject::tr("the fixture element(s)", nullptr, count);
        word = QObject::tr("fixture element(s)", nullptr, left);
        break;
    case 4:
        phrase = QObject::tr("the fixture instance(s)", nullptr, count);
        word = QObject::tr("fixture instance(s)", nullptr, left);
        break;
    default:
        phrase = QObject::tr("the fixture(s)", nullptr, count);
        word = QObject::tr("fixture(s)", nullptr, left);
        break;
    }
    CapacityWarningText warning;
    warning.text = QObject::tr("There is insufficient capacity to create %1.").arg(phrase);
    if (left != 0)
        warning.informativeText =
            QObject::tr("You can only create %1 more %2 in this project.").arg(left).arg(word);
    else
        warning.informativeText = QObject::tr("You cannot create any more %1 in this project.").arg(word);
    return warning;
}

void showCapacityWarning(Archive::ArrayId kind, qint64 remaining, quint64 requested)
{
    showWarning(capacityWarningText(kind, remaining, requested));
}
