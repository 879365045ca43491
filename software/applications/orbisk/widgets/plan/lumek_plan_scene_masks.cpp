// Which of the plan's items are shown: each kind follows the mask in force
// for it, and a kind's mask changes when a tool forces it visible or the
// user's choice changes.

#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "orbisk/widgets/plan/plan_item_visibility_masks.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

namespace {

bool planMaskKind(uint32_t arrayId)
{
    return arrayId == FixtureInstance::ARRAY_ID || arrayId == Space::ARRAY_ID || arrayId == Scene::ARRAY_ID ||
           arrayId == Station::ARRAY_ID;
}

template <class Store> void planApplyMask(Store &store, const PlanItemMask *mask)
{
    for (auto &entry : store.map()) {
        if (entry.second)
            entry.second->setVisible(!mask || mask->isVisible(entry.first));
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
        planApplyMask(m_fixtures, mask);
        break;
    case Scene::ARRAY_ID:
        planApplyMask(m_scenes, mask);
        break;
    case Space::ARRAY_ID:
        planApplyMask(m_spaces, mask);
        break;
    case Station::ARRAY_ID:
        planApplyMask(m_stations, mask);
        break;
    default:
        break;
    }
}
