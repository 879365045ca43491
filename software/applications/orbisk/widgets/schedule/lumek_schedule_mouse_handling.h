#pragma once

// What the finished gestures and clicks of a schedule view mean in the
// project: a new event, an edit, one occurrence changed through an undoable
// command, or the refusal of a date that the series excludes.

#include "scheduling/gui/mouse_handler.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/chrono_meta_type.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <chrono>

class LumekAppEngine;

class LumekScheduleMouseHandling : public QObject, public Scheduling::MouseHandler
{
    Q_OBJECT
public:
    explicit LumekScheduleMouseHandling(LumekAppEngine *appEngine, QObject *parent = nullptr);

    void rangeSelected(const QDateTime &start, const QDateTime &end) override;
    void instanceMoved(const Scheduling::EventInstance *instance, const QDateTime &newStart) override;
    void instanceStartChanged(const Scheduling::EventInstance *instance, const QDateTime &newStart) override;
    void instanceEndChanged(const Scheduling::EventInstance *instance, const QDateTime &newEnd) override;
    bool handlePress(QMouseEvent *event, int clickCount) override;

signals:
    void addNewEvent(const QDateTime &start, std::chrono::seconds duration);
    void editEvent(Archive::ObjectId eventId);
    void dateSelected(const QDate &date);
    void moveInstanceFailed(Archive::ObjectId eventId, const QDate &rejectedNewDate);
    void modifyInstanceStartFailed(Archive::ObjectId eventId, const QDate &rejectedNewDate);

private:
    // Whether the event's series excludes the date; a missing event excludes nothing.
    static bool isExceptionDate(Archive::ObjectId eventId, const QDate &date);

    LumekAppEngine *appEngine;
};
