/*
 * Declares a widget that pairs a list view and its item model with add and remove actions, and
 * with popover content that holds two date edits and a commit button. The accessors lend out the
 * inner widgets, actions and model as plain pointers, which callers may use but must not delete.
 */
#pragma once

// The date ranges on which no occurrence of a series may begin. Announces the
// user's additions and removals; the owner turns them into edits and hands
// the stored ranges back.

#include "scheduling/event/event.h"

#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QList>
#include <QPointer>

#include <memory>

// Forward declarations are enough because the class holds these types only through pointers. Code
// that calls into what an accessor returns has to include the Qt header itself.
class QAction;
class QDateEdit;
class QLabel;
class QListView;
class QStandardItemModel;
class QToolBar;
class QToolButton;

class ExceptionDateRangeListEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit ExceptionDateRangeListEdit(QWidget *parent = nullptr);
    ~ExceptionDateRangeListEdit() override;

    // Emits nothing.
    void setRanges(const QList<Scheduling::DateRange> &ranges);
    QList<Scheduling::DateRange> ranges() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setAddToolTip(const QString &text);
    void resetAddToolTip();
    void setTitle(const QString &title);
    void retranslateUi() override;

    void showAddPopover();
    void commitNewRange();
    void removeSelected();

    QListView *listView() const { return m_view; }
    QStandardItemModel *model() const { return m_model; }
    QAction *addAction() const { return m_add; }
    QAction *removeAction() const { return m_remove; }
    QWidget *popoverContent() const { return m_content.get(); }
    QDateEdit *startDateEdit() const { return m_startDate; }
    QDateEdit *endDateEdit() const { return m_endDate; }
    QToolButton *commitButton() const { return m_commit; }
    PopoverWidget *popover() const { return m_popover.data(); }

signals:
    void rangeAdded(const Scheduling::DateRange &range);
    // Carries a list, so one emission can cover several ranges, where rangeAdded reports a single
    // one.
    void rangesRemoved(const QList<Scheduling::DateRange> &ranges);
    // Kept for owners that edit ranges in place; this list never does.
    void rangeModified(const Scheduling::DateRange &oldRange, const Scheduling::DateRange &newRange);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void appendItem(const Scheduling::DateRange &range);
    void sortItems();
    void updateRemoveAction();
    void updateIcons();
    void closePopover();

    bool m_readOnly = false;
    bool m_addToolTipIsCustom = false;
    QLabel *m_title;
    QToolBar *m_toolBar;
    QAction *m_add;
    QAction *m_remove;
    QListView *m_view;
    QStandardItemModel *m_model;
    // Owned here and not by a Qt parent. If a parent widget is destroyed while it still holds the
    // content, it deletes the content too and this pointer dangles, so the content must leave such
    // a parent first.
    std::unique_ptr<QWidget> m_content;
    // Does not own the popover. The pointer turns null by itself when the popover is destroyed, so
    // popover() can return null and has to be tested.
    QPointer<PopoverWidget> m_popover;
    QLabel *m_prompt;
    QLabel *m_startLabel;
    QLabel *m_endLabel;
    QDateEdit *m_startDate;
    QDateEdit *m_endDate;
    QToolButton *m_commit;
};
