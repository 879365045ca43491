// Linked into the test programs that show widgets, with the suppressions of
// gui_leak_suppressions.cpp. Unused without a sanitizer.
//
// On an X server the platform's libraries, built without frame pointers and
// loaded as plugins, keep allocations whose quick stacks stop short of the
// library the suppressions name: there the leak checker needs full stacks.
// Offscreen, the quick stacks tell the platform's allocations from ours, and
// a full stack for every allocation would cost a widget test most of its
// time under the sanitizers.
#include <cstdlib>
#include <cstring>

extern "C" __attribute__((used)) const char *__asan_default_options()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::strcmp(platform, "offscreen") == 0 ? "" : "fast_unwind_on_malloc=0";
}
