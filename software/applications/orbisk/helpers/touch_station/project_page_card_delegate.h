#pragma once

// Project page rows as checkable cards; the ticked welcome row carries a
// settings button that opens the welcome page's settings.

#include "orbisk/helpers/touch_station/touch_page_types.h"
#include "orbisk/models/card_action_event_handler.h"
#include "orbisk/models/checked_item_delegate.h"

#include <QIcon>

class ProjectPageCardDelegate : public CheckedItemDelegate, public CardActionEventHandler<const QModelIndex &>
{
    Q_OBJECT
public:
    explicit ProjectPageCardDelegate(QObject *parent = nullptr);

    void updatePalette();
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool actionPressed(int id, const QModelIndex &index) override;

signals:
    void settingsClicked(Touch::PageTemplateType type);

private:
    QIcon m_settingsIcon;
};
