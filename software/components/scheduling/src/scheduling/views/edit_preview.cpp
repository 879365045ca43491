/*
 * Computes the grid rectangles of an event while it is created, moved or resized. beginEdit() or
 * beginNew() sets up the span, and the move methods rebuild it from there. Moving works from the
 * original start and end, while resizing takes the opposite edge from the current rectangles. All
 * spans pass through spanRects(), which orders the two points and splits them by day.
 */
#include "scheduling/views/edit_preview.h"

#include <algorithm>
#include <cstdlib>

namespace Scheduling {

// Appends to rects, so callers clear it first. With 48 rows, day 1 row 40 to day 3 row 5 gives
// lengths 8, 48 and 5 on days 1, 2 and 3.
void EditPreview::spanRects(const QPoint &a, const QPoint &b)
{
    const Qt::Orientation o = orientation;
    if (day(a, o) == day(b, o)) {
        const int top = std::min(along(a, o), along(b, o));
        const int length = std::abs(along(b, o) - along(a, o));
        // Two equal points still cover one row, so a plain click gives a visible span.
        rects.push_back(makeRect(day(a, o), top, length == 0 ? 1 : length));
        return;
    }
    const QPoint &first = day(a, o) < day(b, o) ? a : b;
    const QPoint &second = day(a, o) < day(b, o) ? b : a;
    const int rows = alongLength();
    rects.push_back(makeRect(day(first, o), along(first, o), rows - along(first, o)));
    for (int d = day(first, o) + 1; d < day(second, o); ++d)
        rects.push_back(makeRect(d, 0, rows));
    // Kept even when empty, so that the span's end stays readable.
    rects.push_back(makeRect(day(second, o), 0, along(second, o)));
}

void EditPreview::setItemEnabled(bool enabled)
{
    if (!item)
        return;
    item->state.enabled = enabled;
    for (Views::Item *part : item->parts)
        if (part)
            part->state.enabled = enabled;
}

void EditPreview::beginEdit(Views::Item *newItem)
{
    // This must run before item is replaced, or the previous item could stay disabled.
    setItemEnabled(true);
    start = QPoint();
    end = QPoint();
    rects.clear();
    item = newItem;
    active = false;
    if (!item || !item->instance || !coordinateMapper)
        return;
    start = coordinateMapper->pointOf(item->instance->start, false);
    const QDateTime instanceEnd = item->instance->getEnd();
    end = coordinateMapper->pointOf(instanceEnd, true);
    // Unmapped, such an end would read as the first day and turn the span
    // round; the end of the view keeps it running forwards from its start.
    if (coordinateMapper->isPastShownDays(instanceEnd))
        end = make(dayLength(), 0);
    spanRects(start, end);
}

bool EditPreview::beginNew(const QPoint &p1, const QPoint &p2)
{
    setItemEnabled(true);
    start = QPoint();
    end = QPoint();
    item = nullptr;
    rects.clear();
    spanRects(p1, p2);
    active = !rects.empty();
    return active;
}

bool EditPreview::setSpan(const QPoint &p1, const QPoint &p2)
{
    rects.clear();
    spanRects(p1, p2);
    active = !rects.empty();
    return active;
}

QPoint EditPreview::wrapPoint(const QPoint &p, const QPoint &delta) const
{
    const int rows = alongLength();
    int d = day(p + delta, orientation);
    int a = along(p + delta, orientation);
    // An along value equal to rows stays on its day, because it is a valid exclusive end. With 48
    // rows, row 46 moved by 5 becomes row 3 of the next day. Only one day boundary is wrapped, so
    // the shift along the day must not exceed one day's length.
    if (a < 0) {
        a += rows;
        --d;
    } else if (a > rows) {
        a -= rows;
        ++d;
    }
    return make(d, a);
}

void EditPreview::moveBy(const QPoint &delta)
{
    if (delta.isNull()) {
        active = false;
        setItemEnabled(true);
        return;
    }
    // start and end stay untouched, so delta is the whole distance since the edit began, not the
    // step since the last call.
    QPoint s = wrapPoint(start, delta);
    // The start may not pass the last day, nor the end fall before the first.
    s = make(std::min(day(s, orientation), dayLength() - 1), along(s, orientation));
    QPoint e = wrapPoint(end, delta);
    e = make(std::max(day(e, orientation), 0), along(e, orientation));
    rects.clear();
    spanRects(s, e);
    active = true;
    setItemEnabled(false);
}

void EditPreview::moveEndTo(const QPoint &p)
{
    if (item && p == end) {
        active = false;
        setItemEnabled(false);
        return;
    }
    const QPoint s = startPoint();
    QPoint newEnd = p;
    if (item) {
        const Qt::Orientation o = orientation;
        const int d = std::max(day(s, o), day(p, o));
        const bool later = day(p, o) > day(s, o);
        // Keeps an existing event at least one row long: with the start at row 10, dragging the
        // end to row 8 of that day gives row 11.
        const int a = later || along(p, o) > along(s, o) + 1 ? along(p, o) : along(s, o) + 1;
        newEnd = make(d, a);
    }
    rects.clear();
    spanRects(s, newEnd);
    active = !rects.empty();
    setItemEnabled(true);
}

void EditPreview::moveStartTo(const QPoint &p)
{
    if (item && p == start) {
        active = false;
        setItemEnabled(false);
        return;
    }
    const QPoint e = endPoint();
    QPoint newStart = p;
    if (item) {
        const Qt::Orientation o = orientation;
        const int d = std::min(day(p, o), day(e, o));
        // The mirror case: with the end at row 10, dragging the start to row 12 of that day gives
        // row 9.
        const int a = day(p, o) >= day(e, o) ? std::min(along(p, o), along(e, o) - 1) : along(p, o);
        newStart = make(d, a);
    }
    rects.clear();
    spanRects(newStart, e);
    active = !rects.empty();
    setItemEnabled(true);
}

void EditPreview::reset()
{
    setItemEnabled(true);
    start = QPoint();
    end = QPoint();
    item = nullptr;
    active = false;
    rects.clear();
}

QPoint EditPreview::startPoint() const
{
    return rects.empty() ? QPoint() : rects.front().topLeft();
}

QPoint EditPreview::endPoint() const
{
    if (rects.empty())
        return QPoint();
    const QRect &last = rects.back();
    // Built from position plus size because the end is exclusive; QRect::bottomRight() would be
    // one row short.
    return orientation == Qt::Vertical ? QPoint(last.x(), last.y() + last.height())
                                       : QPoint(last.x() + last.width(), last.y());
}

} // namespace Scheduling
