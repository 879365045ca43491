/*
 * Writes the used channel count into a label, again on every change of the usage.
 */
#include "orbisk/widgets/patch_usage_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/online_notification_monitor.h"

PatchUsageWidget::PatchUsageWidget(LumekAppEngine *engine, QWidget *parent)
    : PatchUsageWidget(engine ? engine->patchUsage() : nullptr, parent)
{
}

PatchUsageWidget::PatchUsageWidget(PatchUsage *usage, QWidget *parent) : TranslatableWidget(parent), m_usage(usage)
{
    if (m_usage)
        connect(m_usage, &PatchUsage::usageChanged, this, &PatchUsageWidget::retranslateUi);
}

void PatchUsageWidget::retranslateUi()
{
    // Without a usage object both counts are 0, which gives the text without a capacity.
    const quint32 used = m_usage ? quint32(m_usage->used()) : 0;
    const quint32 total = m_usage ? quint32(m_usage->total()) : 0;
    // The percentage is rounded down, so 100 of 512 reads 19%. The 64-bit product cannot overflow.
    if (total != 0)
        setText(tr("Used %1 of %n channel(s) (%2%)", nullptr, int(total))
                    .arg(used)
                    .arg(quint32(quint64(used) * 100 / total)));
    else
        setText(tr("Used %n channel(s)", nullptr, int(used)));
}
