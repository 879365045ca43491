/*
 * Narrows the scene editor's editable fixtures to those whose order number has the wanted
 * remainder on division by 2 and makes them the whole selection.
 */
#include "orbisk/appengine/fixture_selection_filters.h"

#include "orbisk/appengine/engine_stand_ins.h"

#include "lx_objects/fixture.h"

#include "tarnix_core/archive/typed_access.h"

namespace {

void selectByParity(const SceneEditor &editor, LumekSelectionManager &selection, uint32_t dbId, quint32 kept)
{
    // A copy, so that clearing bits leaves the editor's own set untouched; the walk goes on from
    // the cleared id.
    bitvector fixtures = editor.editableFixtures;
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        const Archive::ObjectPtr<Fixture> fixture = Archive::getObject<Fixture>(Archive::ObjectId(id), dbId);
        if (!fixture || fixture->userObjectId().number() % 2 != kept)
            fixtures.reset(id);
    }
    selection.selectFixtures(fixtures, SelectionManager::Replace);
}

} // namespace

void selectOddFixtures(const SceneEditor &editor, LumekSelectionManager &selection, uint32_t dbId)
{
    selectByParity(editor, selection, dbId, 1);
}

void selectEvenFixtures(const SceneEditor &editor, LumekSelectionManager &selection, uint32_t dbId)
{
    selectByParity(editor, selection, dbId, 0);
}
