#include "lx_objects/enum_names.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString lookup(const char *context, const char *const *names, int count, qint32 value)
{
    if (value >= 0 && value < count)
        return QCoreApplication::translate(context, names[value]);
    return QCoreApplication::translate(context, "Unknown");
}

// Built on first use, after the translators are installed; the last entry
// answers every value out of range.
QStringList translatedTable(const char *context, const char *const *names, int count)
{
    QStringList table;
    for (int i = 0; i < count; ++i)
        table.append(QCoreApplication::translate(context, names[i]));
    table.append(QCoreApplication::translate(context, "Unknown"));
    return table;
}

QString fromTable(const QStringList &table, qint32 value)
{
    return value >= 0 && value < table.size() - 1 ? table[value] : table.last();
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
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("Skew Direction", "Forwards"), QT_TRANSLATE_NOOP("Skew Direction", "Backwards"),
        QT_TRANSLATE_NOOP("Skew Direction", "In"),       QT_TRANSLATE_NOOP("Skew Direction", "Out"),
        QT_TRANSLATE_NOOP("Skew Direction", "Shuffled"),
    };
    static const QStringList table = translatedTable("Skew Direction", names, 5);
    return fromTable(table, direction);
}

QString EnumNames::skewTypeName(qint32 type)
{
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("Skew Type", "None"),      QT_TRANSLATE_NOOP("Skew Type", "Snaps"),
        QT_TRANSLATE_NOOP("Skew Type", "Individually"), QT_TRANSLATE_NOOP("Skew Type", "Wave"),
        QT_TRANSLATE_NOOP("Skew Type", "Spread"),    QT_TRANSLATE_NOOP("Skew Type", "Staggered"),
        QT_TRANSLATE_NOOP("Skew Type", "Multispeed"),
    };
    static const QStringList table = translatedTable("Skew Type", names, 7);
    return fromTable(table, type);
}

int EnumNames::colourChannelIndex(const QString &name)
{
    static const char *const names[] = {"red", "green", "blue", "amber", "white"};
    for (int i = 0; i < 5; ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 5;
}
