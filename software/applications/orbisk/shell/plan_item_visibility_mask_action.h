#pragma once

#include "orbisk/widgets/plan/plan_item_visibility_mask_widget.h"

#include "tarnix_widgets/popover_widget_action.h"

#include <QIcon>
#include <QWidget>

#include <memory>

class LumekAppEngine;
class PlanItemVisibilityMasks;

// The plan's "Filter..." action: opens the mask popover and shows the active
// icon while some kind of item is hidden.
class PlanItemVisibilityMaskAction : public PopoverWidgetAction
{
    Q_OBJECT
public:
    PlanItemVisibilityMaskAction(LumekAppEngine* engine, QObject* parent = nullptr);
    ~PlanItemVisibilityMaskAction() override;

    void applyTheme();
    bool showsActiveIcon() const { return m_showsActive; }

private:
    void updateIcon();

    PlanItemVisibilityMasks* m_masks;
    std::unique_ptr<PlanItemVisibilityMaskWidget> m_content;
    QIcon m_normalIcon;
    QIcon m_activeIcon;
    bool m_showsActive = false;
};
