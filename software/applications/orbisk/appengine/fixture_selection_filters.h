#pragma once

#include <cstdint>

class LumekSelectionManager;
class SceneEditor;

// The fixture selector's "Select odd" and "Select even": of the fixtures
// that the scene editor may edit, those whose order number is odd (even)
// become the selection. Ids without a fixture in the database are dropped.
void selectOddFixtures(const SceneEditor &editor, LumekSelectionManager &selection, uint32_t dbId = 0);
void selectEvenFixtures(const SceneEditor &editor, LumekSelectionManager &selection, uint32_t dbId = 0);
