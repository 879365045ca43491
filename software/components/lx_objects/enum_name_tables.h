#pragma once

#include <QMap>
#include <QPalette>
#include <QString>
#include <QtGlobal>

// Display names of the model's enumerations, one per value in value order, the
// last entry ("Unknown") answering every value outside the named range. Built
// once at start-up, before any translator is installed.
namespace EnumNameTables {

enum Table {
    XFadePath,
    DviResolution,
    EffectShape,
    Kind,
    OffsetStyle,
    SkewType2D,
    SkewDirection,
    SkewType,
};

// The disambiguation each table is translated with.
const char *tableLabel(Table table);
// Number of entries, "Unknown" included.
int tableSize(Table table);
// Entry value of the table; values out of range (negative ones too) give the last entry.
const QString &name(Table table, qint64 value);

} // namespace EnumNameTables

// Untranslated names of the timecode rates: Film24, EBU25, NTSC30, SMPTE30, Unknown.
extern const QString TimecodeRateNames[5];
QString timecodeRateName(quint32 rate);

// Theme palette colour names to roles, compared case-sensitively.
extern const QMap<QString, QPalette::ColorRole> PaletteRoleNames;
// Sets the brush of the named role in the group; an unknown name changes nothing
// and answers false.
bool applyPaletteRole(QPalette &palette, QPalette::ColorGroup group, const QString &roleName, const QColor &colour);
