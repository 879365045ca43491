#pragma once

#include "orbisk/models/suggestion_delegates.h"

#include <QWidget>

class LumekAppEngine;
class TagsView;

// Tags as chips: a press, a double-click, Space or Select on a tag asks the
// playback to activate it; the highlight follows the engine's answer.
class TagSimulationDelegate : public TaggingItemDelegate
{
    Q_OBJECT
public:
    using TaggingItemDelegate::TaggingItemDelegate;

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    int rowKind(const QModelIndex &index) const override;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

// Every tag of the project by tag set, to switch by hand while simulating.
class TagSimulationWidget : public QWidget
{
    Q_OBJECT
public:
    TagSimulationWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    TagsView *view() const { return m_view; }
    TagSimulationDelegate *delegate() const { return m_delegate; }

private:
    LumekAppEngine *m_engine;
    TagsView *m_view;
    TagSimulationDelegate *m_delegate;
};
