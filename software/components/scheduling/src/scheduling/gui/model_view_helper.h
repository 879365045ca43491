#pragma once

// Connects one schedule model to several views: keeps their dates in step,
// loads the model's window from the visible views, refills the views when
// the schedule changes and carries a selection between them.

#include "scheduling/event/abstract_model.h"
#include "scheduling/gui/abstract_view.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <map>
#include <set>

namespace Scheduling {

class ModelViewHelper : public QObject
{
    Q_OBJECT

public:
    explicit ModelViewHelper(AbstractModel *model = nullptr, QObject *parent = nullptr);

    int addView(AbstractView *view);
    void setModel(AbstractModel *model);
    AbstractModel *model() const { return m_model; }

    void setFocusDate(const QDate &date);
    void showDate(const QDate &date);
    void updateRange();
    void refreshView(AbstractView *view);

    std::set<const EventInstance *> selectedInstances() const;
    void setSelectedInstances(const std::set<const EventInstance *> &instances);

    QDate rangeStart() const { return m_rangeStart; }
    QDate rangeEnd() const { return m_rangeEnd; }

private:
    void connectModel();

    QDate m_currentDate;
    QDate m_rangeStart;
    QDate m_rangeEnd;
    int m_nextViewId = 0;
    std::map<int, QPointer<AbstractView>> m_views;
    QPointer<AbstractModel> m_model;
};

} // namespace Scheduling
