/*
 * Gives display names for small enumerations and maps colour names to channel indexes. Shapes and
 * space types are translated on each call, while the skew names come from the prebuilt tables.
 */
#include "lx_objects/enum_names.h"

#include "lx_objects/enum_name_tables.h"

#include <QCoreApplication>

namespace {

// The count must match the array, and the context must equal the one in its QT_TRANSLATE_NOOP
// entries, or the translation is not found.
QString lookup(const char *context, const char *const *names, int count, qint32 value)
{
    if (value >= 0 && value < count)
        return QCoreApplication::translate(context, names[value]);
    return QCoreApplication::translate(context, "Unknown");
}

} // namespace

QString EnumNames::elementShapeName(qint32 shape)
{
    static const char *const names[] = {QT_TRANSLATE_NOOP("Element shape name", "Square"),
                                        QT_TRANSLATE_NOOP("Element shape name", "Round")};
    return lookup("Element shape name", names, 2, shape);
}

QString EnumNames::spaceTypeName(qint32 type)
{
    static const char *const names[] = {QT_TRANSLATE_NOOP("SpaceType name", "Dependent"),
                                        QT_TRANSLATE_NOOP("SpaceType name", "Independent"),
                                        QT_TRANSLATE_NOOP("SpaceType name", "Independent Except Off")};
    return lookup("SpaceType name", names, 3, type);
}

QString EnumNames::skewDirectionName(qint32 direction)
{
    return EnumNameTables::name(EnumNameTables::SkewDirection, direction);
}

QString EnumNames::skewTypeName(qint32 type)
{
    return EnumNameTables::name(EnumNameTables::SkewType, type);
}

// Case is ignored but spaces are not: "Green" gives 1, " red" gives 5, the value for no match.
int EnumNames::colourChannelIndex(const QString &name)
{
    static const char *const names[] = {"red", "green", "blue", "amber", "white"};
    for (int i = 0; i < 5; ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 5;
}
