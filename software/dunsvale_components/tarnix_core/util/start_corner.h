#pragma once

#include <optional>

namespace Tarnix {

// The corner number (0-3) for an array's start-corner edge flags; none for a
// combination that names no corner.
std::optional<int> startCornerIndex(int edges);

} // namespace Tarnix

using Tarnix::startCornerIndex;
