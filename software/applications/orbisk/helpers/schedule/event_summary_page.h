#pragma once

// The overview of one scheduled event, or one occurrence of it: what it
// activates, its start, end and recurrence. A click on an editable row leads
// to the page that edits it; the page's own undo scope makes everything done
// to the event one unit.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "scheduling/views/event_summary_model.h"

#include "tarnix_core/archive/object_base.h"

#include <QDate>

#include <memory>
#include <optional>

class LumekAppEngine;

class EventSummaryModel : public Scheduling::EventSummaryModel
{
    Q_OBJECT
public:
    explicit EventSummaryModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    const Scheduling::Extent &extent() const override { return m_extent; }
    Scheduling::Recurrence recurrence() const override;
    Scheduling::RecurrenceEnd recurrenceEnd() const override;
    QString taskText() const override;
    QString noEndText() const override;
    bool hasEvent() const override { return isValid(); }
    bool isValid() const;

    void reload();
    void setEvent(Archive::ObjectId eventId, const QDate &date);
    void setTagSetKind(quint8 kind) { m_tagSetKind = kind; }
    Archive::ObjectId eventId() const { return m_eventId; }
    QDate date() const { return m_date; }
    quint8 tagSetKind() const { return m_tagSetKind; }

    // The short date pattern without its year fields, for dates that recur
    // every year.
    static QString withoutYear(const QString &pattern);

private:
    QVariant startText() const;
    QVariant endText() const;

    Archive::ObjectId m_eventId = Archive::INVALID_OBJECT;
    QDate m_date;
    Scheduling::Extent m_extent;
    std::optional<Scheduling::Recurrence> m_recurrence;
    std::optional<Scheduling::RecurrenceEnd> m_recurrenceEnd;
    quint8 m_tagSetKind = 255;
    Archive::ObjectId m_targetId = Archive::INVALID_OBJECT;
    quint32 m_targetArray = 0xFFFFFFFF;
};

class EventSummaryPage : public HelperListPage
{
public:
    EventSummaryPage(QWidget *wizard, LumekAppEngine *engine);
    ~EventSummaryPage() override;

    void retranslateUi() override;
    void entered() override;

    void setEvent(Archive::ObjectId eventId, const QDate &date);
    void setTagSetKind(quint8 kind);
    bool isPropertyEditable(Scheduling::EventSummaryProperty property) const;
    EventSummaryModel *model() const { return m_model.get(); }

private:
    void updateDateFormat();

    std::unique_ptr<EventSummaryModel> m_model;
};
