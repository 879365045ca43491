#pragma once

#include "tarnix_widgets/translatable_widget.h"

class LumekAppEngine;
class QListView;
class QMenu;
class SuggestionItemDelegate;
class SuggestionSortModel;

// The strip of programming suggestions on the home page: a click starts the
// suggestion's walkthrough, the context menu ignores it or marks it done.
class SuggestionsWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit SuggestionsWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    QListView *view() const { return m_view; }
    SuggestionItemDelegate *delegate() const { return m_delegate; }

    void retranslateUi() override;

    // The context menu of the row at point, null outside the rows; the
    // caller runs it and deletes it.
    QMenu *createContextMenu(const QPoint &point);

private:
    void onClicked(const QModelIndex &index);
    void onContextMenuRequested(const QPoint &point);

    LumekAppEngine *m_engine;
    QListView *m_view;
    SuggestionSortModel *m_model;
    SuggestionItemDelegate *m_delegate;
};
