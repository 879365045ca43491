/*
 * Holds the shared choice lists, plan drawing styles, image addresses and noise table that other
 * code reads by name or index. The namespace-scope objects that need code to build them are set up
 * before main, in no fixed order relative to those of other source files, so another file's static
 * initialiser must not read them. The first highlight is the one style that can change at run
 * time; its colour, brush and pen are replaced together.
 */
#include "lx_objects/util/startup_constants.h"

#include "lx_objects/util/application_constants.h"

#include <QObject>

// Stored indices point into this list, so a new entry goes at the end and existing ones keep their
// place. astronomicalChoiceOrder relies on the same positions.
const std::vector<AstronomicalEventName> AstronomicalEventNames = {
    {QObject::tr("Sunrise"), Scheduling::AstroType::Sunrise},
    {QObject::tr("Sunset"), Scheduling::AstroType::Sunset},
    {QObject::tr("Fixed time"), Scheduling::AstroType::None},
    {QObject::tr("Civil dawn"), Scheduling::AstroType::CivilDawn},
    {QObject::tr("Civil dusk"), Scheduling::AstroType::CivilDusk},
    {QObject::tr("Nautical dawn"), Scheduling::AstroType::NauticalDawn},
    {QObject::tr("Nautical dusk"), Scheduling::AstroType::NauticalDusk},
};

std::vector<int> astronomicalChoiceOrder(int mode)
{
    // Fixed time comes first in each mode, and the sun events follow in the order of the day. Mode
    // 0 gives 2, 5, 3, 0, 1, 4, 6, from nautical dawn through sunrise and sunset to nautical dusk;
    // mode 2 gives 2, 1, 4, 6. An unknown mode leaves only the fixed time.
    std::vector<int> order = {2};
    if (mode == 0 || mode == 1)
        order.insert(order.end(), {5, 3, 0});
    if (mode == 0 || mode == 2)
        order.insert(order.end(), {1, 4, 6});
    return order;
}

const std::vector<QString> FeatureCategoryNames = {
    QObject::tr("Protocols"), QObject::tr("Trigger"), QObject::tr("Devices"),
    QObject::tr("Editors"),   QObject::tr("Tags"),
};

namespace {

QPen highlightPen(const QColor &colour)
{
    return QPen(QBrush(colour), 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Brush and pen are derived from the colour once, in the constructor. Assigning to the colour
// field alone would leave them with the old one.
struct Highlight {
    explicit Highlight(const QColor &c) : colour(c), brush(c, Qt::SolidPattern), pen(highlightPen(c)) {}
    QColor colour;
    QBrush brush;
    QPen pen;
};

// Width 0 makes a cosmetic pen: the outline stays one pixel wide at any zoom, while the highlight
// pens scale with the view.
const QPen OUTLINE_PEN(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
const QBrush LIGHT_FILL_BRUSH(QColor(255, 200, 200, 255), Qt::SolidPattern);
Highlight firstHighlight{QColor(Qt::blue)};
const Highlight SECOND_HIGHLIGHT{QColor(Qt::red)};
const QBrush WHITE_BRUSH(Qt::white, Qt::SolidPattern);

} // namespace

const QPen &PlanFixtureStyles::outlinePen()
{
    return OUTLINE_PEN;
}
const QBrush &PlanFixtureStyles::lightFillBrush()
{
    return LIGHT_FILL_BRUSH;
}
const QColor &PlanFixtureStyles::firstHighlightColour()
{
    return firstHighlight.colour;
}
const QBrush &PlanFixtureStyles::firstHighlightBrush()
{
    return firstHighlight.brush;
}
const QPen &PlanFixtureStyles::firstHighlightPen()
{
    return firstHighlight.pen;
}
void PlanFixtureStyles::setFirstHighlightColour(const QColor &colour)
{
    // The object is assigned in place, so references handed out earlier stay valid and show the
    // new colour. Copies of the pen or brush keep the old one.
    firstHighlight = Highlight(colour);
}
const QColor &PlanFixtureStyles::secondHighlightColour()
{
    return SECOND_HIGHLIGHT.colour;
}
const QBrush &PlanFixtureStyles::secondHighlightBrush()
{
    return SECOND_HIGHLIGHT.brush;
}
const QPen &PlanFixtureStyles::secondHighlightPen()
{
    return SECOND_HIGHLIGHT.pen;
}
const QBrush &PlanFixtureStyles::whiteBrush()
{
    return WHITE_BRUSH;
}

const QTime ScheduleDayStart(0, 0, 0, 0);
// Units run from the largest to the smallest with leading zeros, so sorting the text also sorts by
// time.
const QString ScheduleLogDateTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

const QString ProjectImageProviderName = QStringLiteral("projectImages");

QUrl projectImageUrl(const QUuid &image)
{
    QUrl url;
    url.setScheme(QStringLiteral("image"));
    url.setHost(ProjectImageProviderName);
    // The slash is needed because a URL with a host is invalid when its path does not start with
    // one.
    url.setPath(QLatin1Char('/') + image.toString(QUuid::WithoutBraces));
    return url;
}

QString scrambledScriptFileName(const QString &scriptName)
{
    return scriptName + QLatin1Char('.') + QStringLiteral("dat");
}

namespace {
std::array<int, 512> doubledPermutation()
{
    static const int PERMUTATION[256] = {
        151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,
        142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252,
        219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,
        175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230,
        220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209,
        76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186,
        3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,
        227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,
        221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178,
        185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,
        145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,
        45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,
        215, 61,  156, 180};
    std::array<int, 512> doubled{};
    // Entry 300 repeats entry 44. The last valid index is 511, which is 255 plus 256; larger sums
    // still have to be wrapped.
    for (int i = 0; i < 512; ++i)
        doubled[size_t(i)] = PERMUTATION[i % 256];
    return doubled;
}
} // namespace

const std::array<int, 512> NoisePermutation = doubledPermutation();
