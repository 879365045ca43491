#include "orbisk/widgets/plan/plan_item_visibility_mask_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/checked_item_delegate.h"
#include "orbisk/widgets/plan/plan_item_visibility_masks.h"

#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QEvent>
#include <QVBoxLayout>

PlanItemVisibilityMaskWidget::PlanItemVisibilityMaskWidget(LumekAppEngine *engine, QWidget *parent)
    : PlanItemVisibilityMaskWidget(engine ? engine->planItemVisibilityMasks() : nullptr, parent)
{
}

PlanItemVisibilityMaskWidget::PlanItemVisibilityMaskWidget(PlanItemVisibilityMasks *masks, QWidget *parent)
    : QWidget(parent), m_delegate(new CheckedItemDelegate(this))
{
    auto *list = new ShrinkWrappedListView(this);
    list->setShrinkWrapDirections(2);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    // The popover sizes the list only after its rows were first laid out
    // in a smaller viewport; without laying them out again the list keeps
    // a scroll bar that scrolls the first kind away.
    list->setResizeMode(QListView::Adjust);
    if (masks)
        list->setModel(masks);
    list->setItemDelegate(m_delegate);
    m_list = list;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(list);
    m_delegate->reloadIcon();
}

bool PlanItemVisibilityMaskWidget::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        m_delegate->reloadIcon();
        return true;
    }
    return QWidget::event(event);
}
