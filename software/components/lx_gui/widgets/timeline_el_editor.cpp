/*
 * Keeps the selected element ids as bits and turns a dragged distance into one limited shift of
 * the whole selection. startDrag fixes an anchor and the allowed range of the shift, dragTo works
 * out the shift from that anchor, and finishDrag passes the resulting times to the commit method
 * for the dragged part. Until then a drag writes nothing: previews are the stored times plus the
 * current shift. Times, neighbouring boundaries and snap points come from the row model, whose
 * timelineChanged signal also empties the selection. The commit and set methods here change
 * nothing and return false.
 */
#include "lx_gui/widgets/timeline_el_editor.h"

#include "lx_engine/programming/timeline_elements.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

// Both ends take the same shift, so the length stays: 1000 to 1500 with a shift of -200 gives 800
// to 1300.
TimelineElEditor::ElementPreview TimelineElEditor::MoveOperation::preview(quint32 elementId) const
{
    return {qint32(elementId), editor->elementStart(elementId) + currentDelta,
            editor->elementEnd(elementId) + currentDelta};
}

TimelineElEditor::ElementPreview TimelineElEditor::SetStartOperation::preview(quint32 elementId) const
{
    return {qint32(elementId), editor->elementStart(elementId) + currentDelta, editor->elementEnd(elementId)};
}

TimelineElEditor::ElementPreview TimelineElEditor::SetEndOperation::preview(quint32 elementId) const
{
    return {qint32(elementId), editor->elementStart(elementId), editor->elementEnd(elementId) + currentDelta};
}

// Keeps a reference to the selection, so the bitvector must outlive the iterator. Without a
// timeline it starts at the end, and skipMissing then never touches the null pointer.
TimelineElEditor::SelectionIterator::SelectionIterator(const Timeline *timeline, const bitvector &selection)
    : m_timeline(timeline), m_selection(selection), m_current(timeline ? selection.find_first() : bitvector::npos)
{
    skipMissing();
}

void TimelineElEditor::SelectionIterator::next()
{
    if (atEnd())
        return;
    m_current = m_selection.find_next(m_current);
    skipMissing();
}

// The selection may hold ids that the timeline lacks. With bits 3, 5 and 8 set and element 5 gone,
// the walk gives 3 and then 8.
void TimelineElEditor::SelectionIterator::skipMissing()
{
    while (m_current != bitvector::npos && !m_timeline->hasElement(quint32(m_current)))
        m_current = m_selection.find_next(m_current);
}

// The row model is kept as a plain pointer and used unchecked, so it must exist for as long as the
// editor is in use.
TimelineElEditor::TimelineElEditor(TimelineRowModel *rowModel) : m_rowModel(rowModel)
{
    connect(rowModel, &TimelineRowModel::timelineChanged, this, &TimelineElEditor::onTimelineChanged);
}

TimelineElEditor::~TimelineElEditor() = default;

// The hook runs before the signal, so a subclass is up to date when listeners react. Both run even
// if the selection ended up the same.
void TimelineElEditor::selectionDone()
{
    selectionChangedHook();
    emit selectionChanged();
}

// The clearing comes first, so 4 | 1 selects one element alone and 4 by itself empties the
// selection. If both 1 and 2 are given, adding wins.
void TimelineElEditor::select(quint32 elementId, quint32 flags)
{
    if (flags & 4)
        m_selection.reset();
    if (flags & 1) {
        // The id is widened before adding 1, as the largest quint32 would otherwise wrap to size
        // 0.
        if (elementId >= m_selection.size())
            m_selection.resize(size_t(elementId) + 1);
        m_selection.set(elementId);
    } else if ((flags & 2) && elementId < m_selection.size()) {
        m_selection.reset(elementId);
    }
    selectionDone();
}

void TimelineElEditor::setSelection(const bitvector &selection)
{
    m_selection = selection;
    selectionDone();
}

void TimelineElEditor::selectAll()
{
    m_selection = m_rowModel->allElementIds();
    selectionDone();
}

void TimelineElEditor::clearSelection()
{
    m_selection.reset();
    selectionDone();
}

// Ids past the end of the bits were never selected and are skipped. Listeners hear once for the
// whole batch.
void TimelineElEditor::deselectElements(const bitvector &elementIds)
{
    for (auto id = elementIds.find_first(); id != bitvector::npos; id = elementIds.find_next(id)) {
        if (id < m_selection.size())
            m_selection.reset(id);
    }
    selectionDone();
}

bool TimelineElEditor::isSelected(quint32 elementId) const
{
    return elementId < m_selection.size() && m_selection.test(elementId);
}

// The iterator reads m_selection itself, not a copy, so don't change the selection during a walk.
TimelineElEditor::SelectionIterator TimelineElEditor::selectedElements() const
{
    return SelectionIterator(m_rowModel->timeline(), m_selection);
}

void TimelineElEditor::startDrag(quint32 elementId, int part)
{
    // Dragging an unselected element selects it alone; dragging a selected one takes the whole
    // selection along. This must come before the limits, which are computed from the selection.
    if (!isSelected(elementId))
        select(elementId, 4 | 1);
    std::unique_ptr<AbstractDragOperation> operation;
    if (m_drag && m_dragKind == part) {
        operation = std::move(m_drag);
    } else if (part == StartEdge) {
        operation = std::make_unique<SetStartOperation>();
    } else if (part == EndEdge) {
        operation = std::make_unique<SetEndOperation>();
    } else {
        operation = std::make_unique<MoveOperation>();
    }
    m_drag.reset();
    operation->editor = this;
    switch (part) {
    case StartEdge:
        operation->anchor = elementStart(elementId);
        // The element with the least free space before it limits all of them, since they share one
        // shift.
        operation->lowestDelta = -roomBeforeSelection();
        // With a shortest element of 400, the starts can move at most 300 later, which leaves it
        // 100 long.
        operation->highestDelta = shortestSelectedDuration() - MinimumLength;
        break;
    case EndEdge:
        operation->anchor = elementEnd(elementId);
        operation->lowestDelta = MinimumLength - shortestSelectedDuration();
        operation->highestDelta = roomAfterSelection();
        break;
    // A move is limited by the ends of the timeline, not by neighbouring elements. If the
    // selection spans 300 to 900 in a timeline of 1000, the shift may run from -300 to 100.
    default: {
        operation->anchor = elementStart(elementId);
        const qint32 earliest = earliestSelectedElement();
        const qint32 latest = latestSelectedElement();
        operation->lowestDelta = earliest < 0 ? 0 : -elementStart(quint32(earliest));
        operation->highestDelta = latest < 0 ? 0 : m_rowModel->timelineLength() - elementEnd(quint32(latest));
        break;
    }
    }
    operation->currentDelta = 0;
    m_drag = std::move(operation);
    // Any value other than the two edges is stored as Body, matching the default case above.
    m_dragKind = part == StartEdge || part == EndEdge ? part : Body;
}

// The delta counts from where the drag began, not from the previous call. With anchor 1000, delta
// 130 and a snap to 1150, the shift is 150; a highest limit of 100 cuts it, and the answer is
// 1100.
qint64 TimelineElEditor::dragTo(qint64 delta, double scale)
{
    if (!m_drag)
        return 0;
    const qint64 time = snapTime(m_drag->anchor + delta, scale);
    // The lowest limit wins when the two cross.
    qint64 shift = std::min(time - m_drag->anchor, m_drag->highestDelta);
    // Limits cross when an element is already shorter than the minimum. At length 60 with 10 free
    // before it, the start limits are -10 and -40, and the shift becomes -10.
    shift = std::max(shift, m_drag->lowestDelta);
    m_drag->currentDelta = shift;
    return m_drag->anchor + shift;
}

void TimelineElEditor::finishDrag()
{
    if (!m_drag)
        return;
    // The previews must be taken while the drag exists, because dragPreview answers the stored
    // times without one. The drag is then cleared before the commit, so code called from there
    // sees no active drag.
    const std::vector<ElementPreview> previews = dragPreviews();
    const int kind = m_dragKind;
    m_drag.reset();
    m_dragKind = -1;
    if (kind == StartEdge)
        commitSetStart(previews);
    else if (kind == EndEdge)
        commitSetEnd(previews);
    else
        commitMove(previews);
}

void TimelineElEditor::cancelDrag()
{
    m_drag.reset();
    m_dragKind = -1;
}

bool TimelineElEditor::isDragged(quint32 elementId) const
{
    return m_drag && isSelected(elementId);
}

// The selection isn't tested here: during a drag, an unselected id gets the shift too.
TimelineElEditor::ElementPreview TimelineElEditor::dragPreview(quint32 elementId) const
{
    if (!m_drag)
        return {qint32(elementId), elementStart(elementId), elementEnd(elementId)};
    return m_drag->preview(elementId);
}

std::vector<TimelineElEditor::ElementPreview> TimelineElEditor::dragPreviews() const
{
    std::vector<ElementPreview> previews;
    for (auto it = selectedElements(); !it.atEnd(); it.next())
        previews.push_back(dragPreview(it.id()));
    return previews;
}

// A snap point within reach is returned exactly as it is. Otherwise the time is clamped to the
// timeline and then quantised for the scale.
qint64 TimelineElEditor::snapTime(qint64 time, double scale)
{
    if (isSnapEnabled()) {
        const qint64 nearest = m_rowModel->nearestSnapPoint(time);
        if (m_rowModel->isNear(time - nearest, scale))
            return nearest;
    }
    return VastelOperations::quantiseTime(m_rowModel->clampToTimeline(time), scale, m_rowModel->logicalDpi());
}

quint32 TimelineElEditor::timelineId() const
{
    return m_rowModel->timelineId();
}

// This and the four time getters below throw std::runtime_error when the row model has no
// timeline.
const TimelineEl &TimelineElEditor::elementContent(quint32 elementId) const
{
    return m_rowModel->elementContent(elementId);
}

qint64 TimelineElEditor::elementStart(quint32 elementId) const
{
    return m_rowModel->elementStart(elementId);
}

qint64 TimelineElEditor::elementEnd(quint32 elementId) const
{
    return m_rowModel->elementEnd(elementId);
}

qint64 TimelineElEditor::elementFade(quint32 elementId) const
{
    return m_rowModel->elementFade(elementId);
}

qint64 TimelineElEditor::elementRelease(quint32 elementId) const
{
    return m_rowModel->elementRelease(elementId);
}

qint32 TimelineElEditor::earliestSelectedElement() const
{
    qint32 found = -1;
    qint64 best = 0;
    for (auto it = selectedElements(); !it.atEnd(); it.next()) {
        const qint64 start = elementStart(it.id());
        // The strict comparison keeps the lowest id when several elements start at the same time.
        if (found < 0 || start < best) {
            found = qint32(it.id());
            best = start;
        }
    }
    return found;
}

qint32 TimelineElEditor::latestSelectedElement() const
{
    qint32 found = -1;
    qint64 best = 0;
    for (auto it = selectedElements(); !it.atEnd(); it.next()) {
        const qint64 end = elementEnd(it.id());
        if (found < 0 || end > best) {
            found = qint32(it.id());
            best = end;
        }
    }
    return found;
}

qint64 TimelineElEditor::shortestSelectedDuration() const
{
    qint64 shortest = std::numeric_limits<qint64>::max();
    bool any = false;
    for (auto it = selectedElements(); !it.atEnd(); it.next()) {
        shortest = std::min(shortest, elementEnd(it.id()) - elementStart(it.id()));
        any = true;
    }
    // Without a selected element the answer is 0, so the starting maximum never reaches the limit
    // arithmetic.
    return any ? shortest : 0;
}

// The smallest gap between a selected element's start and the boundary before it in its row. An
// element that starts where another ends has no room, so the result is 0.
qint64 TimelineElEditor::roomBeforeSelection() const
{
    qint64 room = std::numeric_limits<qint64>::max();
    bool any = false;
    for (auto it = selectedElements(); !it.atEnd(); it.next()) {
        const qint64 start = elementStart(it.id());
        room = std::min(room, start - m_rowModel->previousBoundary(m_rowModel->rowOfElement(it.id()), start));
        any = true;
    }
    return any ? room : 0;
}

qint64 TimelineElEditor::roomAfterSelection() const
{
    qint64 room = std::numeric_limits<qint64>::max();
    bool any = false;
    for (auto it = selectedElements(); !it.atEnd(); it.next()) {
        const qint64 end = elementEnd(it.id());
        // If an element ends at 200 and the next boundary is at 350, it has 150 of room; a
        // neighbour starting at 200 leaves 0.
        room = std::min(room, m_rowModel->nextBoundary(m_rowModel->rowOfElement(it.id()), end) - end);
        any = true;
    }
    return any ? room : 0;
}

void TimelineElEditor::onTimelineChanged()
{
    if (m_selection.size() != 0) {
        // An empty bitvector is assigned instead of clearing the bits, so its size becomes 0 and a
        // further timeline change doesn't announce an empty selection again. The hook below runs
        // either way.
        m_selection = bitvector();
        selectionDone();
    }
    timelineChangedHook();
}

bool TimelineElEditor::isSnapEnabled()
{
    return false;
}

void TimelineElEditor::modifySelectedElements(const QString &,
                                              const std::function<void(quint32, TimelineEl &)> &, qint32)
{
}

bool TimelineElEditor::setSelectedStartTimes(qint64)
{
    return false;
}

bool TimelineElEditor::setSelectedEndTimes(qint64)
{
    return false;
}

bool TimelineElEditor::setSelectedDurations(qint64)
{
    return false;
}

bool TimelineElEditor::setSelectedFadeTimes(qint64)
{
    return false;
}

bool TimelineElEditor::setSelectedReleaseTimes(qint64)
{
    return false;
}

void TimelineElEditor::timelineChangedHook() {}

void TimelineElEditor::selectionChangedHook() {}

// finishDrag ignores the result of the commit methods, so without an override a finished drag
// simply returns to the stored times.
bool TimelineElEditor::commitMove(const std::vector<ElementPreview> &)
{
    return false;
}

bool TimelineElEditor::commitSetStart(const std::vector<ElementPreview> &)
{
    return false;
}

bool TimelineElEditor::commitSetEnd(const std::vector<ElementPreview> &)
{
    return false;
}
