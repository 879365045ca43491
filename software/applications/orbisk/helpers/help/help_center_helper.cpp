/*
 * Shows help articles and the walkthrough list as pages of a wizard. The home page's cards are
 * bound to two shared actions, and the wizard, not the home page, reacts to them by switching
 * pages. The walkthrough page only reports the chosen uuid; both wizards that host it answer by
 * posting an event to the engine and accepting. An article set before start() runs is kept, since
 * start() loads the default page only when the browser has no source.
 */
#include "orbisk/helpers/help/help_center_helper.h"

#include "orbisk/appengine/help_center.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/helpers/wizard_registry.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/support_widget.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The ids serve for registering pages, for switching to them and for the preset page history, so
// they must be unique within this wizard.
enum HelpPageId : HelperPageId
{
    HelpHomeId = 0,
    HelpArticleId = 1,
    HelpListId = 2
};

// Looked up in the HelperWidget context so that both wizards share one translation, and looked up
// on each call so that a change of language is picked up.
QString closeText() { return QCoreApplication::translate("HelperWidget", "Close"); }

// The engine starts it once the wizard's loop has ended.
void startWalkthrough(LumekAppEngine *engine, HelperWidget *wizard, const QUuid &uuid)
{
    // postEvent takes ownership of the event, so it has to be allocated on the heap and must not
    // be deleted here. It returns at once, and accept() is called without waiting for the engine.
    QCoreApplication::postEvent(engine, new StartWalkthroughEvent(uuid));
    wizard->accept();
}

// Only local files are looked up on disk; a web address passes unchecked. An empty URL is not a
// local file either and therefore gives true, which is why openHelpCenter() tests for emptiness
// first. toLocalFile() drops a fragment, so a link to a section is judged by its file alone.
bool isInstalled(const QUrl &url) { return !url.isLocalFile() || QFileInfo::exists(url.toLocalFile()); }

CardButton *chevronCard(QWidget *parent)
{
    auto *card = new CardButton(parent);
    card->cardStyle.flags |= CardStyle::ShowChevron;
    return card;
}

} // namespace

HelpCenterActions::HelpCenterActions(QObject *parent)
    : QObject(parent), documentation(new QAction(this)), walkthroughs(new QAction(this))
{
    retranslate();
}

void HelpCenterActions::retranslate()
{
    documentation->setText(tr("Browse the documentation"));
    walkthroughs->setText(tr("Walkthroughs"));
}

HelpCenterHomePage::HelpCenterHomePage(HelpCenterActions *actions, QWidget *wizard)
    : HelperPage(wizard), m_contact(new QLabel(this)), m_mail(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order here is the order on the page. The documentation card comes first and, as
    // m_cards.first(), also receives the page's focus below, so the list must not be empty.
    for (QAction *action : {actions->documentation, actions->walkthroughs}) {
        CardButton *card = chevronCard(this);
        card->setDefaultAction(action);
        layout->addWidget(card);
        m_cards << card;
    }
    layout->addStretch(1);
    m_contact->setWordWrap(true);
    layout->addWidget(m_contact);
    m_mail->setTextFormat(Qt::RichText);
    m_mail->setOpenExternalLinks(true);
    layout->addWidget(m_mail);
    setFocusProxy(m_cards.first());
}

void HelpCenterHomePage::retranslateUi()
{
    m_contact->setText(tr("Can't find what you are looking for? Contact us."));
    // Escaped because the address is put into HTML. The single arg() call fills both places marked
    // %1, the link target and the visible text.
    const QString address = SupportWidget::feedbackAddress().toHtmlEscaped();
    m_mail->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(address));
}

HelpArticlePage::HelpArticlePage(QWidget *wizard) : HelperPage(wizard), m_browser(new QTextBrowser(this))
{
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setOpenExternalLinks(true);
    QPalette palette = m_browser->palette();
    // Each colour group has its own Base brush, so setting just one would let the background
    // return when the window loses focus or the page is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, Qt::transparent);
    m_browser->setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    // The browser's history decides which of Next and Back the page offers, so each change is
    // passed on for the buttons to be worked out again.
    connect(m_browser, &QTextBrowser::historyChanged, this, [this] {
        emit historyChanged();
        emit validityChanged();
    });
}

bool HelpArticlePage::hasCustomNext() const { return m_browser->isForwardAvailable(); }
bool HelpArticlePage::hasCustomBack() const { return m_browser->isBackwardAvailable(); }
void HelpArticlePage::next() { m_browser->forward(); }
void HelpArticlePage::back() { m_browser->backward(); }

// Built afresh from the browser's state. After following two links and going back once, both
// directions are open and the mask is Next and Back; after clearHistory() it is 0.
HelperNavigationMask HelpArticlePage::customButtons() const
{
    return (m_browser->isForwardAvailable() ? HelperButton::Next : 0) |
           (m_browser->isBackwardAvailable() ? HelperButton::Back : 0);
}

QUrl HelpArticlePage::source() const { return m_browser->source(); }
void HelpArticlePage::setSource(const QUrl &url)
{
    // Missing help never shows a blank page.
    if (!isInstalled(url)) {
        // Only a local URL can get here, so toLocalFile() has a path to show. setPlainText()
        // leaves source() alone: it still gives the last address loaded, or an empty URL if there
        // was none.
        m_browser->setPlainText(tr("The help page %1 could not be found.")
                                    .arg(QDir::toNativeSeparators(url.toLocalFile())));
        return;
    }
    m_browser->setSource(url);
}
void HelpArticlePage::clearHistory() { m_browser->clearHistory(); }

WalkthroughsPage::WalkthroughsPage(LumekAppEngine *engine, QWidget *wizard)
    : HelperPage(wizard), m_engine(engine), m_header(new LumekHeaderLabel(this)),
      m_model(new WalkthroughSortFilterModel(this)), m_view(new QListView(this)), m_reset(chevronCard(this))
{
    m_model->setSourceModel(engine->walkthroughLibrary());
    m_model->sort(0);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    // Rows behave like buttons: a click acts at once and nothing stays selected.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setModel(m_model);
    auto *delegate = new LumekItemDelegate(m_view);
    delegate->cardTemplate().flags |= CardStyle::ShowChevron;
    delegate->cardTemplate().layout = CardStyle::CompactRow;
    m_view->setItemDelegate(delegate);
    m_reset->cardStyle.layout = CardStyle::CompactRow;
    m_reset->setObjectName(QStringLiteral("resetWalkthroughs"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_reset, 1);
    setTabOrder(m_view, m_reset);
    setFocusProxy(m_view);

    // Rows that are not enabled are ignored. The uuid is read from Qt::UserRole + 1, so the
    // walkthrough model has to supply it under that same role.
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.flags() & Qt::ItemIsEnabled)
            emit walkthroughActivated(index.data(Qt::UserRole + 1).toUuid());
    });
    connect(m_reset, &CardButton::clicked, this, &WalkthroughsPage::resetWalkthroughs);
}

void WalkthroughsPage::retranslateUi()
{
    m_header->setTitle(tr("Walkthroughs"));
    m_header->setSubtitle(tr("Let Orbisk guide you through a task."));
    m_reset->setText(tr("Reset all walkthroughs"));
}

void WalkthroughsPage::resetWalkthroughs()
{
    const QVariant answer =
        askQuestion(tr("Do you want to reset all of the walkthrough triggers?"),
                    tr("This will cause all automatically triggered walkthroughs to appear at appropriate times again."),
                    {{tr("Cancel"), 3, false}, {tr("Reset"), 4, true}});
    // The two buttons carry false and true as their values. An invalid answer, one that carries no
    // value, counts as Cancel, and nothing is reset.
    if (answer.isValid() && answer.toBool())
        resetWalkthroughsSeen(*m_engine->versionedSettings());
}

// The home page is built from m_actions, so m_actions must stay declared before m_home in the
// header; the declaration order sets the order of construction.
HelpCenterHelper::HelpCenterHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine), m_actions(new HelpCenterActions(this)),
      m_home(new HelpCenterHomePage(m_actions, this)), m_article(new HelpArticlePage(this)),
      m_walkthroughs(new WalkthroughsPage(engine, this))
{
    addPage(HelpHomeId, m_home);
    m_home->setButtonMask(HelperButton::Finish);
    addPage(HelpArticleId, m_article);
    // Next is not part of this fixed mask; the page reports it through customButtons() while the
    // browser can go forward.
    m_article->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Home);
    addPage(HelpListId, m_walkthroughs);
    m_walkthroughs->setButtonMask(HelperButton::Back | HelperButton::Finish);
    connect(m_walkthroughs, &WalkthroughsPage::walkthroughActivated, this,
            [this](const QUuid &uuid) { startWalkthrough(m_engine, this, uuid); });
    // The default page is loaded on each trigger, even if another article was open. The history is
    // cleared after the load, because loading itself adds an entry, so Back does not lead into
    // articles read earlier.
    connect(m_actions->documentation, &QAction::triggered, this, [this] {
        m_article->setSource(HelpCenter::defaultPageUrl());
        m_article->clearHistory();
        setCurrentPage(HelpArticleId);
    });
    connect(m_actions->walkthroughs, &QAction::triggered, this, [this] { setCurrentPage(HelpListId); });
}

bool HelpCenterHelper::start()
{
    // Keeps an article that openHelpCenter() has already set and otherwise prepares the default
    // page.
    if (m_article->source().isEmpty()) {
        m_article->setSource(HelpCenter::defaultPageUrl());
        m_article->clearHistory();
    }
    return true;
}

bool HelpCenterHelper::showHelp() { return true; }

QString HelpCenterHelper::finishButtonText() const { return closeText(); }

void HelpCenterHelper::retranslateUi()
{
    setHeaderText(QCoreApplication::translate("HelperWidget", "Help Center"));
    // The card texts belong to the actions, and the home page's own retranslateUi() does not touch
    // them.
    m_actions->retranslate();
    HelperWidget::retranslateUi();
}

WalkthroughsHelper::WalkthroughsHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_page(new WalkthroughsPage(engine, this))
{
    addPage(0, m_page);
    // With a single page there is nowhere to go back to, so Finish is the only button.
    m_page->setButtonMask(HelperButton::Finish);
    connect(m_page, &WalkthroughsPage::walkthroughActivated, this,
            [this, engine](const QUuid &uuid) { startWalkthrough(engine, this, uuid); });
}

QString WalkthroughsHelper::finishButtonText() const { return closeText(); }

void WalkthroughsHelper::retranslateUi()
{
    setHeaderText(QCoreApplication::translate("HelperWidget", "Walkthroughs"));
    HelperWidget::retranslateUi();
}

int openHelpCenter(LumekAppEngine *engine, const QUrl &address)
{
    // Created without a parent, so no other object will delete it; its end is left to runHelper().
    auto *wizard = new HelpCenterHelper(engine);
    // A topic page that is not installed leaves the home page in front.
    if (!address.isEmpty() && isInstalled(address)) {
        wizard->articlePage()->setSource(address);
        wizard->setPageHistory({HelpHomeId, HelpArticleId});
    }
    return runHelper(wizard);
}
