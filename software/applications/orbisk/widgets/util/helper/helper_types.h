#pragma once

// The values the wizard frame, its pages and their undo scopes pass around.

#include <cstdint>

// Unique within one wizard: its own pages count up from 0, a module's pages
// down from -1.
using HelperPageId = int32_t;

// Buttons of the frame, as flags.
using HelperNavigationMask = int;
namespace HelperButton {
enum : int
{
    Back = 1,
    Next = 2,
    Finish = 4,
    Cancel = 8,
    Home = 16
};
}

// Why the current page is being left.
using HelperLeaveReason = int;
namespace HelperLeave {
enum : int
{
    Back = 0,
    Next = 1,
    Finish = 2,
    Cancel = 3,
    Home = 4
};
}
