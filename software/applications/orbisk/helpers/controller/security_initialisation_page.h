#pragma once

// Initialises the security of a controller that reports itself
// uninitialised: with security on, the first account's name and password.

#include "orbisk/widgets/util/helper/helper_page.h"

#include <memory>

class HelperWidget;
class LumekHeaderLabel;
class NodeEditor;
class PasswordEditValidator;
class PasswordEditWidget;
class QLabel;
class SwitchControl;
class UsernameEditValidator;
class UsernameEditWidget;

class SecurityInitialisationPage : public HelperPage
{
    Q_OBJECT

public:
    SecurityInitialisationPage(HelperWidget *wizard, NodeEditor *editor);
    ~SecurityInitialisationPage() override;

    void retranslateUi() override;
    bool isComplete() const override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    SwitchControl *switchControl() const { return m_switch; }
    UsernameEditWidget *usernameEdit() const { return m_username; }
    PasswordEditWidget *passwordEdit() const { return m_password; }

private:
    void updateTexts();
    void onToggled(bool on);

    NodeEditor *m_editor;
    bool m_enabled = false;
    std::shared_ptr<UsernameEditValidator> m_usernameValidator;
    std::shared_ptr<PasswordEditValidator> m_passwordValidator;
    LumekHeaderLabel *m_header;
    QLabel *m_question;
    SwitchControl *m_switch;
    UsernameEditWidget *m_username;
    PasswordEditWidget *m_password;
};
