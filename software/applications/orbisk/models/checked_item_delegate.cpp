/*
 * Turns clicks and key presses on a row into check-state changes in the model, and shows that
 * state as an icon. The delegate stores no state per row: toggleCheckState writes through setData,
 * so the model may refuse the change, and initCardStyle picks the icon from card.checkState, which
 * has to be filled in before it runs.
 */
#include "orbisk/models/checked_item_delegate.h"

#include "orbisk/models/action_helpers.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QMouseEvent>

bool toggleCheckState(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                      const QModelIndex &index)
{
    if (!event || !model || !index.isValid())
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    // The row must be checkable and enabled in the model, and the view's option must be enabled
    // too; failing one of these leaves the event without effect.
    if (!flags.testFlag(Qt::ItemIsUserCheckable) || !flags.testFlag(Qt::ItemIsEnabled) ||
        !option.state.testFlag(QStyle::State_Enabled))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a double click as MouseButtonDblClick, so two fast clicks
    // toggle twice and end at the starting state.
    case QEvent::MouseButtonDblClick:
        toggle = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    const int current = index.data(Qt::CheckStateRole).toInt();
    // Only Checked turns into Unchecked; a partial state, or missing data that reads as 0, turns
    // into Checked.
    model->setData(index, current == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return false;
}

CheckedItemDelegate::CheckedItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    reloadIcon();
}

void CheckedItemDelegate::reloadIcon() { m_checkmark = themeIcon(QStringLiteral("checkmark")); }

void CheckedItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.flags |= CardStyle::ShowIcon;
    // The icon's place is kept on every row; the mark shows on checked rows
    // only (an icon of one state would otherwise stand in for the other).
    if (index.isValid() && index.model() && index.model()->flags(index).testFlag(Qt::ItemIsUserCheckable)) {
        const bool checked = card.checkState == Qt::Checked;
        card.icon = checked ? m_checkmark : QIcon();
        if (checked)
            card.state |= QStyle::State_On;
    }
}

bool CheckedItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    return toggleCheckState(event, model, option, index);
}
