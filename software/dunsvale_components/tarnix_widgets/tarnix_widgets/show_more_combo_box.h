#pragma once

#include <QComboBox>
#include <QFrame>
#include <QSortFilterProxyModel>

class QToolButton;
class QVBoxLayout;

namespace Tarnix {

class ShrinkWrappedListView;
class ShowMoreComboBox;

// The rows of a combo box's model that its popup shows: the short list, or
// all of them.
class ShowMoreComboBoxFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using Predicate = bool (*)(const QModelIndex &sourceIndex);

    using QSortFilterProxyModel::QSortFilterProxyModel;

    Predicate predicate() const { return m_predicate; }
    void setPredicate(Predicate predicate) { m_predicate = predicate; }
    bool showAll() const { return m_showAll; }
    void setShowAll(bool showAll);
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Predicate m_predicate = nullptr;
    bool m_showAll = false;
};

class ShowMoreComboBoxPopup : public QFrame
{
    Q_OBJECT
public:
    explicit ShowMoreComboBoxPopup(ShowMoreComboBox *comboBox);

    ShrinkWrappedListView *view() const { return m_view; }
    QToolButton *moreButton() const { return m_moreButton; }
    void setFilterModel(ShowMoreComboBoxFilterModel *model) { m_filterModel = model; }
    // Sizes the popup below its combo box, inside the available screen area.
    void place();

signals:
    void itemSelected(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showMore();
    QModelIndex currentSourceIndex() const;

    ShrinkWrappedListView *m_view;
    QVBoxLayout *m_layout;
    QToolButton *m_moreButton;
    ShowMoreComboBoxFilterModel *m_filterModel = nullptr;
    ShowMoreComboBox *m_comboBox;
};

// A combo box whose popup lists a short list first and offers the rest
// behind "More...".
class ShowMoreComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ShowMoreComboBox(QWidget *parent = nullptr);

    void setShortListFilter(ShowMoreComboBoxFilterModel::Predicate predicate);
    void showPopup() override;
    void hidePopup() override;

    ShowMoreComboBoxPopup *popup() const { return m_popup; }
    ShowMoreComboBoxFilterModel *filterModel() const { return m_filterModel; }

protected:
    virtual ShowMoreComboBoxPopup *createPopup();

private:
    ShowMoreComboBoxFilterModel *m_filterModel;
    ShowMoreComboBoxPopup *m_popup = nullptr;
};

} // namespace Tarnix

using Tarnix::ShowMoreComboBox;
using Tarnix::ShowMoreComboBoxFilterModel;
using Tarnix::ShowMoreComboBoxPopup;
