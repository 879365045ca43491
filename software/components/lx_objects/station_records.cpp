/*
 * Streams the fields of station models, page identifiers and the welcome page, and maps model ids
 * to device kinds. Each write puts out the fields in the order the matching read takes them, so
 * the two must change together. Only the welcome page opens tags here, one around each zone; the
 * other methods handle bare fields and leave any enclosing tag to the caller.
 */
#include "lx_objects/station_records.h"

#include "lx_objects/interface/touch_pages.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {
// Stations stored before the model kept its screen size.
const QSize LEGACY_SCREEN_SIZE(800, 480);
} // namespace

void StationModel::read(InStream &in)
{
    in >> name >> modelId >> modelClass;
    // A stream of version 387 has no size at this point, so reading one would swallow the bytes
    // that follow. Writing always includes the size.
    if (in.version() >= 388)
        in >> screenSize;
    else
        screenSize = LEGACY_SCREEN_SIZE;
}

void StationModel::write(OutStream &out) const
{
    out << name << modelId << modelClass << screenSize;
}

const QVector<StationModel> &builtInStationModels()
{
    static const QVector<StationModel> models{
        {QStringLiteral("Touch 5"), QUuid(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194")), 0, QSize(800, 480)},
    };
    return models;
}

// The three known ids give 111, 112 and 113, the kinds that stationVersionMatches holds to the
// application's own version. A null id gives 255 just as an unknown one does.
quint8 stationKindForModelUuid(const QUuid &modelId)
{
    static const QUuid firstModel(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));
    static const QUuid secondModel(QStringLiteral("800A3FA3-8032-4A85-BB1B-BEC259606A2F"));
    static const QUuid thirdModel(QStringLiteral("F841592A-8796-40E8-9B11-23E4B75294DA"));
    if (modelId.isNull())
        return 255;
    if (modelId == firstModel)
        return 111;
    if (modelId == secondModel)
        return 112;
    if (modelId == thirdModel)
        return 113;
    return 255;
}

void PageIdentifier::set(quint8 type, quint32 space)
{
    // A rejected pair resets both fields, so the previous page does not survive and isNoPage()
    // holds afterwards.
    if (Touch::isValidPage(type, space)) {
        pageType = type;
        spaceId = space;
    } else {
        *this = PageIdentifier();
    }
}

bool PageIdentifier::isStationTemplatePage() const
{
    return Touch::isStationTemplatePage(pageType, spaceId);
}

bool PageIdentifier::isProjectTemplatePage() const
{
    return Touch::isProjectTemplatePage(pageType, spaceId);
}

void PageIdentifier::read(InStream &in)
{
    in >> pageType >> spaceId;
}

void PageIdentifier::write(OutStream &out) const
{
    // The type goes first although spaceId is declared first. Reading takes the pair as it comes,
    // without the check that set() makes.
    out << pageType << spaceId;
}

void WelcomePageZoneSettings::read(InStream &in)
{
    in >> mode >> data;
}

void WelcomePageZoneSettings::write(OutStream &out) const
{
    out << mode << data;
}

void WelcomePageSettings::read(InStream &in)
{
    // Both zones carry the same tag code, so only their order tells them apart: zoneA must come
    // first here and in write().
    for (WelcomePageZoneSettings *zone : {&zoneA, &zoneB}) {
        in.beginTag(WelcomePageZoneSettings::TYPE_CODE);
        zone->read(in);
        in.endTag(WelcomePageZoneSettings::TYPE_CODE);
    }
}

void WelcomePageSettings::write(OutStream &out) const
{
    for (const WelcomePageZoneSettings *zone : {&zoneA, &zoneB}) {
        out.beginTag(WelcomePageZoneSettings::TYPE_CODE, false);
        zone->write(out);
        out.endTag(WelcomePageZoneSettings::TYPE_CODE);
    }
}
