#pragma once

// The desktop program's entry: the process-wide services that must exist
// before the application object, its event loop, and the tear-down in
// reverse order, the crash client last.
int orbiskMain(int &argc, char **argv);

// The named mutex every instance opens; a second instance only opens it.
extern const char *const OrbiskInstanceMutexName;
