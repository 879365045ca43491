/*
 * Looks up the corner number in a fixed table where 1 and 2 share the result of 3, 4 and 8 that of
 * 12, and other values such as 0 or 5 give an empty optional.
 */
#include "tarnix_core/util/start_corner.h"

namespace Tarnix {

std::optional<int> startCornerIndex(int edges)
{
    switch (edges) {
    case 1:
    case 2:
    case 3:
        return 0;
    case 9:
        return 1;
    case 6:
        return 2;
    case 4:
    case 8:
    case 12:
        return 3;
    default:
        return std::nullopt;
    }
}

} // namespace Tarnix
