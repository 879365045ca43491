/*
 * Translates between the words of a line-based text format and small integer codes, and writes
 * lines of that format. A word's position in its table is its code, so indexIn and textAt are
 * opposite searches over the same arrays. The public functions only pick the table and the value
 * that reports an unknown word.
 */
#include "lx_objects/fixture_keywords.h"

#include <QIODevice>

// The first number of a row is not always its position: row 10 holds 11 and row 11 holds 10, and
// 12 and 13 are swapped likewise. Search for the number instead of indexing with it.
const std::array<StandardFunction, 28> STANDARD_FUNCTIONS = {{
    {0, QStringLiteral("Intensity"), 0},
    {1, QStringLiteral("Cyan"), 2},
    {2, QStringLiteral("Magenta"), 2},
    {3, QStringLiteral("Yellow"), 2},
    {4, QStringLiteral("Colour Temperature"), 2},
    {5, QStringLiteral("Amber"), 7},
    {6, QStringLiteral("White"), 7},
    {7, QStringLiteral("Strobe"), 0},
    {8, QStringLiteral("Pan"), 1},
    {9, QStringLiteral("Tilt"), 1},
    {11, QStringLiteral("Colour"), 2},
    {10, QStringLiteral("Colour Mode"), 2},
    {13, QStringLiteral("Colour 2"), 2},
    {12, QStringLiteral("Colour Mode 2"), 2},
    {14, QStringLiteral("Gobo Mode"), 3},
    {15, QStringLiteral("Gobo"), 3},
    {16, QStringLiteral("Gobo <> Mode"), 3},
    {17, QStringLiteral("Gobo <>"), 3},
    {18, QStringLiteral("Gobo Mode 2"), 3},
    {19, QStringLiteral("Gobo 2"), 3},
    {20, QStringLiteral("Gobo <> Mode 2"), 3},
    {21, QStringLiteral("Gobo <> 2"), 3},
    {22, QStringLiteral("Iris"), 4},
    {23, QStringLiteral("Warm White"), 7},
    {24, QStringLiteral("Cool White"), 7},
    {25, QStringLiteral("Hue"), 7},
    {26, QStringLiteral("Saturation"), 7},
    {27, QStringLiteral("Brightness"), 7},
}};

namespace FixtureKeywords {
namespace {

// Matches exactly, including case. N is deduced from the array, so the bound follows the table.
template <int N> int indexIn(const char *const (&table)[N], const QString &text, int missing)
{
    for (int i = 0; i < N; ++i) {
        if (text == QLatin1String(table[i]))
            return i;
    }
    return missing;
}

// A code outside the table gives a null string. That covers the values the lookups return for
// unknown words, -1 and the table's size.
template <int N> QString textAt(const char *const (&table)[N], int index)
{
    if (index < 0 || index >= N)
        return QString();
    return QString::fromLatin1(table[index]);
}

// Inserting a word in the middle would shift the codes of those after it. The words must also fill
// KEYWORD_COUNT, since leftover slots would be null pointers.
const char *const KEYWORDS[KEYWORD_COUNT] = {
    "//",           "version",     "count",      "fixture",        "manuid",    "modelid",
    "modeid",       "estaid",      "rdmmodelid", "rdmmodeid",      "rdmkey",    "aliasid",
    "uuid",         "class",       "standard",   "element",        "hidden",    "dimensions",
    "elementcount", "dimmercurve", "output",     "patchgroup",     "parameter", "movement",
    "deflection",   "offset",      "default",    "highlight",      "crossfade", "type",
    "range",        "geometry",    "patchmap",   "constant",       "shape",     "invert_intensity",
    "white_mode",   "personality", "generator",  "hueparams",      "huetable",  "huewhite",
    "duplicate",    "name",        "yoke",       "patchdirection",
};

const char *const MODEL_CLASSES[MODEL_CLASS_COUNT] = {
    "unknown", "conventional", "accessory", "controller", "led",      "spot",
    "wash",    "mirror",       "media",     "dali",       "fountain",
};
const char *const SHAPES[SHAPE_COUNT] = {"square", "circular"};
const char *const DIMMER_CURVES[DIMMER_CURVE_COUNT] = {
    "linear", "nondim", "prewarm5", "prewarm10", "accelerate", "brake", "damped", "squarelaw",
};
// Bit 0 of the code tells ltp from htp and bit 1 tells 8 from 16 bits, so htp16bit is 3.
const char *const PARAMETER_TYPES[PARAMETER_TYPE_COUNT] = {"ltp8bit", "htp8bit", "ltp16bit", "htp16bit"};
// This table and the three after it are used only from code to word; no lookup here turns their
// words back into codes.
const char *const CROSSFADES[] = {"linear", "snap"};
const char *const PATCH_GROUPS[] = {"intensity", "fixture"};
const char *const RANGE_MODIFIERS[] = {"%", "CENTRE", "WRAP"};
// Code 8 gives empty text, which isEmpty cannot tell from a code out of range. Code 9 gives the
// eight letters together in code order.
const char *const CATEGORY_LETTERS[] = {"i", "p", "c", "b", "s", "m", "l", "a", "", "ipcbsmla"};

} // namespace

int findKeyword(const QString &text)
{
    return indexIn(KEYWORDS, text, -1);
}
QString lineKeyword(int index)
{
    return textAt(KEYWORDS, index);
}

// An unknown word gives MODEL_CLASS_COUNT and not 0, because 0 is the code of the word "unknown"
// itself.
int modelClassFromKeyword(const QString &text)
{
    return indexIn(MODEL_CLASSES, text, MODEL_CLASS_COUNT);
}
int shapeFromKeyword(const QString &text)
{
    return indexIn(SHAPES, text, SHAPE_COUNT);
}
int dimmerCurveFromKeyword(const QString &text)
{
    return indexIn(DIMMER_CURVES, text, DIMMER_CURVE_COUNT);
}
int parameterTypeFromKeyword(const QString &text)
{
    return indexIn(PARAMETER_TYPES, text, PARAMETER_TYPE_COUNT);
}

QString modelClassKeyword(int index)
{
    return textAt(MODEL_CLASSES, index);
}
QString shapeKeyword(int index)
{
    return textAt(SHAPES, index);
}
QString dimmerCurveKeyword(int index)
{
    return textAt(DIMMER_CURVES, index);
}
QString parameterTypeKeyword(int index)
{
    return textAt(PARAMETER_TYPES, index);
}
QString crossfadeKeyword(int index)
{
    return textAt(CROSSFADES, index);
}
QString patchGroupKeyword(int index)
{
    return textAt(PATCH_GROUPS, index);
}
QString rangeModifierKeyword(int index)
{
    return textAt(RANGE_MODIFIERS, index);
}
QString categoryLetter(int index)
{
    return textAt(CATEGORY_LETTERS, index);
}

// Gives false for an index outside the table, before writing anything, or when the device takes no
// bytes. Index 1 with value "3" writes "version = 3" and a line end. The value goes out as it
// stands, so a line break in it would start a new line.
bool writeLine(QIODevice &device, int keywordIndex, const QString &value)
{
    if (keywordIndex < 0 || keywordIndex >= KEYWORD_COUNT)
        return false;
    const QString line =
        QString::fromLatin1(KEYWORDS[keywordIndex]) + QStringLiteral(" = ") + value + QStringLiteral("\r\n");
    return device.write(line.toUtf8()) > 0;
}

} // namespace FixtureKeywords
