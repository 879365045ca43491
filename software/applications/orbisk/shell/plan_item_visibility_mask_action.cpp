/*
 * Keeps the filter action's icon in step with the plan's visibility masks. A mask change and a
 * theme change both end in updateIcon, which picks one of two icons loaded beforehand.
 */
#include "orbisk/shell/plan_item_visibility_mask_action.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/plan/plan_item_visibility_masks.h"

#include <QFileInfo>

PlanItemVisibilityMaskAction::PlanItemVisibilityMaskAction(LumekAppEngine* engine, QObject* parent)
    : PopoverWidgetAction(parent), m_masks(engine ? engine->planItemVisibilityMasks() : nullptr),
      m_content(std::make_unique<PlanItemVisibilityMaskWidget>(engine))
{
    setWidget(m_content.get());
    // Without an engine there are no masks: nothing is connected and the normal icon stays.
    if (m_masks)
        connect(m_masks, &PlanItemVisibilityMasks::itemMaskChanged, this, &PlanItemVisibilityMaskAction::updateIcon);
    applyTheme();
}

PlanItemVisibilityMaskAction::~PlanItemVisibilityMaskAction() = default;

namespace {

// Before the theme's search path is set there is nothing to load.
QIcon filterIcon(const QString &path) { return QFileInfo::exists(path) ? QIcon(path) : QIcon(); }

} // namespace

void PlanItemVisibilityMaskAction::applyTheme()
{
    // Both icons are loaded before updateIcon runs, as it would otherwise show the previous
    // theme's icon again.
    m_normalIcon = filterIcon(QStringLiteral("tnrl:/icons/filter.svg"));
    m_activeIcon = filterIcon(QStringLiteral("tnrl:/icons/filter_active.svg"));
    updateIcon();
}

void PlanItemVisibilityMaskAction::updateIcon()
{
    m_showsActive = m_masks && m_masks->anyHidden();
    setIcon(m_showsActive ? m_activeIcon : m_normalIcon);
}
