#pragma once

#include <QString>
#include <QtGlobal>

// Translated names of the small enumerations the editors show.
namespace EnumNames {
QString elementShapeName(qint32 shape);
QString spaceTypeName(qint32 type);
QString skewDirectionName(qint32 direction);
QString skewTypeName(qint32 type);
// 0 to 4 for red, green, blue, amber and white in any case; 5 otherwise.
int colourChannelIndex(const QString &name);
} // namespace EnumNames
