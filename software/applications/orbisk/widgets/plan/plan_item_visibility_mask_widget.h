#pragma once

#include <QWidget>

class CheckedItemDelegate;
class LumekAppEngine;
class PlanItemVisibilityMasks;
class QListView;

// The content of the plan filter's popover: a check mark per kind of plan
// item, toggled by a click.
class PlanItemVisibilityMaskWidget : public QWidget
{
    Q_OBJECT
public:
    PlanItemVisibilityMaskWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Over the given model, which must outlive the widget; null lists nothing.
    PlanItemVisibilityMaskWidget(PlanItemVisibilityMasks *masks, QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    CheckedItemDelegate *delegate() const { return m_delegate; }

protected:
    bool event(QEvent *event) override;

private:
    CheckedItemDelegate *m_delegate;
    QListView *m_list;
};
