#pragma once

#include "lx_objects/programming/crossfade_path.h"
#include "lx_objects/programming/dimmer_curve.h"

#include <QString>

#include <array>
#include <vector>

// The dimmer curves, crossfade paths and effect tables every project holds at
// fixed ObjectIds (the index in each list).
namespace BuiltInCurveSets {

struct DimmerEntry
{
    const char *name;
    DimmerCurve::Table table;
};
struct CurveEntry
{
    const char *name;
    CurveTable table;
};

const std::vector<DimmerEntry> &dimmerCurves();
const std::vector<CurveEntry> &crossfadePaths();
const std::vector<CurveEntry> &fxTables();

// The names the default crossfade paths and effect tables get, indexed by
// ObjectId. Translated once before main, so they keep their source wording
// whatever translator is installed later.
extern const std::array<QString, 14> CROSSFADE_PATH_NAMES;
extern const std::array<QString, 18> EFFECT_SHAPE_NAMES;

} // namespace BuiltInCurveSets

// "Unknown" beyond the built-in curves.
QString dimmerCurveName(qint32 index);

// Each adds, in the calling thread's edit scope, every built-in object whose
// ObjectId holds no object of the class.
void ensureDefaultDimmerCurves(quint32 dbId);
void ensureDefaultCrossfadePaths(quint32 dbId);
void ensureDefaultFxTables(quint32 dbId);
