/*
 * Keeps the model's date window and the items of the views in step. Showing a view or changing the
 * date sets the window anew in updateRange(), and a schedule change refills the visible views
 * through refreshView(). Hidden views are left out of both and catch up when they are shown. Views
 * and model are held by QPointer, so a deleted one reads as null and is skipped.
 */
#include "scheduling/gui/model_view_helper.h"

namespace Scheduling {

ModelViewHelper::ModelViewHelper(AbstractModel *model, QObject *parent) : QObject(parent), m_model(model)
{
    connectModel();
}

void ModelViewHelper::connectModel()
{
    if (!m_model)
        return;
    connect(m_model, &AbstractModel::scheduleChanged, this, [this] {
        for (const auto &entry : m_views)
            if (entry.second && entry.second->isVisible())
                refreshView(entry.second);
    });
    connect(m_model, &AbstractModel::scheduleObjectsChanged, this, [this] {
        for (const auto &entry : m_views)
            if (entry.second && entry.second->isVisible())
                entry.second->viewport()->update();
    });
}

int ModelViewHelper::addView(AbstractView *view)
{
    const int id = m_nextViewId++;
    if (!view || m_views.count(id))
        return -1;
    m_views[id] = view;
    connect(view, &AbstractView::visibilityChanged, this, [this, view](bool visible) {
        if (!visible)
            return;
        // The range comes first: the newly visible view may need dates that the model has not
        // loaded, and the refill reads from the model.
        updateRange();
        refreshView(view);
    });
    return id;
}

void ModelViewHelper::setModel(AbstractModel *model)
{
    if (model == m_model)
        return;
    // The old model is cut off, or its changes would go on refilling the views.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    connectModel();
}

void ModelViewHelper::setFocusDate(const QDate &date)
{
    if (date == m_currentDate)
        return;
    m_currentDate = date;
    for (const auto &entry : m_views)
        if (entry.second)
            entry.second->setFocusDate(date);
    updateRange();
}

void ModelViewHelper::showDate(const QDate &date)
{
    if (date == m_currentDate)
        return;
    m_currentDate = date;
    for (const auto &entry : m_views)
        if (entry.second)
            entry.second->showDate(date);
    updateRange();
}

void ModelViewHelper::updateRange()
{
    QDate first, last;
    for (const auto &entry : m_views) {
        AbstractView *view = entry.second;
        if (!view || !view->isVisible())
            continue;
        // The window becomes the span over the visible views: one showing the 3rd to the 9th and
        // one showing the 1st to the 30th give the 1st to the 30th.
        const QDate f = view->firstDate(), l = view->lastDate();
        if (f.isValid() && (!first.isValid() || f < first))
            first = f;
        if (l.isValid() && (!last.isValid() || l > last))
            last = l;
    }
    if (!m_model || !first.isValid() || !last.isValid())
        return;
    m_rangeStart = first;
    m_rangeEnd = last;
    m_model->clear();
    m_model->setDates(first, last);
}

void ModelViewHelper::refreshView(AbstractView *view)
{
    if (!view)
        return;
    view->clearItems();
    if (m_model)
        view->addInstances(m_model->getInstances());
    view->itemsChanged();
}

std::set<const EventInstance *> ModelViewHelper::selectedInstances() const
{
    std::set<const EventInstance *> out;
    for (const auto &entry : m_views)
        if (entry.second && entry.second->isVisible()) {
            const auto selected = entry.second->selectedInstances();
            out.insert(selected.begin(), selected.end());
        }
    return out;
}

void ModelViewHelper::setSelectedInstances(const std::set<const EventInstance *> &instances)
{
    for (const auto &entry : m_views)
        if (entry.second && entry.second->isVisible()) {
            // Blocked so that a view does not announce the selection it is being given, which
            // could send it round in a circle.
            const QSignalBlocker block(entry.second.data());
            entry.second->setSelectedInstances(instances);
        }
}

} // namespace Scheduling
