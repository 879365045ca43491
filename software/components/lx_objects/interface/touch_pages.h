#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Texts and rules of the touch station's page kinds.
namespace Touch {

// The touch station's display orientation, one byte.
enum Orientation : quint8
{
    Landscape = 0,
    Portrait = 1,
    Unspecified = 2
};

constexpr quint32 NO_SPACE = 0xFFFFFFFF;

// Translated texts; empty for values without one.
QString pageTemplateTypeText(int pageType);
QString orientationText(int orientation);
QString welcomeZoneModeText(int zoneMode);
// The option bits a page type offers.
QList<qint32> pageTemplateOptions(int pageType);

// A station template is shown per space, a project template once per station.
bool isStationTemplatePage(int pageType, quint32 spaceId);
bool isProjectTemplatePage(int pageType, quint32 spaceId);
// Either of the two; every other pair stands for no page.
bool isValidPage(int pageType, quint32 spaceId);

} // namespace Touch
