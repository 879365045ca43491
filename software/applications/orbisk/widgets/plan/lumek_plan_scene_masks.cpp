// Which of the plan's items are shown: each kind follows the mask in force
// for it, and a kind's mask changes when a tool forces it visible or the
// user's choice changes.

#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "orbisk/widgets/plan/plan_item_visibility_masks.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include <vector>

namespace {

bool planMaskKind(uint32_t arrayId)
{
    return arrayId == FixtureInstance::ARRAY_ID || arrayId == Space::ARRAY_ID || arrayId == Scene::ARRAY_ID ||
           arrayId == Station::ARRAY_ID;
}

// Qt drops the selected state of an item it hides and refuses it while the
// item is hidden, but the selection stays the manager's: an item shown again
// takes its selected state back from there. Space items are shown through
// their parents, so this follows once the whole kind is shown.
template <class Store>
void planApplyMask(Store &store, const PlanItemMask *mask, const LumekPlanServices &services, uint32_t arrayId)
{
    std::vector<std::pair<Archive::ObjectId, QGraphicsItem *>> wereHidden;
    for (auto &entry : store.map()) {
        if (!entry.second)
            continue;
        if (!entry.second->isVisible())
            wereHidden.emplace_back(entry.first, entry.second);
        entry.second->setVisible(!mask || mask->isVisible(entry.first));
    }
    for (const auto &[objectId, item] : wereHidden) {
        if (item->isVisible())
            item->setSelected(services.selected(arrayId, objectId));
    }
}

} // namespace

void LumekPlanScene::setVisibilityMasks(PlanItemVisibilityMasks *masks)
{
    m_masks = masks;
    if (!masks)
        return;
    connect(masks, &PlanItemVisibilityMasks::itemMaskChanged, this, &LumekPlanScene::onItemMaskChanged);
    for (uint32_t arrayId : {FixtureInstance::ARRAY_ID, Scene::ARRAY_ID, Space::ARRAY_ID, Station::ARRAY_ID})
        onItemMaskChanged(arrayId);
}

void LumekPlanScene::onItemMaskChanged(uint32_t arrayId)
{
    if (!m_masks || !planMaskKind(arrayId))
        return;
    PlanItemMask *mask = m_masks->mask(arrayId);
    auto &applied = m_appliedMasks[arrayId];
    if (applied.first == mask && mask)
        return;
    disconnect(applied.second);
    applied.first = mask;
    if (mask)
        applied.second = connect(mask, &PlanItemMask::maskChanged, this, [this, arrayId] { applyMask(arrayId); });
    applyMask(arrayId);
}

bool LumekPlanScene::shownByMask(uint32_t arrayId, Archive::ObjectId objectId) const
{
    const auto found = m_appliedMasks.find(arrayId);
    return found == m_appliedMasks.end() || !found->second.first || found->second.first->isVisible(objectId);
}

void LumekPlanScene::applyMask(uint32_t arrayId)
{
    const auto found = m_appliedMasks.find(arrayId);
    const PlanItemMask *mask = found == m_appliedMasks.end() ? nullptr : found->second.first;
    switch (arrayId) {
    case FixtureInstance::ARRAY_ID:
        planApplyMask(m_fixtures, mask, m_services, arrayId);
        break;
    case Scene::ARRAY_ID:
        planApplyMask(m_scenes, mask, m_services, arrayId);
        break;
    case Space::ARRAY_ID:
        planApplyMask(m_spaces, mask, m_services, arrayId);
        break;
    case Station::ARRAY_ID:
        planApplyMask(m_stations, mask, m_services, arrayId);
        break;
    default:
        break;
    }
}
