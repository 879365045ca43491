/*
 * Answers a controller's patch total from the cache in ControllerUsage, computing and storing it
 * when the entry is absent or stale, and drops the entry on request.
 */
#include "lx_engine/appengine/usage_patch_tally.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/patch_usage_calculator.h"

#include "lx_objects/controller.h"

#include "tarnix_core/archive/archive_exception.h"

namespace UsageTracker {

qint32 controllerPatchTotal(ObjectId controller, uint32_t dbId)
{
    if (controller == Archive::INVALID_OBJECT)
        return 0;
    const Archive::ObjectPtr<Controller> found(Archive::getLatestObject(Controller::ARRAY_ID, controller, dbId));
    if (!found)
        return 0;
    if (const auto usage = latestUsageRecord<ControllerUsage>(dbId)) {
        const auto entry = usage->patchTotals.find(controller);
        if (entry != usage->patchTotals.end() && !entry->second.stale)
            return entry->second.total;
    }
    // Computed before the transaction opens, so a failure to get one cannot affect the result.
    const qint32 total = PatchUsageCalculator(controller, {}, dbId).total;
    try {
        Archive::EditTransaction edit(dbId);
        // Without a usage record nothing is stored, and the empty transaction is still committed.
        if (const auto usage = editUsageRecord<ControllerUsage>(ControllerUsage::Kind, dbId)) {
            ControllerUsage::PatchTotal &entry = usage->patchTotals[controller];
            entry.total = total;
            entry.stale = false;
        }
        edit.commit();
    } catch (const Archive::archive_exception &) {
        // Only the cache is lost; the total is still right.
    }
    return total;
}

void dropPatchTotal(ObjectId controller, uint32_t dbId)
{
    const auto latest = latestUsageRecord<ControllerUsage>(dbId);
    // Looks before editing, so a controller without a cached total causes no change to the record.
    if (!latest || !latest->patchTotals.count(controller))
        return;
    const Archive::ObjectPtr<ControllerUsage> usage(editUsageRecord<ControllerUsage>(ControllerUsage::Kind, dbId));
    if (usage)
        usage->patchTotals.erase(controller);
}

quint64 tagSceneLinkCount(uint32_t dbId) { return taggedSceneCount(dbId); }

} // namespace UsageTracker
