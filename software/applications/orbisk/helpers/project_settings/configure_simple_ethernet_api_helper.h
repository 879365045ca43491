#pragma once

// The one-page wizard that sets whether the controller takes commands over
// UDP and where it sends its feedback. Commit is one ordinary undo step on
// the project; the wizard has no undo scope of its own.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

namespace Tarnix {
class IPAddressEdit;
}
using Tarnix::IPAddressEdit;
class LumekAppEngine;
class LumekTitleLabel;
class QLabel;
class QSpinBox;
class SwitchControl;

class ConfigureSimpleEthernetApiPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureSimpleEthernetApiPage(LumekAppEngine *engine, QWidget *wizard);

    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;

    SwitchControl *enableSwitch() const { return m_enable; }
    SwitchControl *feedbackSwitch() const { return m_feedback; }
    QSpinBox *listenPortBox() const { return m_listenPort; }
    QSpinBox *feedbackPortBox() const { return m_feedbackPort; }
    IPAddressEdit *addressEdit() const { return m_address; }
    QWidget *listenContainer() const { return m_listenContainer; }
    QWidget *feedbackContainer() const { return m_feedbackContainer; }

private:
    LumekAppEngine *m_engine;
    LumekTitleLabel *m_title;
    QLabel *m_enableQuestion;
    QLabel *m_note;
    SwitchControl *m_enable;
    QWidget *m_listenContainer;
    QLabel *m_listenLabel;
    QSpinBox *m_listenPort;
    QLabel *m_feedbackQuestion;
    SwitchControl *m_feedback;
    QWidget *m_feedbackContainer;
    QLabel *m_addressLabel;
    IPAddressEdit *m_address;
    QLabel *m_feedbackPortLabel;
    QSpinBox *m_feedbackPort;
};

class ConfigureSimpleEthernetApiHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit ConfigureSimpleEthernetApiHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    void retranslateUi() override;

    ConfigureSimpleEthernetApiPage *page() const { return m_page; }

private:
    ConfigureSimpleEthernetApiPage *m_page;
};
