#pragma once

// The tables in which readers of old streams park what the project upgrade
// places afterwards. Emptied before every load and after a failed one, so
// that one project's parked data never reaches the next.
namespace LegacyTables {
void clearAll();
} // namespace LegacyTables
