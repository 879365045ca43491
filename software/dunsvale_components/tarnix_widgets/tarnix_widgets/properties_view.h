#pragma once

#include <QAction>
#include <QList>
#include <QWidget>

namespace Tarnix {

// What a page of the properties panel offers its host: the actions for the
// panel's tool bar and an optional header. The lists only point: the actions
// belong to the models and editors that made them.
class PropertiesViewBase
{
public:
    virtual ~PropertiesViewBase() = default;
    // A new widget the caller owns, or none.
    virtual QWidget *headerWidget() { return nullptr; }

    QList<QAction *> leadingActions;
    QList<QAction *> trailingActions;
};

template <class Base>
class PropertiesView : public Base, public PropertiesViewBase
{
public:
    using Base::Base;

protected:
    // Listed and added to the page, so their shortcuts work with the page.
    void addLeadingAction(QAction *action)
    {
        leadingActions.append(action);
        this->addAction(action);
    }
    void addTrailingAction(QAction *action)
    {
        trailingActions.append(action);
        this->addAction(action);
    }
};

} // namespace Tarnix

using Tarnix::PropertiesView;
