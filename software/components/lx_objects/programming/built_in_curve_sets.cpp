/*
 * Computes the built-in dimmer curves, crossfade paths and effect tables from formulas and run
 * lengths, and adds them to a project's archive where they are absent. Small builders fill
 * fixed-size arrays; the three list functions pair those arrays with names and build their lists
 * once, on the first call. A position in a list is the object's id, so existing entries must keep
 * their order and a new one belongs at the end. Crossfade and effect names are frozen during
 * static initialisation, while dimmer names are translated at the time of each call.
 */
#include "lx_objects/programming/built_in_curve_sets.h"

#include "lx_objects/programming/fx_table.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
// Table fractions are fixed point with 65536 for 1.0; signed entries leave room for values below
// zero and above one, which several tables use.
constexpr qint32 ONE = 65536;

qint32 fraction(double x)
{
    return qint32(std::lround(x * ONE));
}

// Builds a slow-starting curve from runs of repeated values. The runs fill 15, 28, 60, 40 and 20
// entries, 163 in all; steps of two from 71 then fill the other 93 and end on 71 + 2 * 92 = 255.
// Changing a run shifts that end, and a value past 255 would wrap in the cast to quint8.
DimmerCurve::Table accelerate()
{
    DimmerCurve::Table t{};
    int i = 0;
    auto run = [&](int firstValue, int lastValue, int entriesEach) {
        for (int value = firstValue; value <= lastValue; ++value)
            for (int k = 0; k < entriesEach; ++k)
                t[size_t(i++)] = quint8(value);
    };
    run(0, 2, 5);
    run(3, 9, 4);
    run(10, 29, 3);
    run(30, 49, 2);
    run(50, 69, 1);
    for (int value = 71; i < 256; value += 2)
        t[size_t(i++)] = quint8(value);
    return t;
}

// Mirrors accelerate() in both directions, so the curve rises fast and then flattens: entry 0 is
// 255 - a[255] = 0 and entry 1 is 255 - a[254] = 2.
DimmerCurve::Table brake()
{
    const DimmerCurve::Table a = accelerate();
    DimmerCurve::Table t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = quint8(255 - a[size_t(255 - i)]);
    return t;
}

// Joins the start of accelerate() to the end of brake() by a steeper middle given as increments.
// Entry 83 is 23 and the 91 increments add up to 209, so entry 174 is 232 and meets brake()'s 233
// at entry 175.
DimmerCurve::Table damped()
{
    const DimmerCurve::Table a = accelerate(), b = brake();
    DimmerCurve::Table t{};
    for (int i = 0; i <= 83; ++i)
        t[size_t(i)] = a[size_t(i)];
    std::vector<int> steps = {1, 0, 1, 0, 1, 0, 1, 0};
    const std::pair<int, int> runs[] = {{1, 6}, {2, 5}, {3, 18}, {4, 15}, {3, 18}, {2, 5}, {1, 7}};
    for (const auto &r : runs)
        steps.insert(steps.end(), size_t(r.second), r.first);
    // The steps listed so far number 82, so nine more, alternating 0 and 1, are needed before the
    // loop below can index them for entries 84 to 174.
    while (steps.size() < 174 - 83)
        steps.push_back(steps.size() % 2 == 0 ? 0 : 1);
    int value = t[83];
    for (int i = 84; i <= 174; ++i) {
        value += steps[size_t(i - 84)];
        t[size_t(i)] = quint8(value);
    }
    for (int i = 175; i < 256; ++i)
        t[size_t(i)] = b[size_t(i)];
    return t;
}

DimmerCurve::Table squareLaw()
{
    const std::pair<int, int> points[] = {{0, 0},    {1, 8},     {5, 26},    {10, 41},   {19, 61},  {34, 85},
                                          {51, 107}, {93, 149}, {139, 185}, {203, 226}, {255, 255}};
    DimmerCurve::Table t{};
    // Neighbouring segments both write their shared point, with the same value. The conversion to
    // double keeps the fraction until rounding: entry 2 is 8 + 18 * 1 / 4 = 12.5, stored as 13.
    for (size_t p = 0; p + 1 < sizeof(points) / sizeof(points[0]); ++p) {
        const auto from = points[p], to = points[p + 1];
        for (int i = from.first; i <= to.first; ++i)
            t[size_t(i)] = quint8(std::lround(from.second + double(to.second - from.second) * (i - from.first) /
                                                                (to.first - from.first)));
    }
    return t;
}

DimmerCurve::Table dimmerOf(int (*f)(int))
{
    DimmerCurve::Table t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = quint8(f(i));
    return t;
}

// Samples f with both ends included: entry 0 is f(0) and entry 127 is f(1), so a path finishes
// exactly on its end value.
CurveTable curveOf(double (*f)(double))
{
    CurveTable t{};
    for (int i = 0; i < 128; ++i)
        t[size_t(i)] = fraction(f(i / 127.0));
    return t;
}

// The effect tables take one cycle over the 128 entries.
CurveTable cycleOf(double (*f)(double))
{
    CurveTable t{};
    // Dividing by 128 leaves out x = 1, which is the next cycle's entry 0; dividing by 127 would
    // hold that value for two entries at the wrap.
    for (int i = 0; i < 128; ++i)
        t[size_t(i)] = fraction(f(i / 128.0));
    return t;
}

// Rises along a parabola to 72083, about 1.1, at entry 112, then eases back along half a cosine
// wave. At entry 127 the cosine is -1, so the whole excess of 6547 is taken off and the table ends
// on 65536.
CurveTable overshoot()
{
    CurveTable t{};
    for (int i = 0; i <= 112; ++i) {
        const double x = 1.0 - i / 112.0;
        t[size_t(i)] = qint32(std::lround(72083.0 * (1.0 - x * x)));
    }
    for (int i = 113; i < 128; ++i)
        t[size_t(i)] = qint32(std::lround(72083.0 - (72083.0 - ONE) * (1.0 - std::cos(PI * (i - 112) / 15.0)) / 2.0));
    return t;
}

CurveTable randomTable()
{
    CurveTable t{};
    // The start state is fixed, so the table comes out the same in each run.
    quint64 state = 20111;
    for (qint32 &entry : t) {
        state = state * 48271 % 2147483647;
        entry = qint32(state % 65242);
    }
    // Both ends of the range 0 to 65241 are set by hand, as the draws need not hit them.
    t[0] = 0;
    t[77] = 65241;
    return t;
}

} // namespace

namespace BuiltInCurveSets {

const std::vector<DimmerEntry> &dimmerCurves()
{
    // The two preheat curves apply their floor at input 0 as well, so they give 12 and 25 there.
    // The lambdas capture nothing, which lets them convert to the function pointer that dimmerOf()
    // takes.
    static const std::vector<DimmerEntry> curves = {
        {"Linear", dimmerOf([](int i) { return i; })},
        {"NonDim", dimmerOf([](int i) { return i == 0 ? 0 : 255; })},
        {"5% Preheat", dimmerOf([](int i) { return std::max(i, 12); })},
        {"10% Preheat", dimmerOf([](int i) { return std::max(i, 25); })},
        {"Accelerate", accelerate()},
        {"Brake", brake()},
        {"Damped", damped()},
        {"Square Law", squareLaw()},
    };
    return curves;
}

const std::vector<CurveEntry> &crossfadePaths()
{
    // The two staggered paths meet in the middle: Colour First reaches 1.0 at entry 64, where
    // Intensity First has just left zero with 1/64. The number of entries must agree with the size
    // of CROSSFADE_PATH_NAMES.
    static const std::vector<CurveEntry> paths = {
        {"Default", curveOf([](double x) { return x; })},
        {"Linear", curveOf([](double x) { return x; })},
        {"Start", curveOf([](double) { return 1.0; })},
        {"End", curveOf([](double) { return 0.0; })},
        {"Braked", curveOf([](double x) { return x * x; })},
        {"Accelerated", curveOf([](double x) { return 1.0 - (1.0 - x) * (1.0 - x); })},
        {"Damped", curveOf([](double x) { return x * x * (3.0 - 2.0 * x); })},
        {"Overshoot", overshoot()},
        {"Col At Start", curveOf([](double) { return 1.0; })},
        {"Col At End", curveOf([](double) { return 0.0; })},
        {"Int At Start", curveOf([](double) { return 1.0; })},
        {"Int At End", curveOf([](double) { return 0.0; })},
        {"Colour First", curveOf([](double x) { return std::min(1.0, x * 127.0 / 64.0); })},
        {"Intensity First", curveOf([](double x) { return std::max(0.0, (x * 127.0 - 63.0) / 64.0); })},
    };
    return paths;
}

const std::vector<CurveEntry> &fxTables()
{
    static const std::vector<CurveEntry> tables = [] {
        // Square is 1 for entries 1 to 63 only, as its test excludes x = 0. The table built with
        // fmod has eight pulses of two entries each, since i / 16 has a fraction below 0.125 only
        // for the first two of 16 entries.
        std::vector<CurveEntry> t = {
            {"None", cycleOf([](double) { return 0.0; })},
            {"Square", cycleOf([](double x) { return x > 0.0 && x < 0.5 ? 1.0 : 0.0; })},
            {"Triangle", curveOf([](double x) { return x < 0.25 ? 4 * x : x < 0.75 ? 2 - 4 * x : 4 * x - 4; })},
            {"Sawtooth", curveOf([](double x) { return x < 0.5 ? 2 * x : 2 * x - 2; })},
            {"Sine", cycleOf([](double x) { return 65529.0 / ONE * std::sin(2 * PI * x); })},
            {"Cosine", cycleOf([](double x) { return std::cos(2 * PI * x); })},
            {"", cycleOf([](double x) { return std::sin(4 * PI * x); })},
            // Cyan, magenta and yellow of a hue turning once from red
            // (scaled by half the saturation, so a full saturation reaches
            // the full channel).
            {"", cycleOf([](double x) { return 2.0 * (1.0 - std::clamp(std::abs(6 * x - 3) - 1, 0.0, 1.0)); })},
            {"", cycleOf([](double x) { return 2.0 * (1.0 - std::clamp(2 - std::abs(6 * x - 2), 0.0, 1.0)); })},
            {"", cycleOf([](double x) { return 2.0 * (1.0 - std::clamp(2 - std::abs(6 * x - 4), 0.0, 1.0)); })},
            {"", curveOf([](double x) { return 2.0 * (1.0 - x); })},
            {"", cycleOf([](double x) { return std::fmod(x * 8.0, 1.0) < 0.125 ? 1.0 : 0.0; })},
            {"", cycleOf([](double x) { return x >= 0.375 && x < 0.625 ? 1.0 : 0.0; })},
            {"", curveOf([](double x) { return x < 0.5 ? 2 * x : 2 - 2 * x; })},
            {"", curveOf([](double x) { return std::sin(PI * x); })},
            {"", curveOf([](double x) { return x; })},
            {"", curveOf([](double x) { return std::pow(std::sin(PI * x), 2.0); })},
            {"", randomTable()},
        };
        return t;
    }();
    return tables;
}

namespace {

template <size_t N>
std::array<QString, N> translatedOnce(const std::vector<CurveEntry> &entries, const char *disambiguation)
{
    std::array<QString, N> names;
    for (size_t i = 0; i < N && i < entries.size(); ++i) {
        if (*entries[i].name)
            names[i] = QCoreApplication::translate("QObject", entries[i].name, disambiguation);
    }
    return names;
}

} // namespace

// These calls do not depend on the order of static initialisation, because the lists are
// function-local statics built on demand.
const std::array<QString, 14> CROSSFADE_PATH_NAMES = translatedOnce<14>(crossfadePaths(), "XFade Path");
const std::array<QString, 18> EFFECT_SHAPE_NAMES = translatedOnce<18>(fxTables(), "Effect shape name");

} // namespace BuiltInCurveSets

QString dimmerCurveName(qint32 index)
{
    const auto &curves = BuiltInCurveSets::dimmerCurves();
    // Negative indexes get the fallback too. The translation happens on each call, so the result
    // follows the translator installed at that time.
    const char *name = index >= 0 && size_t(index) < curves.size() ? curves[size_t(index)].name : "Unknown";
    return QCoreApplication::translate("Dimmer curve name", name);
}

namespace {

// An id that is already taken is skipped whatever its object contains, so a changed default keeps
// its changes. The one index selects the name, the table and the id, which ties all three
// together.
template <class T, class Entry, class Name>
void ensureDefaults(const std::vector<Entry> &entries, Name nameOf, quint32 dbId)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        Archive::ObjectId id = Archive::ObjectId(i);
        if (Archive::getLatestObject(T::ARRAY_ID, id, dbId))
            continue;
        Archive::ObjectPtr<Archive::ObjectBase> object(new T(nameOf(i), entries[i].table), 0, 0);
        Archive::addObject(T::ARRAY_ID, id, object, dbId);
    }
}

} // namespace

void ensureDefaultDimmerCurves(quint32 dbId)
{
    const auto &curves = BuiltInCurveSets::dimmerCurves();
    ensureDefaults<DimmerCurve>(
        curves,
        [&](size_t i) {
            return *curves[i].name ? QCoreApplication::translate("Dimmer curve name", curves[i].name) : QString();
        },
        dbId);
}

void ensureDefaultCrossfadePaths(quint32 dbId)
{
    // The name array is indexed without a bounds check, so it needs at least as many names as
    // crossfadePaths() has entries, 14 at present.
    ensureDefaults<CrossfadePath>(
        BuiltInCurveSets::crossfadePaths(), [](size_t i) { return BuiltInCurveSets::CROSSFADE_PATH_NAMES[i]; },
        dbId);
}

void ensureDefaultFxTables(quint32 dbId)
{
    ensureDefaults<FxTable>(
        BuiltInCurveSets::fxTables(), [](size_t i) { return BuiltInCurveSets::EFFECT_SHAPE_NAMES[i]; }, dbId);
}
