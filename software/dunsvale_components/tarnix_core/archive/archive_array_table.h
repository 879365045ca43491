#pragma once

#include "tarnix_core/archive/database.h"

#include <cstdint>
#include <utility>

// The arrays of a project database, in creation order, closed by a row with
// arrayId 0xFFFFFFFF. The numbers are part of the project file format.
extern const Archive::ArrayDefinition ArchiveArrayTable[95];
constexpr int ArchiveArrayCount = 94;

// The arrays whose objects can be selected, with one bit per id of each.
extern const std::pair<Archive::ArrayId, uint32_t> SelectableArrays[10];

// The arrays of the other project kind; no database of this program uses it.
extern const Archive::ArrayDefinition YixArchiveArrayTable[7];

// The stream version this program writes into every project file.
constexpr uint16_t CurrentStreamVersion = 505;

// The settings of the project database (auto-save off).
const Archive::DatabaseSettings &projectDatabaseSettings();
