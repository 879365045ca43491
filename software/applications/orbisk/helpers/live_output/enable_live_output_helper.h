/*
 * Declares a wizard made of a start page, a login page and a finish page around one NodeWatcher.
 * The helper holds the watcher and the texts by value; the start page is handed pointers to both,
 * the finish page a pointer to the texts. The highlight classes derive from the live-output ones,
 * so a change to the base pages or to the flow reaches both wizards.
 */
#pragma once

// Guards the two output modes of the live-output manager: names what keeps
// the project's controller from being ready, waits until it is, logs in if
// needed, and on Finish lets the manager switch the mode on. Live output
// and highlight differ only in their texts.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

class LiveOutputManager;
class LumekHeaderLabel;
class NodeController;
class NodeLoginPage;

// The texts that differ between the two wizards.
struct EnableOutputTexts
{
    QString header;
    QString loginPrompt;
    QString unavailable;
    QString notViaCloud;
    QString finishTitle;
    QString finishSubtitle;
};

class EnableLiveOutputStartPage : public HelperPage
{
    Q_OBJECT

public:
    EnableLiveOutputStartPage(NodeWatcher *watcher, const EnableOutputTexts *texts, QWidget *wizard);

    bool isComplete() const override;
    bool isRunningThisProject() const;
    void updateHeader();
    // Translation has no path of its own: the whole header is set by updateHeader().
    void retranslateUi() override { updateHeader(); }
    LumekHeaderLabel *header() const { return m_header; }

private:
    NodeWatcher *m_watcher;
    const EnableOutputTexts *m_texts;
    LumekHeaderLabel *m_header;
};

// Adds no behaviour. The constructor is inherited, and Q_OBJECT gives the page its own class name
// in the meta-object system.
class EnablePatchHighlightStartPage : public EnableLiveOutputStartPage
{
    Q_OBJECT

public:
    using EnableLiveOutputStartPage::EnableLiveOutputStartPage;
};

class EnableLiveOutputFinishPage : public HelperInfoPage
{
    Q_OBJECT

public:
    EnableLiveOutputFinishPage(const EnableOutputTexts *texts, QWidget *wizard);
    void retranslateUi() override;

private:
    const EnableOutputTexts *m_texts;
};

class EnablePatchHighlightFinishPage : public EnableLiveOutputFinishPage
{
    Q_OBJECT

public:
    using EnableLiveOutputFinishPage::EnableLiveOutputFinishPage;
};

class EnableLiveOutputHelper : public HelperWidget
{
    Q_OBJECT

public:
    EnableLiveOutputHelper(NodeController *controller, LiveOutputManager *manager, const NodeKey &key,
                           QWidget *parent = nullptr);

    bool start() override;
    void retranslateUi() override;

    NodeWatcher *watcher() { return &m_watcher; }
    EnableLiveOutputStartPage *startPage() const { return m_start; }
    NodeLoginPage *loginPage() const { return m_login; }
    HelperPage *finishPage() const { return m_finish; }

protected:
    // An empty tag that only selects the protected constructor. A virtual call to texts() made
    // while the base part is being built would reach the base version, not the override.
    struct HighlightKind
    {
    };
    EnableLiveOutputHelper(NodeController *controller, LiveOutputManager *manager, const NodeKey &key,
                           QWidget *parent, HighlightKind);
    virtual EnableOutputTexts texts() const;

private:
    void build(NodeController *controller, bool highlight);
    void onNodeChanged();
    void moveOn();

    LiveOutputManager *m_manager;
    NodeWatcher m_watcher;
    // Members are destroyed before the base class deletes child widgets, so a page must not read
    // the watcher or the texts in its destructor.
    EnableOutputTexts m_texts;
    // The page pointers start out null, and the accessors above return them as they are.
    EnableLiveOutputStartPage *m_start = nullptr;
    NodeLoginPage *m_login = nullptr;
    HelperPage *m_finish = nullptr;
};

class EnablePatchHighlightHelper : public EnableLiveOutputHelper
{
    Q_OBJECT

public:
    EnablePatchHighlightHelper(NodeController *controller, LiveOutputManager *manager, const NodeKey &key,
                               QWidget *parent = nullptr);

protected:
    EnableOutputTexts texts() const override;
};
