#pragma once

// The controller behind the timeline view: the selected elements of the
// timeline a row model shows, and the drag of the selection (move, trim the
// start, trim the end) with its limits, snapping and quantising. What a drag
// or a typed value changes is left to the hooks of a subclass.

#include "lx_gui/widgets/timeline_row_model.h"

#include "tarnix_core/util/bitvector.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TimelineElEditor : public QObject
{
    Q_OBJECT

public:
    // Every selected element keeps at least this length while a drag trims it.
    static constexpr qint64 MinimumLength = 100;

    struct ElementPreview
    {
        qint32 elementId;
        qint64 start;
        qint64 end;
        bool operator==(const ElementPreview &o) const
        {
            return elementId == o.elementId && start == o.start && end == o.end;
        }
    };

    class AbstractDragOperation
    {
    public:
        virtual ~AbstractDragOperation() = default;
        virtual ElementPreview preview(quint32 elementId) const = 0;

        TimelineElEditor *editor = nullptr;
        qint64 anchor = 0;
        qint64 lowestDelta = 0;
        qint64 highestDelta = 0;
        qint64 currentDelta = 0;
    };
    class MoveOperation : public AbstractDragOperation
    {
    public:
        ElementPreview preview(quint32 elementId) const override;
    };
    class SetStartOperation : public AbstractDragOperation
    {
    public:
        ElementPreview preview(quint32 elementId) const override;
    };
    class SetEndOperation : public AbstractDragOperation
    {
    public:
        ElementPreview preview(quint32 elementId) const override;
    };

    // The selected elements of the current timeline, in id order.
    class SelectionIterator
    {
    public:
        SelectionIterator(const Timeline *timeline, const bitvector &selection);
        bool atEnd() const { return m_current == bitvector::npos; }
        quint32 id() const { return quint32(m_current); }
        const TimelineEl &element() const { return m_timeline->elementContent(id()); }
        void next();

    private:
        void skipMissing();

        const Timeline *m_timeline;
        const bitvector &m_selection;
        size_t m_current;
    };

    enum DragPart
    {
        StartEdge = 0,
        Body = 1,
        EndEdge = 2,
    };

    explicit TimelineElEditor(TimelineRowModel *rowModel);
    ~TimelineElEditor() override;

    TimelineRowModel *rowModel() const { return m_rowModel; }

    // Flags: 4 clears first, 1 adds, 2 removes.
    void select(quint32 elementId, quint32 flags);
    void setSelection(const bitvector &selection);
    void selectAll();
    void clearSelection();
    void deselectElements(const bitvector &elementIds);
    bool isSelected(quint32 elementId) const;
    const bitvector &selection() const { return m_selection; }
    SelectionIterator selectedElements() const;

    void startDrag(quint32 elementId, int part);
    // Answers the dragged time after the limits, for the time cursor.
    qint64 dragTo(qint64 delta, double scale);
    void finishDrag();
    void cancelDrag();
    bool isDragActive() const { return m_drag != nullptr; }
    bool isDragged(quint32 elementId) const;
    const AbstractDragOperation *dragOperation() const { return m_drag.get(); }
    ElementPreview dragPreview(quint32 elementId) const;
    std::vector<ElementPreview> dragPreviews() const;

    qint64 snapTime(qint64 time, double scale);
    quint32 timelineId() const;
    const TimelineEl &elementContent(quint32 elementId) const;
    qint64 elementStart(quint32 elementId) const;
    qint64 elementEnd(quint32 elementId) const;
    qint64 elementFade(quint32 elementId) const;
    qint64 elementRelease(quint32 elementId) const;

    // -1 without a selected element.
    qint32 earliestSelectedElement() const;
    qint32 latestSelectedElement() const;
    qint64 shortestSelectedDuration() const;
    qint64 roomBeforeSelection() const;
    qint64 roomAfterSelection() const;

    // Hands the change of every selected element to the subclass, which
    // makes it one undo step; editors of parts of a content call it too.
    virtual void modifySelectedElements(const QString &undoText,
                                        const std::function<void(quint32 elementId, TimelineEl &content)> &change,
                                        qint32 mergeKey);

signals:
    void selectionChanged();

protected:
    virtual bool isSnapEnabled();
    virtual bool setSelectedStartTimes(qint64 value);
    virtual bool setSelectedEndTimes(qint64 value);
    virtual bool setSelectedDurations(qint64 value);
    virtual bool setSelectedFadeTimes(qint64 value);
    virtual bool setSelectedReleaseTimes(qint64 value);
    virtual void timelineChangedHook();
    virtual void selectionChangedHook();
    virtual bool commitMove(const std::vector<ElementPreview> &previews);
    virtual bool commitSetStart(const std::vector<ElementPreview> &previews);
    virtual bool commitSetEnd(const std::vector<ElementPreview> &previews);

    // Consecutive merge key families, one per kind of edit of a subclass.
    qint32 takeKeyFamily() { return m_keyCounter++; }

private:
    void onTimelineChanged();
    void selectionDone();

    TimelineRowModel *m_rowModel;
    bitvector m_selection;
    std::unique_ptr<AbstractDragOperation> m_drag;
    int m_dragKind = -1;
    qint32 m_keyCounter = 1;
};
