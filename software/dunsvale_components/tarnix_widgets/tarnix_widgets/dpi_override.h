#pragma once

namespace Tarnix {

// Makes dpiScaled scale to this DPI instead of the screen's (0: the screen
// again), so tests under offscreen or Xvfb, which report 96, can check a
// high-density layout.
void setDpiOverride(int dpi);

} // namespace Tarnix
