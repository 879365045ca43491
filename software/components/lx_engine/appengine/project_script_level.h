#pragma once

// The trigger-script interface version of the open project, which every new
// script state registers its interface with, and whether text slots work
// across several controllers. Written on the GUI thread at project load and
// close.

#include <cstdint>

namespace ProjectScriptLevel {
constexpr uint16_t NoProject = 7;
constexpr uint16_t MultiControllerFrom = 5;
} // namespace ProjectScriptLevel

void loadProjectScriptLevel(uint32_t dbId = 0);
void resetProjectScriptLevel();
uint16_t projectScriptLevel();
