#pragma once

#include "scheduling/extent/extent.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QString>
#include <QTime>
#include <QUrl>
#include <QUuid>

#include <array>
#include <vector>

// Names of the astronomical-or-fixed time choice, by the index the tag-set
// editors and astronomical tags store; index 2 is the fixed clock time.
struct AstronomicalEventName {
    QString name;
    Scheduling::AstroType type;
};
extern const std::vector<AstronomicalEventName> AstronomicalEventNames;
// Indices in the order the choice lists them: mode 0 both halves of the day,
// 1 the morning events only, 2 the evening events only.
std::vector<int> astronomicalChoiceOrder(int mode);

// Category names of the project features panel, by category index.
extern const std::vector<QString> FeatureCategoryNames;

// Pens and brushes the plan draws fixtures with.
namespace PlanFixtureStyles {
const QPen &outlinePen();
const QBrush &lightFillBrush();
const QColor &firstHighlightColour();
const QBrush &firstHighlightBrush();
const QPen &firstHighlightPen();
// Rebuilds the first highlight's brush and pen from the colour. GUI thread only.
void setFirstHighlightColour(const QColor &colour);
const QColor &secondHighlightColour();
const QBrush &secondHighlightBrush();
const QPen &secondHighlightPen();
const QBrush &whiteBrush();
} // namespace PlanFixtureStyles

extern const QTime ScheduleDayStart;
extern const QString ScheduleLogDateTimeFormat;

extern const QString ProjectImageProviderName;
// image://projectImages/<identifier without braces>
QUrl projectImageUrl(const QUuid &image);

// "<script>.dat"
QString scrambledScriptFileName(const QString &scriptName);

// The improved-noise permutation twice over, so lookups of i + 256 need no wrap.
extern const std::array<int, 512> NoisePermutation;
