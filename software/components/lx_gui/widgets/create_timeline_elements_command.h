#pragma once

#include "lx_gui/widgets/timeline_el_command.h"

#include "lx_engine/programming/timeline_elements.h"

#include <vector>

// What the creator asks for: one element with its times.
struct TimelineElementDescription
{
    TimelineEl content;
    qint32 start = 0;
    qint32 end = 0;
    qint32 fade = 0;
    qint32 release = 0;
    // -1: the next free frame array, when the content needs one.
    qint32 frameArrayId = -1;
};

// Creates the element, with a frame array for a content that needs one; a
// redo after an undo gives back the same element id and frame array.
class CreateTimelineElementsCommand : public TimelineElCommand
{
public:
    CreateTimelineElementsCommand(Archive::ObjectId timelineId, const TimelineElementDescription &element,
                                  QUndoCommand *parent = nullptr);

    bool canExecute() override;
    const std::vector<VastelOperations::TimelineElSnapshot> &snapshots() const { return m_snapshots; }

protected:
    void doRedo() override;
    void doUndo() override;
    bool removesFrameArrays() override;
    void afterEdit() override;

private:
    std::vector<quint32> elementIds() const;

    std::vector<VastelOperations::TimelineElSnapshot> m_snapshots;
};
