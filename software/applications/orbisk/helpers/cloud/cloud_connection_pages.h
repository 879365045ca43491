#pragma once

// The four visible pages of the cloud connection module; each works through
// the module's configurator, which moves the wizard between them.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include <cstdint>

class CardButton;
class CloudConnectionConfigurator;
class CloudTwoFactorAuthenticationWidget;
class HelperLoginWidget;
class LumekHeaderLabel;
class LumekSubtitleLabel;
class LumekTitleLabel;
class QLineEdit;
class QStackedWidget;

namespace Cloud {
enum LoginState : int32_t;
}

class ConfigureCloudConnectionPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureCloudConnectionPage(CloudConnectionConfigurator *configurator, QWidget *wizard);

    void retranslateUi() override;
    void entered() override;

    LumekTitleLabel *titleLabel() const { return m_title; }
    // In the order of the configurator's actions: connect, login, logout,
    // change portal, change site, disconnect.
    CardButton *card(int index) const { return index >= 0 && index < 6 ? m_cards[index] : nullptr; }

private:
    void setDescription(CardButton *card, const QString &text);

    CloudConnectionConfigurator *m_configurator;
    LumekTitleLabel *m_title;
    CardButton *m_cards[6];
};

class SelectCloudPortalPage : public HelperPage
{
    Q_OBJECT

public:
    static const QString LastOriginDomainKey;

    SelectCloudPortalPage(CloudConnectionConfigurator *configurator, QWidget *wizard);

    void commit();

    void retranslateUi() override;
    void entered() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;

    QLineEdit *domainField() const { return m_domain; }

signals:
    void activated();

private:
    CloudConnectionConfigurator *m_configurator;
    LumekTitleLabel *m_title;
    LumekSubtitleLabel *m_subtitle;
    QLineEdit *m_domain;
};

class CloudLoginPage : public HelperPage
{
    Q_OBJECT

public:
    enum class Step : int
    {
        Idle = 0,
        Ready = 1,
        LoggingIn = 2,
        CodeRequired = 3,
        VerifyingCode = 4,
        LoggedIn = 5
    };
    static const QString LastUsernameKey;

    CloudLoginPage(CloudConnectionConfigurator *configurator, QWidget *wizard);

    void login();
    Step step() const { return m_step; }

    void retranslateUi() override;
    void entered() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;

    LumekHeaderLabel *header() const { return m_header; }
    HelperLoginWidget *loginWidget() const { return m_login; }
    CloudTwoFactorAuthenticationWidget *codeWidget() const { return m_code; }
    QStackedWidget *stack() const { return m_stack; }

signals:
    void activated();

private:
    void onLoginResult(uint64_t request, Cloud::LoginState state, const QString &error);
    void onCodeResult(uint64_t request, bool accepted, const QString &error);
    void setStep(Step step);
    void updateHeader();
    void storeUsername();

    CloudConnectionConfigurator *m_configurator;
    LumekHeaderLabel *m_header;
    HelperLoginWidget *m_login;
    CloudTwoFactorAuthenticationWidget *m_code;
    QStackedWidget *m_stack;
    Step m_step = Step::Idle;
    // Counts the requests sent, so that an answer to one given up is ignored
    // even when the page has since sent another of the same kind.
    uint64_t m_request = 0;
};

class SelectCloudSitePage : public HelperListPage
{
    Q_OBJECT

public:
    SelectCloudSitePage(CloudConnectionConfigurator *configurator, QWidget *wizard);

    void commit();

    void retranslateUi() override;
    void entered() override;
    bool isComplete() const override;

private:
    void updateSubtitle();

    CloudConnectionConfigurator *m_configurator;
};
