#pragma once

// The schedule wizard: the project's calendar, with the action that adds an
// event.

#include "orbisk/widgets/util/helper/helper_widget.h"

class LumekAppEngine;
class QAction;

class ScheduleHelper : public HelperWidget
{
    Q_OBJECT
public:
    explicit ScheduleHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~ScheduleHelper() override;
    bool start() override;
    void retranslateUi() override;

    QAction *newEventAction() const { return m_newEvent; }

private:
    LumekAppEngine *m_engine;
    QAction *m_newEvent;
};
