#pragma once

// Asks what a delete of one occurrence of a recurring event takes: the
// series, the occurrence, or it and every later one. The wizard reads the
// choice from the menu's activation and pushes the command.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_core/archive/object_base.h"

#include <QDate>
#include <QMetaType>

class DeleteRecurringEventPage : public HelperMenuPage
{
    Q_OBJECT
public:
    enum Option : int { DeleteAll = 0, DeleteThis = 1, DeleteThisAndFuture = 2 };
    Q_ENUM(Option)

    explicit DeleteRecurringEventPage(QWidget *wizard);

    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    void setEvent(Archive::ObjectId eventId, const QDate &occurrenceDate)
    {
        m_eventId = eventId;
        m_occurrenceDate = occurrenceDate;
    }
    Archive::ObjectId eventId() const { return m_eventId; }
    QDate occurrenceDate() const { return m_occurrenceDate; }

private:
    Archive::ObjectId m_eventId = Archive::INVALID_OBJECT;
    QDate m_occurrenceDate;
};

