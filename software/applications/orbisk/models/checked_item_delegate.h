#pragma once

// A card delegate for checkable rows: a check mark as the row's icon, and a
// press anywhere in the row (or Space) toggles the check state.

#include "orbisk/models/abstract_lumek_item_delegate.h"

#include <QIcon>

class QAbstractItemModel;
class QEvent;

// The check toggling of CheckedItemDelegate, for delegates with their own
// editorEvent. Returns false, so the view goes on with its own handling.
bool toggleCheckState(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                      const QModelIndex &index);

class CheckedItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    explicit CheckedItemDelegate(QObject *parent = nullptr);

    void reloadIcon();
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QIcon m_checkmark;
};
