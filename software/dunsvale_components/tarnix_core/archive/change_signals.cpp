#include "tarnix_core/archive/change_signals.h"

namespace Archive {

void mergeChanges(ChangeSet &earlier, const ChangeSet &later)
{
    for (const ArrayObjectChange &change : later) {
        auto found = earlier.find(change);
        if (found != earlier.end()) {
            ArrayObjectChange merged{change.objectId, change.newObject, found->oldObject};
            auto hint = earlier.erase(found);
            if (merged.oldObject.isValid() || merged.newObject.isValid())
                earlier.insert(hint, std::move(merged));
        } else if (change.newObject.isValid() || change.oldObject.isValid()) {
            earlier.insert(change);
        }
    }
}

} // namespace Archive
