#pragma once

// The commands that move elements and set their start, end, fade and release
// times. Each run swaps: it applies the times the command holds and keeps the
// times they replaced for the next run.

#include "lx_gui/widgets/timeline_el_command.h"

#include <map>

class MoveTimelineElCommand : public TimelineElCommand
{
public:
    MoveTimelineElCommand(Archive::ObjectId timelineId, const std::map<quint32, qint32> &starts,
                          qint32 mergeKey, QUndoCommand *parent = nullptr);
    int id() const override;

protected:
    void doRedo() override { apply(); }
    void doUndo() override { apply(); }
    void afterEdit() override;

private:
    void apply();

    std::map<quint32, qint32> m_starts;
    std::vector<quint32> m_changed;
    qint32 m_earliestStart = Timeline::NO_TIME;
};

// One time of each element, set element by element in ascending id.
class TimelineElTimeCommand : public TimelineElCommand
{
public:
    TimelineElTimeCommand(Archive::ObjectId timelineId, const std::map<quint32, qint32> &times,
                          const QString &text, qint32 mergeKey, QUndoCommand *parent);

protected:
    void doRedo() override { apply(); }
    void doUndo() override { apply(); }

    virtual qint32 timeOf(const Timeline &timeline, quint32 element) const = 0;
    // Whether the element changed.
    virtual bool setTime(Timeline &timeline, quint32 element, qint32 &time) = 0;
    // The elements the last run changed.
    const std::vector<quint32> &changed() const { return m_changed; }
    // The times the next run applies.
    const std::map<quint32, qint32> &times() const { return m_times; }

private:
    void apply();

    std::map<quint32, qint32> m_times;
    std::vector<quint32> m_changed;
};

// Sets the start (or, with the end flag, the end) of elements.
class SetTimelineElEdgeCommand : public TimelineElTimeCommand
{
public:
    SetTimelineElEdgeCommand(Archive::ObjectId timelineId, const std::map<quint32, qint32> &times, bool end,
                             qint32 mergeKey, QUndoCommand *parent = nullptr);

protected:
    qint32 timeOf(const Timeline &timeline, quint32 element) const override;
    bool setTime(Timeline &timeline, quint32 element, qint32 &time) override;
    void afterEdit() override;
    bool removesFrameArrays() override;

private:
    bool m_end;
};

class SetTimelineElStartTimeCommand : public SetTimelineElEdgeCommand
{
public:
    SetTimelineElStartTimeCommand(Archive::ObjectId timelineId, const std::map<quint32, qint32> &starts,
                                  qint32 mergeKey, QUndoCommand *parent = nullptr);
    int id() const override;
};

class SetTimelineElEndTimeCommand : public SetTimelineElEdgeCommand
{
public:
    SetTimelineElEndTimeCommand(Archive::ObjectId timelineId, const std::map<quint32, qint32> &ends,
                                qint32 mergeKey, QUndoCommand *parent = nullptr);
    int id() const override;
};

// The fade flag chooses fade or release for the command's life; fade and
// release commands never merge with each other.
class SetTimelineElFadeOrReleaseTimeCommand : public TimelineElTimeCommand
{
public:
    SetTimelineElFadeOrReleaseTimeCommand(Archive::ObjectId timelineId,
                                          const std::map<quint32, qint32> &times, bool fade, qint32 mergeKey,
                                          QUndoCommand *parent = nullptr);
    int id() const override;

protected:
    qint32 timeOf(const Timeline &timeline, quint32 element) const override;
    bool setTime(Timeline &timeline, quint32 element, qint32 &time) override;
    void afterEdit() override;

private:
    bool m_fade;
};
