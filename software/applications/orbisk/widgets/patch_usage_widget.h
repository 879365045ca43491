#pragma once

// The patch page's line on how many channels the project's patch uses, and
// of how many when the project has a capacity.

#include "tarnix_widgets/translatable_widget.h"

#include <QLabel>

class LumekAppEngine;
class PatchUsage;

class PatchUsageWidget : public TranslatableWidget<QLabel, Ui::NoForm>
{
    Q_OBJECT

public:
    PatchUsageWidget(LumekAppEngine *engine, QWidget *parent);
    // Over a usage object alone, for callers without an engine.
    PatchUsageWidget(PatchUsage *usage, QWidget *parent);

    void retranslateUi() override;

private:
    PatchUsage *m_usage;
};
