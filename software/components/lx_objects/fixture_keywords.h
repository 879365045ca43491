#pragma once

#include <QString>

#include <array>

class QIODevice;

// The function objects every new project starts with. The id is the
// ObjectId the function gets; the group bit gives its one-bit group mask.
// Row order and id differ for rows 10 to 13.
struct StandardFunction
{
    qint32 id;
    QString name;
    qint32 groupBit;
};
extern const std::array<StandardFunction, 28> STANDARD_FUNCTIONS;

// Keyword tables of the fixture-definition text format; the index of a
// keyword is the number stored in the fixture model.
namespace FixtureKeywords {

constexpr int KEYWORD_COUNT = 46;
constexpr int MODEL_CLASS_COUNT = 11;
constexpr int SHAPE_COUNT = 2;
constexpr int DIMMER_CURVE_COUNT = 8;
constexpr int PARAMETER_TYPE_COUNT = 4;

int findKeyword(const QString &text);
QString lineKeyword(int index);

int modelClassFromKeyword(const QString &text);
int shapeFromKeyword(const QString &text);
int dimmerCurveFromKeyword(const QString &text);
int parameterTypeFromKeyword(const QString &text);

QString modelClassKeyword(int index);
QString shapeKeyword(int index);
QString dimmerCurveKeyword(int index);
QString parameterTypeKeyword(int index);
QString crossfadeKeyword(int index);
QString patchGroupKeyword(int index);
QString rangeModifierKeyword(int index);
QString categoryLetter(int index);

// Writes "keyword = value\r\n" in one write; false for an unknown keyword or
// when nothing was written.
bool writeLine(QIODevice &device, int keywordIndex, const QString &value);

} // namespace FixtureKeywords
