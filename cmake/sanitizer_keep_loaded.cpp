// Linked into the desktop program and the test programs that show widgets.
// On an X server the GL driver is unloaded again at exit, before the leak
// checker names the library of each allocation left. Kept loaded, what it
// holds for the process's life is named and suppressed by its library, and
// the quick allocation stacks suffice: full stacks for every allocation would
// cost a widget test most of its time under the sanitizers.
#ifdef __SANITIZE_ADDRESS__
extern "C" int dlclose(void *)
{
    return 0;
}
#endif
