#pragma once

#include "lx_gui/widgets/timeline_el_command.h"

#include "lx_objects/frame_array.h"

#include <map>

// Replaces the contents of elements, giving a frame array to a content that
// newly needs one and keeping the one a content no longer needs.
class ModifyTimelineElCommand : public TimelineElCommand
{
public:
    ModifyTimelineElCommand(Archive::ObjectId timelineId, const std::map<quint32, TimelineEl> &contents,
                            const QString &text, qint32 mergeKey, QUndoCommand *parent = nullptr);

    bool canExecute() override;
    int id() const override;

protected:
    void doRedo() override { apply(); }
    void doUndo() override { apply(); }
    bool removesFrameArrays() override;
    void afterEdit() override;

private:
    void apply();
    // Whether the coming edit renews a frame array that it keeps.
    bool renewsFrameArrays() const;

    std::map<quint32, TimelineEl> m_contents;
    std::map<quint32, Archive::ObjectPtr<FrameArray>> m_frameArrays;
    bool m_waitForBuilds = false;
};
