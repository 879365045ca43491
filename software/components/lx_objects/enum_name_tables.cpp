/*
 * Holds fixed name tables and the lookups over them. The enumeration texts are run through tr once
 * during static initialisation into TABLES, and the accessors then read from that copy, with
 * out-of-range tables and values redirected to an existing entry. Timecode rates and palette roles
 * have separate, untranslated tables.
 */
#include "lx_objects/enum_name_tables.h"

#include <QObject>

#include <vector>

namespace {

// The label is both what tableLabel returns and the disambiguation passed to tr, so changing it
// also changes which translations match.
struct TableText {
    const char *label;
    std::vector<const char *> names;
};

// The order of each list is the enumeration's value order.
const TableText TABLE_TEXTS[] = {
    {"XFade Path",
     {"Default", "Linear", "Start", "End", "Braked", "Accelerated", "Damped", "Overshoot", "Col At Start",
      "Col At End", "Int At Start", "Int At End", "Colour First", "Intensity First", "Unknown"}},
    {"DVI Resolution String", {"Auto", "1920x1080", "1600x1200", "1280x1024", "1440x900", "1024x768", "Unknown"}},
    {"Effect shape name", {"None", "Sine", "Cosine", "Square", "Triangle", "Ramp Up", "Ramp Down", "Unknown"}},
    {"Kind",
     {"Intensity", "Position", "Colour", "Beam Image", "Beam Shape", "Media", "Control", "Calculated", "DALI",
      "Unknown"}},
    {"Offset Style", {"None", "Spread", "Chaser", "Once", "Chaser-Once", "Unknown"}},
    {"2D Skew Type",
     {"None", "Wipe", "Iris Open", "Iris Close", "Radial Wipe (CW)", "Curtain Open", "Curtain Close",
      "Radial Wipe (CCW)", "Unknown"}},
    {"Skew Direction", {"Forwards", "Backwards", "In", "Out", "Shuffled", "Unknown"}},
    {"Skew Type", {"None", "Snaps", "Individually", "Wave", "Spread", "Staggered", "Multispeed", "Unknown"}},
};
// Rows are found by position, so a new row must stand at the same place as its entry in the Table
// enumeration.
constexpr int TABLE_COUNT = int(sizeof(TABLE_TEXTS) / sizeof(TABLE_TEXTS[0]));

std::vector<std::vector<QString>> buildTables()
{
    std::vector<std::vector<QString>> tables;
    for (const TableText &t : TABLE_TEXTS) {
        std::vector<QString> names;
        for (const char *n : t.names)
            names.push_back(QObject::tr(n, t.label));
        tables.push_back(std::move(names));
    }
    return tables;
}

// Must stay below TABLE_TEXTS: both are initialised at run time, in order of definition. Static
// initialisers in other source files cannot rely on it being filled yet.
const std::vector<std::vector<QString>> TABLES = buildTables();

// An invalid table falls back to row 0, which keeps the accessors within bounds.
int tableIndex(EnumNameTables::Table table)
{
    const int i = int(table);
    return i >= 0 && i < TABLE_COUNT ? i : 0;
}

} // namespace

const char *EnumNameTables::tableLabel(Table table)
{
    return TABLE_TEXTS[tableIndex(table)].label;
}

int EnumNameTables::tableSize(Table table)
{
    return int(TABLES[tableIndex(table)].size());
}

const QString &EnumNameTables::name(Table table, qint64 value)
{
    const std::vector<QString> &names = TABLES[tableIndex(table)];
    // For SkewDirection, 2 gives "In" while -1 and 9 give "Unknown". back() needs a non-empty
    // list, so each table must keep at least its last entry.
    return value >= 0 && value < qint64(names.size()) ? names[size_t(value)] : names.back();
}

// The header's extern declaration gives this const array external linkage; without it the array
// would be private to this source file.
const QString TimecodeRateNames[5] = {QStringLiteral("Film24"), QStringLiteral("EBU25"), QStringLiteral("NTSC30"),
                                      QStringLiteral("SMPTE30"), QStringLiteral("Unknown")};

QString timecodeRateName(quint32 rate)
{
    // The parameter is unsigned, so a negative rate converted by the caller becomes large and also
    // lands on entry 4.
    return TimecodeRateNames[rate < 4 ? rate : 4];
}

const QMap<QString, QPalette::ColorRole> PaletteRoleNames = {
    {QStringLiteral("Window"), QPalette::Window},
    {QStringLiteral("WindowText"), QPalette::WindowText},
    {QStringLiteral("Base"), QPalette::Base},
    {QStringLiteral("AlternateBase"), QPalette::AlternateBase},
    {QStringLiteral("ToolTipBase"), QPalette::ToolTipBase},
    {QStringLiteral("ToolTipText"), QPalette::ToolTipText},
    {QStringLiteral("Text"), QPalette::Text},
    {QStringLiteral("Button"), QPalette::Button},
    {QStringLiteral("ButtonText"), QPalette::ButtonText},
    {QStringLiteral("BrightText"), QPalette::BrightText},
    {QStringLiteral("Light"), QPalette::Light},
    {QStringLiteral("Midlight"), QPalette::Midlight},
    {QStringLiteral("Dark"), QPalette::Dark},
    {QStringLiteral("Mid"), QPalette::Mid},
    {QStringLiteral("Shadow"), QPalette::Shadow},
    {QStringLiteral("Highlight"), QPalette::Highlight},
    {QStringLiteral("HighlightedText"), QPalette::HighlightedText},
    {QStringLiteral("Link"), QPalette::Link},
    {QStringLiteral("LinkVisited"), QPalette::LinkVisited},
};

bool applyPaletteRole(QPalette &palette, QPalette::ColorGroup group, const QString &roleName, const QColor &colour)
{
    const auto it = PaletteRoleNames.constFind(roleName);
    if (it == PaletteRoleNames.constEnd())
        return false;
    // Only the given colour group changes; a caller wanting the role in several groups calls once
    // for each.
    palette.setBrush(group, it.value(), QBrush(colour));
    return true;
}
