#pragma once

// The process-wide values the runtime takes from the open project's
// properties for as long as the project is open.

#include <cstdint>

// From the committed properties of the project in that database.
void applyProjectServiceSettings(uint32_t dbId = 0);
// Back to the values a program without a project has.
void resetProjectServiceSettings();
