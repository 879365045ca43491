/*
 * Turns integer codes for page types, orientations and welcome zone modes into translated texts,
 * and decides which pairs of page type and space id name a page. The text functions share one
 * pattern: a range check guards a table lookup, and touchText translates the entry it finds.
 */
#include "lx_objects/interface/touch_pages.h"

#include <QCoreApplication>

namespace {

QString touchText(const char *text)
{
    return QCoreApplication::translate("Touch", text);
}

} // namespace

QString Touch::pageTemplateTypeText(int pageType)
{
    // The macro just marks the strings for the translation tools. The lookup runs on each call, so
    // a newly installed translator takes effect without rebuilding the table. The context must
    // stay "Touch", as in touchText.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("Touch", "Scene Recall"), QT_TRANSLATE_NOOP("Touch", "Intensity Master"),
        QT_TRANSLATE_NOOP("Touch", "Intensity Override"),
        QT_TRANSLATE_NOOP("Touch", "Tunable White Override"), QT_TRANSLATE_NOOP("Touch", "Colour Override")};
    return pageType >= 0 && pageType < 5 ? touchText(texts[pageType]) : QString();
}

QString Touch::orientationText(int orientation)
{
    static const char *const texts[] = {QT_TRANSLATE_NOOP("Touch", "Landscape"),
                                        QT_TRANSLATE_NOOP("Touch", "Portrait"),
                                        QT_TRANSLATE_NOOP("Touch", "Unspecified")};
    return orientation >= 0 && orientation < 3 ? touchText(texts[orientation]) : QString();
}

QString Touch::welcomeZoneModeText(int zoneMode)
{
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("Touch", "Nothing"),        QT_TRANSLATE_NOOP("Touch", "Text"),
        QT_TRANSLATE_NOOP("Touch", "Text and time"),  QT_TRANSLATE_NOOP("Touch", "Image"),
        QT_TRANSLATE_NOOP("Touch", "Scene controls"), QT_TRANSLATE_NOOP("Touch", "Tag controls")};
    return zoneMode >= 0 && zoneMode < 6 ? touchText(texts[zoneMode]) : QString();
}

QList<qint32> Touch::pageTemplateOptions(int pageType)
{
    if (pageType >= 0 && pageType <= 4)
        return {1, 2};
    return {};
}

bool Touch::isStationTemplatePage(int pageType, quint32 spaceId)
{
    // The space id separates the two kinds: (2, 7) is a station page, while (2, NO_SPACE) and
    // (200, 7) are neither.
    return spaceId != NO_SPACE && pageType >= 0 && pageType <= 4;
}

bool Touch::isProjectTemplatePage(int pageType, quint32 spaceId)
{
    return spaceId == NO_SPACE && pageType >= 200 && pageType <= 203;
}

bool Touch::isValidPage(int pageType, quint32 spaceId)
{
    return isStationTemplatePage(pageType, spaceId) || isProjectTemplatePage(pageType, spaceId);
}
