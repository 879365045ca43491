#pragma once

#include "orbisk/widgets/util/helper/helper_page.h"

#include "lx_objects/location_data.h"

class LumekAppEngine;
class LumekTitleLabel;
class QListView;
class QModelIndex;
class QSortFilterProxyModel;
class SearchField;

// The built-in city list with a search field above it; the keys of the
// field move through the list, so the list itself never needs the focus.
class ChooseCityHelperPage : public HelperPage
{
    Q_OBJECT

public:
    ChooseCityHelperPage(QWidget *wizard, LumekAppEngine *engine);

    void retranslateUi() override;

    // The location a row of the city list stands for.
    static LocationData locationOf(const QModelIndex &index);

    SearchField *searchField() const { return m_search; }
    QListView *listView() const { return m_list; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }

signals:
    void citySelected(const LocationData &data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QModelIndex &index);
    void moveCurrent(int step);

    LumekTitleLabel *m_title;
    SearchField *m_search;
    QListView *m_list;
    QSortFilterProxyModel *m_proxy;
};
