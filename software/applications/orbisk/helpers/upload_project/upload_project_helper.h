/*
 * Declares the wizard that walks the user through an upload. Page ids name the places in its
 * history, the private handlers choose between them, and one key and one watcher, shared with the
 * pages, tell which controller is meant and what state it is in.
 */
#pragma once

// Sends the open project to its controller: readiness, preparation of a
// controller that is not ready, the clock, the login, then the upload and
// its outcome with a retry.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

class CloudUploadSettingsPage;
class IncorrectClockPage;
class LumekAppEngine;
class LumekCloudFacade;
class NodeLoginPage;
class PrepareControllerHelperModule;
class SetNodeClockPage;
class UploadFinishedPage;
class UploadProjectProgressPage;
class UploadProjectStartPage;
class WaitForPredicatePage;

class UploadProjectHelper : public HelperWidget
{
    Q_OBJECT

public:
    // These ids are given to addPage() and compared with the history entries, so they must stay
    // distinct. Their numbers do not fix the order in which pages are shown.
    enum Page
    {
        StartPage = 0,
        ClockWarningPage = 1,
        LoginPage = 2,
        SetClockPage = 3,
        ClockWaitPage = 4,
        CloudSettingsPage = 5,
        ProgressPage = 6,
        FinishedPage = 7
    };
    // The clock may be this far off, in seconds, before the user is warned.
    static constexpr int ClockTolerance = 3600;

    UploadProjectHelper(LumekAppEngine *engine, const QString &serial, QWidget *parent = nullptr);
    ~UploadProjectHelper() override;

    void retranslateUi() override;
    bool start() override;

    NodeEditor *watcher() { return &m_watcher; }
    const NodeKey &nodeKey() const { return m_key; }
    PrepareControllerHelperModule *module() const { return m_module; }
    UploadProjectStartPage *startPage() const { return m_startPage; }
    IncorrectClockPage *clockWarningPage() const { return m_clockPage; }
    NodeLoginPage *loginPage() const { return m_loginPage; }
    SetNodeClockPage *setClockPage() const { return m_setClockPage; }
    WaitForPredicatePage *clockWaitPage() const { return m_clockWaitPage; }
    CloudUploadSettingsPage *cloudSettingsPage() const { return m_cloudPage; }
    UploadProjectProgressPage *progressPage() const { return m_progressPage; }
    UploadFinishedPage *finishedPage() const { return m_finishedPage; }
    bool clockDismissed() const { return m_clockDismissed; }

private:
    // True also for a wrong clock once the user has dismissed the warning.
    bool isClockRight() const;
    bool isDirect() const;
    void onStartNext();
    void onClockChoice(const QVariant &choice);
    void onAuthenticated();
    void backToClockWarning();

    // Declared before m_watcher because members are initialised in this order and the watcher is
    // built from it.
    NodeController *m_controller;
    LumekCloudFacade *m_cloud;
    // The progress page keeps a reference to this key and not a copy, so a change here would reach
    // it too.
    NodeKey m_key;
    NodeEditor m_watcher;
    // Set by choosing to upload anyway and cleared by choosing to set the clock.
    bool m_clockDismissed = false;
    // The constructor fills this pointer and those below, so the handlers use them without a null
    // test.
    UploadProjectStartPage *m_startPage = nullptr;
    PrepareControllerHelperModule *m_module = nullptr;
    IncorrectClockPage *m_clockPage = nullptr;
    NodeLoginPage *m_loginPage = nullptr;
    SetNodeClockPage *m_setClockPage = nullptr;
    WaitForPredicatePage *m_clockWaitPage = nullptr;
    CloudUploadSettingsPage *m_cloudPage = nullptr;
    UploadProjectProgressPage *m_progressPage = nullptr;
    UploadFinishedPage *m_finishedPage = nullptr;
};
