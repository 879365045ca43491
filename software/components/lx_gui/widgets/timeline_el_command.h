#pragma once

// The base of the timeline element commands: the edit pipeline over one
// timeline, the rebuild keys its edits collect (queued after the commit) and
// the row model that hears what changed.

#include "lx_objects/programming/timeline.h"

#include "tarnix_core/tarnix_app/archive_command.h"

#include <QtGlobal>

#include <vector>

// Told by every timeline element command what it changed; the element ids
// come in ascending order.
class TimelineElEditCallbackInterface
{
public:
    virtual ~TimelineElEditCallbackInterface();

    virtual void setEditInProgress(bool inProgress) = 0;
    virtual void startTimesChanged(quint32 timelineId, const std::vector<quint32> &elements) = 0;
    virtual void elementsMoved(quint32 timelineId, const std::vector<quint32> &elements,
                               qint32 earliestStart) = 0;
    virtual void endTimesChanged(quint32 timelineId, const std::vector<quint32> &elements) = 0;
    virtual void fadeOrReleaseChanged(quint32 timelineId, const std::vector<quint32> &elements) = 0;
    virtual void elementsInserted(quint32 timelineId, const std::vector<quint32> &elements,
                                  bool keepSelection) = 0;
    virtual void elementsRemoved(quint32 timelineId, const std::vector<quint32> &elements) = 0;
    virtual void contentsChanged(quint32 timelineId, const std::vector<quint32> &elements) = 0;
    // Declared for the views; no command calls them.
    virtual void rowsChanged(quint32 timelineId);
    virtual void selectionChanged(quint32 timelineId);
};

class TimelineElCommand : public ArchiveCommand
{
public:
    TimelineElCommand(Archive::ObjectId timelineId, const QString &text, qint32 mergeKey,
                      QUndoCommand *parent = nullptr);
    ~TimelineElCommand() override;

    // Same timeline and the same merge key, which is not -1.
    bool mergeWithNewer(const QUndoCommand *other) override;

    Archive::ObjectId timelineId() const { return m_timelineId; }
    qint32 mergeKey() const { return m_mergeKey; }
    void setEditCallback(TimelineElEditCallbackInterface *callback) { m_callback = callback; }
    TimelineElEditCallbackInterface *editCallback() const { return m_callback; }

protected:
    // Waits for the build workers first when this edit may remove a frame
    // array under them, or write one they write too.
    void beforeEdit() override;
    void editFinished() override;
    // Whether the coming edit may remove, or write, a frame array; asked
    // once per edit.
    virtual bool removesFrameArrays();

    // The writable timeline of the transaction; null when it is gone.
    Archive::ObjectPtr<Timeline> editTimeline() const;
    // Hands the run's rebuild keys to the build queue, which empties them.
    void queueRebuild();
    // An end set past the timeline's end lengthens the timeline; the next
    // run puts back the length that this run replaced, so that undo shortens
    // it again and redo lengthens it again. Called after the run's element
    // changes, with the length before them.
    void swapLength(Timeline &timeline, qint32 lengthBefore);

    TimelineChangeSet m_changes;

private:
    Archive::ObjectId m_timelineId;
    qint32 m_mergeKey;
    TimelineElEditCallbackInterface *m_callback = nullptr;
    // The length for the next run to restore; -1 when the last run kept it.
    qint32 m_replacedLength = -1;
};
