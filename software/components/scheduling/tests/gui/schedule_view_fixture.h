/*
 * Gives the schedule view tests a fixed run of days, two concrete views and a way to drive them by
 * mouse. RunMapper supplies the dates, WeekView and MonthView add lines and labels, and cut()
 * turns one instance into plain numbers that can be compared in one expectation. ViewMouse
 * converts logical cell points to viewport pixels and sends the events synchronously, and a
 * RecordingHandler set on the view writes finished gestures to the test's log. A view must be laid
 * out before points are converted, because the conversion reads its current transform.
 */
#pragma once

// Views, a mapper and a recording mouse handler shared by the schedule view tests.

#include "scheduling/gui/abstract_column_view.h"
#include "scheduling/gui/abstract_grid_view.h"
#include "scheduling/gui/renderer.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ScheduleViewTest {

using namespace Scheduling;

// Times are UTC, so 86400 seconds are one calendar day whatever zone the machine is in.
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// A run of days from a first date.
class RunMapper : public DateMapper
{
public:
    RunMapper(const QDate &first, int days) : m_first(first), m_days(days) {}
    QDate firstDate() const override { return m_first; }
    // The last date is inclusive: seven days from 2 March 2026 end on 8 March.
    QDate lastDate() const override { return m_first.addDays(m_days - 1); }
    int dayCount() const override { return m_days; }
    bool contains(const QDate &date) const override
    {
        return date.isValid() && date >= m_first && date <= lastDate();
    }
    bool setDate(const QDate &date) override
    {
        // A date inside the run changes nothing and reports false. Another date becomes the new
        // first day without any week alignment: from 2 March, 11 March gives 11 to 17 March.
        if (contains(date))
            return false;
        m_first = date;
        return true;
    }
    bool isOnPage(const QDate &date) const override { return contains(date); }
    bool setPage(const QDate &date) override { return setDate(date); }

private:
    QDate m_first;
    int m_days;
};

// For a range, first and second are its start and end; for a move or an edge drag they are the old
// and the new time.
struct Gesture
{
    QString what;
    QDateTime first;
    QDateTime second;
};

class RecordingHandler : public MouseHandler
{
public:
    explicit RecordingHandler(std::vector<Gesture> &log) : m_log(log) {}
    void rangeSelected(const QDateTime &start, const QDateTime &end) override { m_log.push_back({"range", start, end}); }
    void instanceMoved(const EventInstance *i, const QDateTime &s) override { m_log.push_back({"moved", i->start, s}); }
    void instanceStartChanged(const EventInstance *i, const QDateTime &s) override
    {
        m_log.push_back({"start", i->start, s});
    }
    void instanceEndChanged(const EventInstance *i, const QDateTime &e) override
    {
        m_log.push_back({"end", i->getEnd(), e});
    }

private:
    std::vector<Gesture> &m_log;
};

class WeekView : public AbstractColumnView
{
public:
    void rebuildDecorations(ViewContent &content) override
    {
        AbstractRenderer::addHorizontalLines(content, 1440, 60);
        AbstractRenderer::addVerticalLines(content, columnCount(), 1);
    }
};

class MonthView : public AbstractGridView
{
public:
    void rebuildDecorations(ViewContent &content) override
    {
        addDayLabels(content, ViewLabel::Normal);
        AbstractRenderer::addHorizontalLines(content, gridSize().height(), 1);
        AbstractRenderer::addVerticalLines(content, gridSize().width(), 1);
        for (const ViewRegion &marker : overflowMarkers())
            content.regions.push_back(marker);
    }
};

// (x, y, length, kind) of each item.
inline std::vector<std::array<int, 4>> cut(AbstractView &view, const EventInstance &instance)
{
    std::vector<std::array<int, 4>> out;
    for (const auto &item : view.createItems(instance)) {
        out.push_back({item->position.x(), item->position.y(), item->span, item->state.partKind});
        // Each part lists its siblings but not itself: a night cut in two gives items with one
        // part each, and 1 + 1 equals the two items created.
        EXPECT_EQ(item->parts.size() + 1, view.createItems(instance).size());
        EXPECT_EQ(item->state.eventId, instance.eventId);
    }
    return out;
}

using Cuts = std::vector<std::array<int, 4>>;

// Week of Monday 2026-03-02.
const QDate Monday(2026, 3, 2);

// Saved for a look when TIRNEL_SCREENSHOT_DIR names a folder.
inline void keepPicture(const QImage &image, const char *name)
{
    const QByteArray folder = qgetenv("TIRNEL_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

inline QImage grab(AbstractView &view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so whatever the view leaves unpainted would otherwise be
    // noise.
    image.fill(Qt::white);
    view.render(&image);
    return image;
}

// In-process mouse events on a view's viewport, at logical cell points.
class ViewMouse
{
public:
    explicit ViewMouse(AbstractView &view) : m_view(view) {}

    // Viewport pixel of a logical point.
    QPoint pixel(double x, double y) const
    {
        // The transform leaves out where the content begins in the viewport, so that origin is
        // added after mapping.
        const auto &t = *m_view.viewTransform();
        return (t.transform.map(QPointF(x, y)) + QPointF(t.contentOrigin())).toPoint();
    }
    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, pos, m_view.viewport()->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(m_view.viewport(), &event);
    }
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        // The division rounds: 10 pixels give steps of 3 and the points 3, 6 and 9, so the fourth
        // move goes to the target itself.
        const QPoint step = (to - from) / 4;
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, i == 4 ? to : from + step * i, Qt::NoButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void click(const QPoint &p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
        // Clicks that follow each other are no double click.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }

private:
    AbstractView &m_view;
};

} // namespace ScheduleViewTest
