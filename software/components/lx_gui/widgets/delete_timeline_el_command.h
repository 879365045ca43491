#pragma once

#include "lx_gui/widgets/timeline_el_command.h"

#include "lx_engine/programming/timeline_elements.h"

#include <set>
#include <vector>

// Deletes elements with their frame arrays and the unused numbers they leave
// at the end of the number list; undo puts all of it back under the old ids.
class DeleteTimelineElCommand : public TimelineElCommand
{
public:
    // Ids the committed timeline lacks are left out.
    DeleteTimelineElCommand(Archive::ObjectId timelineId, const std::set<quint32> &elements,
                            QUndoCommand *parent = nullptr);

    const std::vector<quint32> &elementIds() const { return m_ids; }

protected:
    void doRedo() override;
    void doUndo() override;
    bool removesFrameArrays() override;
    void afterEdit() override;

private:
    std::vector<quint32> m_ids;
    std::vector<VastelOperations::TimelineElSnapshot> m_snapshots;
    std::vector<qint32> m_numbers;
};
