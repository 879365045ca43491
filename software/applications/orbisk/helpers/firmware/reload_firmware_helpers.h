/*
 * Declares two helper wizards, one that works on the project's controller and one that works on a
 * single remote device, together with the start and finish pages they need. A wizard holds its
 * NodeWatcher by value, and the pages declared here take a pointer to such a watcher, so wizard
 * and pages look at the same node state. Page changes go through nextPage(), which receives the id
 * of a page and picks what follows. The controller wizard has two extra steps, login and reboot,
 * and two private handlers for the events that end the sending and the reboot.
 */
#pragma once

// Sends the firmware that ships with the program to the project's controller
// (logging in when needed and waiting for its reboot) or to a station, and
// reports the outcome with a Retry.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

class LumekAppEngine;
class LumekHeaderLabel;
class LumekSubtitleLabel;
class LumekTitleLabel;
class NodeController;
class NodeLoginPage;
class QLabel;
class ReloadFirmwarePage;
class UploadFinishedPage;
class WaitForPredicatePage;

class ReloadControllerFirmwareStartPage : public HelperPage
{
    Q_OBJECT

public:
    ReloadControllerFirmwareStartPage(HelperWidget *wizard, NodeWatcher *watcher, const QString &firmwarePath);

    bool isComplete() const override;
    void retranslateUi() override;
    void updateStatus();
    LumekHeaderLabel *header() const { return m_header; }
    QWidget *versionBox() const { return m_versionBox; }
    LumekTitleLabel *installVersion() const { return m_installVersion; }

private:
    void updateVersionInfo();

    NodeWatcher *m_watcher;
    LumekHeaderLabel *m_header;
    QWidget *m_versionBox;
    LumekSubtitleLabel *m_runningLine;
    LumekTitleLabel *m_runningVersion;
    LumekSubtitleLabel *m_installLine;
    LumekTitleLabel *m_installVersion;
    // Has no initialiser here, so the constructor must set it before isComplete() or
    // updateStatus() can read it.
    bool m_fileExists;
};

class ReloadControllerFirmwareFinishPage : public HelperPage
{
    Q_OBJECT

public:
    ReloadControllerFirmwareFinishPage(HelperWidget *wizard, NodeWatcher *watcher);

    void setResult(int code);
    int result() const { return m_result; }
    bool isComplete() const override;
    void retranslateUi() override;
    void updateTexts();
    LumekHeaderLabel *header() const { return m_header; }
    QWidget *comparisonBox() const { return m_comparison; }

private:
    NodeWatcher *m_watcher;
    LumekHeaderLabel *m_header;
    QWidget *m_comparison;
    QLabel *m_controllerVersion;
    // result() gives 3 until setResult() stores another code, so code that reads it early sees
    // this value and not zero.
    int m_result = 3;
};

class ReloadRemoteDeviceFirmwareStartPage : public HelperPage
{
    Q_OBJECT

public:
    ReloadRemoteDeviceFirmwareStartPage(HelperWidget *wizard, NodeWatcher *watcher, const QString &firmwarePath);

    bool isComplete() const override;
    void retranslateUi() override;
    void updateStatus();
    LumekHeaderLabel *header() const { return m_header; }

private:
    NodeWatcher *m_watcher;
    LumekHeaderLabel *m_header;
    bool m_fileExists;
};

class ReloadControllerFirmwareHelper : public HelperWidget
{
    Q_OBJECT

public:
    // The base type is HelperPageId and the enum is unscoped, so its values can be passed as page
    // ids without a cast. Ids belong to one wizard: FirmwarePage is 2 here and 1 in the remote
    // device wizard.
    enum Page : HelperPageId
    {
        StartPage = 0,
        LoginPage = 1,
        FirmwarePage = 2,
        RebootPage = 3,
        FinishPage = 4
    };

    // The image is the installed one unless a path is given.
    ReloadControllerFirmwareHelper(LumekAppEngine *engine, const QString &serial, QWidget *parent = nullptr,
                                   const QString &firmwarePath = QString());
    ~ReloadControllerFirmwareHelper() override;

    void retranslateUi() override;
    void nextPage(HelperPageId current) override;

    // Points into the wizard itself, so the pointer must not be kept after the wizard is gone.
    NodeWatcher *watcher() { return &m_watcher; }
    ReloadControllerFirmwareStartPage *startPage() const { return m_startPage; }
    NodeLoginPage *loginPage() const { return m_loginPage; }
    ReloadFirmwarePage *firmwarePage() const { return m_firmwarePage; }
    WaitForPredicatePage *rebootPage() const { return m_rebootPage; }
    ReloadControllerFirmwareFinishPage *finishPage() const { return m_finishPage; }

private:
    // Declared outside a slots section, so connect these two by member pointer or lambda; a
    // string-based SLOT() would not find them.
    void onFirmwareSent();
    void onRebootSeen();

    NodeController *m_controller;
    // Members are built in the order of declaration, so m_controller is already set when the
    // watcher is constructed. On destruction the watcher goes before the HelperWidget base, so a
    // page deleted by that base must not use the watcher in its destructor.
    NodeWatcher m_watcher;
    ReloadControllerFirmwareStartPage *m_startPage;
    NodeLoginPage *m_loginPage;
    ReloadFirmwarePage *m_firmwarePage;
    WaitForPredicatePage *m_rebootPage;
    ReloadControllerFirmwareFinishPage *m_finishPage;
};

class ReloadRemoteDeviceFirmwareHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        StartPage = 0,
        FirmwarePage = 1,
        ResultPage = 2
    };

    // The target is named by a NodeKey, where the controller wizard takes a serial string.
    ReloadRemoteDeviceFirmwareHelper(LumekAppEngine *engine, const NodeKey &key, QWidget *parent = nullptr,
                                     const QString &firmwarePath = QString());
    ~ReloadRemoteDeviceFirmwareHelper() override;

    void retranslateUi() override;
    void nextPage(HelperPageId current) override;

    ReloadRemoteDeviceFirmwareStartPage *startPage() const { return m_startPage; }
    ReloadFirmwarePage *firmwarePage() const { return m_firmwarePage; }
    UploadFinishedPage *resultPage() const { return m_resultPage; }

private:
    NodeController *m_controller;
    NodeWatcher m_watcher;
    ReloadRemoteDeviceFirmwareStartPage *m_startPage;
    ReloadFirmwarePage *m_firmwarePage;
    UploadFinishedPage *m_resultPage;
};
