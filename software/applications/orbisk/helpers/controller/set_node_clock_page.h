#pragma once

// Sets a controller's clock, from this computer's clock or as typed, when
// the page is left forward.

#include "orbisk/widgets/util/helper/helper_page.h"

class HelperWidget;
class LumekTitleLabel;
class NodeWatcher;
class QDateEdit;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QTimer;

class SetNodeClockPage : public HelperPage
{
    Q_OBJECT

public:
    SetNodeClockPage(HelperWidget *wizard, NodeWatcher *watcher);

    void retranslateUi() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    QRadioButton *systemChoice() const { return m_system; }
    QRadioButton *manualChoice() const { return m_manual; }
    QTimeEdit *timeEdit() const { return m_time; }
    QDateEdit *dateEdit() const { return m_date; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateSystemTimeText();
    void onManualToggled(bool on);

    NodeWatcher *m_watcher;
    LumekTitleLabel *m_title;
    QRadioButton *m_system;
    QRadioButton *m_manual;
    QLabel *m_timeLabel;
    QTimeEdit *m_time;
    QLabel *m_dateLabel;
    QDateEdit *m_date;
    QTimer *m_timer;
};
