#pragma once

// The in-application help: a home page (browse the documentation, or start
// a walkthrough), the article browser and the walkthrough list. Choosing a
// walkthrough closes the wizard; the engine starts it once the wizard's loop
// has ended. Nothing in the project changes.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include <QObject>
#include <QUrl>
#include <QUuid>

class CardButton;
class LumekAppEngine;
class LumekHeaderLabel;
class QAction;
class QLabel;
class QListView;
class QTextBrowser;
class WalkthroughSortFilterModel;

class HelpCenterActions : public QObject
{
    Q_OBJECT

public:
    explicit HelpCenterActions(QObject *parent = nullptr);
    void retranslate();

    QAction *documentation;
    QAction *walkthroughs;
};

class HelpCenterHomePage : public HelperPage
{
    Q_OBJECT

public:
    HelpCenterHomePage(HelpCenterActions *actions, QWidget *wizard);
    void retranslateUi() override;

    QList<CardButton *> cards() const { return m_cards; }
    QLabel *mailLabel() const { return m_mail; }

private:
    QList<CardButton *> m_cards;
    QLabel *m_contact;
    QLabel *m_mail;
};

class HelpArticlePage : public HelperPage
{
    Q_OBJECT

public:
    explicit HelpArticlePage(QWidget *wizard);

    bool hasCustomNext() const override;
    bool hasCustomBack() const override;
    void next() override;
    void back() override;
    HelperNavigationMask customButtons() const override;

    QUrl source() const;
    void setSource(const QUrl &url);
    void clearHistory();
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};

class WalkthroughsPage : public HelperPage
{
    Q_OBJECT

public:
    WalkthroughsPage(LumekAppEngine *engine, QWidget *wizard);
    void retranslateUi() override;

    QListView *view() const { return m_view; }
    CardButton *resetButton() const { return m_reset; }

signals:
    void walkthroughActivated(const QUuid &uuid);

private:
    void resetWalkthroughs();

    LumekAppEngine *m_engine;
    LumekHeaderLabel *m_header;
    WalkthroughSortFilterModel *m_model;
    QListView *m_view;
    CardButton *m_reset;
};

class HelpCenterHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit HelpCenterHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    bool start() override;
    bool showHelp() override;
    QString finishButtonText() const override;
    void retranslateUi() override;

    HelpCenterActions *actions() const { return m_actions; }
    HelpCenterHomePage *homePage() const { return m_home; }
    HelpArticlePage *articlePage() const { return m_article; }
    WalkthroughsPage *walkthroughsPage() const { return m_walkthroughs; }

private:
    LumekAppEngine *m_engine;
    HelpCenterActions *m_actions;
    HelpCenterHomePage *m_home;
    HelpArticlePage *m_article;
    WalkthroughsPage *m_walkthroughs;
};

class WalkthroughsHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit WalkthroughsHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    QString finishButtonText() const override;
    void retranslateUi() override;

    WalkthroughsPage *page() const { return m_page; }

private:
    WalkthroughsPage *m_page;
};

// Runs the help centre modally, at the article when one is given (the home
// page behind it), and destroys it.
int openHelpCenter(LumekAppEngine *engine, const QUrl &address);
