/*
 * Declares the parts of a weekly calendar editor: a date mapper with seven columns, a mouse
 * handler and the widget that shows them. The mapper accepts any date, so the calendar never has
 * to turn a page. The handler receives the calendar's gestures as virtual calls and has signals
 * carrying either a new weekly range or the id of an existing event. The widget offers signals of
 * the same two shapes to its owner and holds the actions, the header, the view and the zoom
 * controller.
 */
#pragma once

// The opening-times tag set's Tags area: one week without dates where open
// periods are drawn, moved, stretched and deleted as blocks.

#include "orbisk/helpers/configure_tags/configure_tag_set_widget.h"

#include "lx_objects/value_records.h"

#include "scheduling/gui/mouse_handler.h"
#include "scheduling/views/date_mapper.h"

#include "tarnix_core/util/bitvector.h"

#include <QMetaType>
#include <QObject>

#include <memory>

// A weekly range travels in signals and queued calls as an open period.
Q_DECLARE_METATYPE(OpenPeriod)

class LumekScheduleColumnView;
class QAction;
class QLabel;
class QToolBar;
namespace Tarnix {
// Only forward-declared here, which is enough for a unique_ptr member as long as no code in this
// header has to destroy the object.
class PlanTransformController;
}

// Every date folds onto the column of its weekday in one fixed week at the
// start of year 1.
class DateAgnosticWeekDateMapper : public Scheduling::CompleteDateMapper
{
public:
    QDate firstDate() const override;
    QDate lastDate() const override;
    QDate nextDate(const QDate &date) const override;
    // The answers from here to setPage are constant: seven columns, every date contained and on
    // the page. setDate and setPage report success without storing anything, because one fixed
    // week has nothing to navigate to.
    int dayCount() const override { return 7; }
    bool contains(const QDate &) const override { return true; }
    bool setDate(const QDate &) override { return true; }
    bool isOnPage(const QDate &) const override { return true; }
    bool setPage(const QDate &) override { return true; }
    std::optional<int> indexOf(const QDate &date) const override;
};

// QObject has to stay the first base class, since moc requires that of a class with several bases.
class OpeningTimesMouseHandler : public QObject, public Scheduling::MouseHandler
{
    Q_OBJECT

public:
    explicit OpeningTimesMouseHandler(LumekAppEngine *engine, Archive::ObjectId tagSetId = Archive::INVALID_OBJECT);

    void rangeSelected(const QDateTime &start, const QDateTime &end) override;
    // The instances arrive as const pointers in this and the next two callbacks, so a drag can't
    // be applied to the instance itself; only the new time is handed over.
    void instanceMoved(const Scheduling::EventInstance *instance, const QDateTime &newStart) override;
    void instanceStartChanged(const Scheduling::EventInstance *instance, const QDateTime &newStart) override;
    void instanceEndChanged(const Scheduling::EventInstance *instance, const QDateTime &newEnd) override;
    bool handlePress(QMouseEvent *event, int clickCount) override;

    // The weekly range from start lasting the given seconds.
    static OpenPeriod rangeOf(const QDateTime &start, qint64 secs);

    Archive::ObjectId tagSetId;

signals:
    void addNewPeriod(const OpenPeriod &range);
    void editPeriod(Archive::ObjectId openPeriodEventId);

private:
    LumekAppEngine *appEngine;
};

class OpeningTimesTagsWidget : public ConfigureTagSetWidget
{
    Q_OBJECT

public:
    explicit OpeningTimesTagsWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Must be defined where PlanTransformController is a complete type, because destroying
    // zoomController deletes it.
    ~OpeningTimesTagsWidget() override;

    TagSet::Type tagSetKind() const override { return TagSet::OpeningTimes; }
    void setTagSet(Archive::ObjectId id) override;
    void loadTagSet(Archive::ObjectId id) override;
    void retranslateUi() override;

    LumekScheduleColumnView *view() const { return weekView; }
    QAction *action(int index) const;
    // Lends the controller; the widget keeps ownership, so the pointer must not be deleted or
    // outlive the widget.
    Tarnix::PlanTransformController *zoom() const { return zoomController.get(); }
    QLabel *header() const { return headerLabel; }
    OpeningTimesMouseHandler *handler() const { return mouseHandler; }

signals:
    void addPeriod(const OpenPeriod &range);
    void editPeriod(Archive::ObjectId eventId);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reloadItems();
    void updateActions();
    void reloadIcons();

    bitvector selectedEvents;
    QAction *addAction;
    QAction *editAction;
    QAction *deleteAction;
    QLabel *headerLabel;
    LumekScheduleColumnView *weekView;
    QToolBar *toolBar;
    LumekAppEngine *appEngine;
    // Null until a handler is assigned, and handler() passes that null on.
    OpeningTimesMouseHandler *mouseHandler = nullptr;
    std::unique_ptr<Tarnix::PlanTransformController> zoomController;
};
