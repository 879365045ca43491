#pragma once

// The modal wizard that changes one controller's settings over the local
// network: addressing, accounts and security, clock and SNTP, storage, the
// watchdog and log level. Every change goes straight to the device; the
// project is never written.

#include "orbisk/helpers/controller_configuration/configure_controller_helper_model.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

class LumekAppEngine;
class LumekHeaderLabel;
class NodeLoginPage;
class WaitForPredicatePage;

// Page 0: why the controller cannot be configured, until it can.
class ConfigureControllerStartPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureControllerStartPage(HelperWidget *wizard, ConfigureControllerHelperModel *model);

    bool isComplete() const override;
    void retranslateUi() override;
    LumekHeaderLabel *header() const { return m_header; }

private:
    void updateTexts();

    ConfigureControllerHelperModel *m_model;
    LumekHeaderLabel *m_header;
};

class ConfigureControllerHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        StartPage = 0,
        RebootWaitPage = 1,
        SecurityPage = 2,
        SecurityWaitPage = 3,
        LoginPage = 4,
        MenuPage = 5,
        NetworkPage = 6,
        NetworkWaitPage = 7,
        UserDatabasePage = 8,
        EditUserPage = 9,
        EditGuestUserPage = 10,
        ClockPage = 11,
        SetClockPage = 12,
        ClockWaitPage = 13,
        SntpPage = 14,
        StoragePage = 15,
        AdvancedPage = 16
    };

    ConfigureControllerHelper(LumekAppEngine *engine, const QString &serial, QWidget *parent = nullptr);
    ConfigureControllerHelper(NodeController *controller, const QString &serial, QWidget *parent = nullptr);

    void retranslateUi() override;
    QString finishButtonText() const override;
    bool start() override;
    bool finish() override { return true; }
    bool cancel() override { return true; }
    bool showHelp() override { return false; }

    ConfigureControllerHelperModel &model() { return m_model; }
    HelperPageId currentPageId() const;
    WaitForPredicatePage *waitPage(HelperPageId id) const;

private:
    void buildPages();
    void addWithButtons(HelperPageId id, HelperPage *page, HelperNavigationMask buttons);
    // The pages that follow a device with a direct address: the menu, the
    // login first, or the security initialisation.
    QList<HelperPageId> pagesForPresentDevice() const;
    void onNodeChanged();
    void onEditStarted();
    void armDiscoveryWait(WaitForPredicatePage *page);

    ConfigureControllerHelperModel m_model;
    NodeLoginPage *m_login = nullptr;
    WaitForPredicatePage *m_rebootWait = nullptr;
    WaitForPredicatePage *m_securityWait = nullptr;
    WaitForPredicatePage *m_networkWait = nullptr;
    WaitForPredicatePage *m_clockWait = nullptr;
};
