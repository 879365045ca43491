#pragma once

namespace Tarnix {

// The primary screen's logical DPI, rounded; 96 under Qt::AA_Use96Dpi or
// without a screen.
int screenLogicalDpi();

// Scales a length laid out for 96 DPI to the primary screen's logical DPI.
double dpiScaled(double length);

} // namespace Tarnix

using Tarnix::dpiScaled;
using Tarnix::screenLogicalDpi;
