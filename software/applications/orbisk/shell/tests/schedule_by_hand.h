#pragma once

// The schedule wizard as a person drives it on a real X server: where the
// week view draws a day and a minute, a range drawn on it by the pointer,
// the scene chosen on the object page and the repeat on the time page.

#include "wizards_under_x.h"

#include "orbisk/helpers/schedule/edit_event_time_page.h"
#include "orbisk/helpers/schedule/edit_recurrences_widget.h"
#include "orbisk/helpers/schedule/flag_check_boxes.h"
#include "orbisk/helpers/schedule/recurrence_edit.h"
#include "orbisk/helpers/schedule/select_event_object_page.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"

#include "tarnix_widgets/semi_scroll_area.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QScrollBar>

namespace ScheduleByHand {

using Archive::ObjectId;
using RealXDrag::Hand;
using wizards_under_x::clickRow;
using wizards_under_x::rowWithId;

// The week view's column of the weekday (1 Monday .. 7 Sunday).
inline int columnOf(LumekScheduleColumnView *view, int weekday)
{
    for (int column = 0; column < 7; ++column)
        if (view->firstDate().addDays(column).dayOfWeek() == weekday)
            return column;
    return -1;
}

// The viewport pixel of a column (fraction) and minute of the day.
inline QPoint pixel(Scheduling::AbstractView *view, double column, double minute)
{
    const auto &t = *view->viewTransform();
    return (t.transform.map(QPointF(column, minute)) + QPointF(t.contentOrigin())).toPoint();
}

// The minutes brought into sight, as a person scrolls to them.
inline void scrollToMinutes(Scheduling::AbstractView *view, double from, double to)
{
    const int top = pixel(view, 0, from).y(), bottom = pixel(view, 0, to).y();
    if (top >= 0 && bottom < view->viewport()->height())
        return;
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->value() + top - view->viewport()->height() / 4);
    Hand::settle();
}

// The block of the event's occurrence on the date in a column view.
inline const Scheduling::Views::Item *blockOf(Scheduling::AbstractView *view, ObjectId eventId,
                                              const QDate &date)
{
    for (const auto &item : view->getItems())
        if (item->instance && ObjectId(item->state.eventId) == eventId &&
            item->instance->start.date() == date)
            return item.get();
    return nullptr;
}

// A point of the view's viewport that hits the block.
inline QPoint pointOn(Scheduling::AbstractView *view, const Scheduling::Views::Item *item)
{
    const double column = item->position.x() + 0.5;
    for (int step = 1; step < 20; ++step) {
        const QPoint p = pixel(view, column, item->position.y() + item->span * step / 20.0);
        if (view->selectionHandler().hitTest(p) == item && view->viewport()->rect().contains(p))
            return p;
    }
    return QPoint(-1, -1);
}

// The minutes of a column scrolled into sight and drawn by the pointer, from
// the first to the last: the wizard goes on to its object page.
inline void drawRange(LumekScheduleColumnView *week, int column, double fromMinute, double toMinute)
{
    scrollToMinutes(week, fromMinute, toMinute);
    Hand::drag(week->viewport(), pixel(week, column + 0.5, fromMinute + 0.5),
               pixel(week, column + 0.5, toMinute - 0.5));
}

// "Scene", the space and its scene chosen on the object page by clicks.
inline void chooseScene(SelectEventObjectPage *object, ObjectId space, ObjectId scene)
{
    clickRow(object->kindView(), object->kindView()->model()->index(1, 0, object->kindView()->rootIndex()));
    EXPECT_EQ(object->kindView()->currentIndex().data().toString(), QStringLiteral("Scene"));
    clickRow(object->spaceView(), rowWithId(object->spaceView(), space));
    ASSERT_TRUE(Hand::within([&] { return rowWithId(object->sceneView(), scene).isValid(); }))
        << "the scene among the space's";
    clickRow(object->sceneView(), rowWithId(object->sceneView(), scene));
    EXPECT_TRUE(object->isComplete());
}

// The repeat chosen from its box on the time page, the box brought into
// sight first: the editor column scrolls.
inline void chooseRepeat(EditEventTimePage *time, Scheduling::RecurrenceType type)
{
    QComboBox *repeat = time->recurrenceEditor()->recurrenceEdit()->typeEdit();
    const int row = repeat->findData(int(type));
    ASSERT_GE(row, 0);
    time->editorColumn()->ensureWidgetVisible(repeat, 20);
    Hand::settle();
    Hand::chooseRow(repeat, row);
}

// The weekly picker's boxes of the weekdays (bit 0 Monday) ticked by clicks
// where they are not ticked yet.
inline void tickWeekdays(EditEventTimePage *time, quint8 weekdays)
{
    FlagCheckBoxes *picker = time->recurrenceEditor()->recurrenceEdit()->weeklyPicker();
    ASSERT_TRUE(Hand::within([&] { return picker->isVisible(); })) << "the weekly picker";
    for (const auto &[flag, box] : picker->checkBoxes()) {
        if (!(flag & weekdays) || box->isChecked())
            continue;
        time->editorColumn()->ensureWidgetVisible(box, 20);
        Hand::settle();
        Hand::click(box, QPoint(box->height() / 2, box->height() / 2));
        ASSERT_TRUE(Hand::within([box = box] { return box->isChecked(); })) << box->text().toStdString();
    }
}

} // namespace ScheduleByHand
