// Linked into the test programs that show widgets. The platform plugins and
// the font configuration keep allocations for the process's life; full stacks
// let the leak checker tell those apart from ours. Unused without a sanitizer.
extern "C" __attribute__((used)) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" __attribute__((used)) const char *__lsan_default_suppressions()
{
    // The X platform plugin opens a session bus connection of its own.
    return "leak:libqoffscreen.so\nleak:libqxcb.so\nleak:libQt5XcbQpa.so\nleak:libfontconfig.so\nleak:libdbus-1.so\n";
}
