/*
 * Listens to the change signals of one array and turns a signal that holds at least one addition
 * into a single objectAdded, however many objects it adds.
 */
#include "orbisk/shell/object_added_transponder.h"

#include "tarnix_core/archive/change_signals.h"

ObjectAddedTransponder::ObjectAddedTransponder(Archive::ArrayId arrayId)
    : m_transponder(std::make_unique<Archive::ArrayTransponder>(arrayId, 0))
{
    m_transponder->callback = [this](const Archive::ArrayChangeSignal &signal) {
        if (!signal.changes)
            return;
        for (const Archive::ArrayObjectChange &change : *signal.changes) {
            // An addition has a new object and no old one; replacements and removals are passed
            // over.
            if (!change.oldObject && change.newObject) {
                emit objectAdded();
                return;
            }
        }
    };
}

ObjectAddedTransponder::~ObjectAddedTransponder() = default;
