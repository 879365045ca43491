#pragma once

namespace Tarnix {

// Scales a length laid out for 96 DPI to the primary screen's logical DPI.
double dpiScaled(double length);

} // namespace Tarnix

using Tarnix::dpiScaled;
