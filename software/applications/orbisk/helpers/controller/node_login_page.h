#pragma once

// The page that logs the program in to one controller before a wizard acts
// on it. Owners set the watcher's key and a prompt, show the page only when
// a login is needed and move on when it reports the login.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "hardware/controller_network/node_watcher.h"

class HelperLoginWidget;
class HelperWidget;
class LumekHeaderLabel;
class NodeController;

class NodeLoginPage : public HelperPage
{
    Q_OBJECT

public:
    NodeLoginPage(HelperWidget *wizard, NodeController *controller);

    NodeWatcher *watcher() { return &m_watcher; }
    void setPrompt(const QString &prompt);
    // True without a login when none is needed; emits authenticated on success.
    bool tryLogin();

    void retranslateUi() override;
    bool isComplete() const override;
    bool hasCustomNext() const override;
    void next() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    LumekHeaderLabel *header() const { return m_header; }
    HelperLoginWidget *form() const { return m_form; }

signals:
    void authenticated();

private:
    bool canLogin() const;
    void updateTexts();

    NodeController *m_controller;
    NodeWatcher m_watcher;
    LumekHeaderLabel *m_header;
    HelperLoginWidget *m_form;
};
