// Linked into the test programs that show widgets, with the suppressions of
// gui_leak_suppressions.cpp: full stacks let the leak checker tell what the
// platform keeps apart from ours. Unused without a sanitizer.
extern "C" __attribute__((used)) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
