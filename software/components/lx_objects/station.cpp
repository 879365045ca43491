/*
 * Streams the part that all stations share, picks the subclass for a model and builds the texts
 * that name stations and content targets. The model is wrapped in its own tag here, since its read
 * and write are called inside it.
 */
#include "lx_objects/station.h"

#include "lx_objects/physical_station.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QCoreApplication>

void Station::read(InStream &in)
{
    identity.readTagged(in);
    location.read(in);
    in.beginTag(StationModel::TYPE_CODE);
    model.read(in);
    in.endTag(StationModel::TYPE_CODE);
    in >> settingA >> settingB;
}

void Station::write(OutStream &out) const
{
    identity.writeTagged(out);
    location.write(out);
    out.beginTag(StationModel::TYPE_CODE, false);
    model.write(out);
    out.endTag(StationModel::TYPE_CODE);
    out << settingA << settingB;
}

std::unique_ptr<Station> Station::createFromModel(const StationModel &stationModel)
{
    if (stationModel.modelClass < 100)
        return std::make_unique<TouchStation>(stationModel);
    if (stationModel.modelClass < StationModel::NO_CLASS)
        return std::make_unique<PhysicalStation>(stationModel);
    return nullptr;
}

// An unnamed station is called by its model and number: number 7 of a model "Panel" gives "Panel
// 7", or "7: Panel 7" with the number. An unknown id gives an empty text and leaves the unnamed
// flag as the caller set it.
QString Station::getDisplayName(quint32 stationId, bool withNumber, bool *unnamed, quint32 dbId)
{
    if (stationId == 0xFFFFFFFF)
        return QString();
    const auto station = Archive::getObject<Station>(stationId, dbId);
    if (!station)
        return QString();
    const quint32 number = station->identity.number();
    QString name = station->identity.name();
    const bool isUnnamed = name.isEmpty();
    if (isUnnamed)
        name = station->model.name + QLatin1Char(' ') + QString::number(number);
    if (unnamed)
        *unnamed = isUnnamed;
    if (withNumber)
        name.prepend(QString::number(number) + QStringLiteral(": "));
    return name;
}

QString Station::contentTargetName(qint32 target)
{
    // The macro only marks the texts for translation; the lookup happens on each call, so a
    // language change takes effect.
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("Content Target name", "Primary"),
        QT_TRANSLATE_NOOP("Content Target name", "Secondary"),
        QT_TRANSLATE_NOOP("Content Target name", "Target 3"),
        QT_TRANSLATE_NOOP("Content Target name", "Target 4"),
        QT_TRANSLATE_NOOP("Content Target name", "Target 5"),
        QT_TRANSLATE_NOOP("Content Target name", "Target 6"),
        QT_TRANSLATE_NOOP("Content Target name", "Target 7"),
        QT_TRANSLATE_NOOP("Content Target name", "Target 8"),
    };
    // The cast keeps the low eight bits, so both -1 and 255 mean all targets. Values 0 to 7 select
    // a name, and 8 to 254 give "Unknown".
    const quint8 index = quint8(target);
    if (index < sizeof(names) / sizeof(names[0]))
        return QCoreApplication::translate("Content Target name", names[index]);
    if (index == 255)
        return QCoreApplication::translate("Content Target name", "All Content Targets");
    return QCoreApplication::translate("Content Target name", "Unknown");
}
