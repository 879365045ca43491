#pragma once

// Registers a controller on the local network as a device of the remote
// site the project is connected to: the device is created on the site, and
// the key the cloud service gives it is sent to the controller.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>

class LumekAppEngine;
class LumekCloudFacade;
class NodeController;
class NodeLoginPage;
class ProgressHandler;
class QLineEdit;

class AddToCloudSiteHelperEngine
{
    Q_DECLARE_TR_FUNCTIONS(AddToCloudSiteHelperEngine)

public:
    AddToCloudSiteHelperEngine(NodeController *controller, LumekCloudFacade *cloud, const NodeKey &key);

    void run(ProgressHandler &progress);

    NodeWatcher *watcher() { return &m_watcher; }
    LumekCloudFacade *cloudFacade() const { return m_cloud; }
    NodeController *nodeController() const { return m_controller; }
    void setDeviceName(const QString &name) { m_deviceName = name; }
    const QString &deviceName() const { return m_deviceName; }
    const QString &errorText() const { return m_errorText; }
    QString siteName() const;
    static QString modelName();

private:
    NodeController *m_controller;
    LumekCloudFacade *m_cloud;
    NodeWatcher m_watcher;
    QString m_deviceName;
    QString m_errorText;
};

class AddToCloudSiteStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    AddToCloudSiteStartPage(QWidget *wizard, AddToCloudSiteHelperEngine *engine);

    bool isComplete() const override;
    void retranslateUi() override;

private:
    bool isConnectedToSite() const;

    AddToCloudSiteHelperEngine *m_engine;
};

class AddToCloudSiteDeviceNamePage : public HelperPage
{
    Q_OBJECT

public:
    AddToCloudSiteDeviceNamePage(QWidget *wizard, AddToCloudSiteHelperEngine *engine);

    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;
    QLineEdit *nameEdit() const { return m_edit; }

private:
    AddToCloudSiteHelperEngine *m_engine;
    class LumekTitleLabel *m_title;
    class QLabel *m_question;
    QLineEdit *m_edit;
};

class AddToCloudSiteHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        StartPage = 0,
        DeviceNamePage = 1,
        LoginPage = 2,
        ProgressPage = 3,
        ResultPage = 4
    };

    AddToCloudSiteHelper(LumekAppEngine *engine, const NodeKey &key, QWidget *parent = nullptr);
    ~AddToCloudSiteHelper() override;

    void retranslateUi() override;

    AddToCloudSiteHelperEngine *engine() const { return m_engine.get(); }
    HelperPage *page(Page id) const { return m_pages[id]; }
    HelperInfoPage *resultPage() const { return m_resultPage; }

private:
    void updateResultTitle();

    std::unique_ptr<AddToCloudSiteHelperEngine> m_engine;
    NodeLoginPage *m_loginPage = nullptr;
    HelperInfoPage *m_resultPage = nullptr;
    HelperPage *m_pages[5] = {};
};
