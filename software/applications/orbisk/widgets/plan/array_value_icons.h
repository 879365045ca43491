#pragma once

// The icons of a fixture array's shape, direction and start corner, drawn in
// the colours of the palette of the widget that shows them.

#include <QIcon>
#include <QPalette>

namespace FixtureArray {

// A null icon for a value without one.
QIcon shapeIcon(int shape, const QPalette &palette);
QIcon directionIcon(int direction, const QPalette &palette);
QIcon startCornerIcon(int corner, const QPalette &palette);

} // namespace FixtureArray
