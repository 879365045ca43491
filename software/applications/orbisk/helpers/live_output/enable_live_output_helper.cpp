/*
 * Leads the user to enabling an output on one node, by way of a page that explains what stands in
 * the way, a login page and a closing page. The wizard owns the node watcher and the texts, and
 * its pages work on them through pointers. A node change drives the flow: the start page rewrites
 * its explanation, and the wizard refreshes the manager's availability and changes page to suit.
 * The highlight wizard reuses all this with its own start and finish pages and its own texts.
 */
#include "orbisk/helpers/live_output/enable_live_output_helper.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "tarnix_core/archive/database.h"

#include <QVBoxLayout>

namespace {

enum OutputPageId : HelperPageId
{
    OutputStartId = 0,
    OutputLoginId = 1,
    OutputFinishId = 2
};

} // namespace

// Keeps the addresses of the watcher and the texts, so both must outlive its use of them. The
// header stays empty until updateHeader() is first called.
EnableLiveOutputStartPage::EnableLiveOutputStartPage(NodeWatcher *watcher, const EnableOutputTexts *texts,
                                                     QWidget *wizard)
    : HelperPage(wizard), m_watcher(watcher), m_texts(texts), m_header(new LumekHeaderLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addStretch(1);
    connect(watcher, &NodeWatcher::nodeChanged, this, &EnableLiveOutputStartPage::updateHeader);
}

// A null uuid means that the node runs no project. Without that test, such a node would match
// whenever the current database's uuid was null too.
bool EnableLiveOutputStartPage::isRunningThisProject() const
{
    const QUuid running = m_watcher->nodeInfo().config.uuid;
    return !running.isNull() && running == Archive::databaseUuid(Archive::currentDatabaseId());
}

// updateHeader() explains these conditions one at a time. A condition added only here would show
// the unavailable title with no reason under it.
bool EnableLiveOutputStartPage::isComplete() const
{
    return m_watcher->hasDirectAddress() && m_watcher->isPresent() && m_watcher->sameNetwork() &&
           m_watcher->sameFirmware() && isRunningThisProject();
}

// Names only the first obstacle, so the order of the tests matters. A node on the wrong network
// that also has different firmware reports just the network; the firmware message follows once
// that is solved. The null uuid is tested before isRunningThisProject(), which is false in both
// cases, to tell no project from a different one. With no obstacle left the subtitle is empty.
void EnableLiveOutputStartPage::updateHeader()
{
    const QString name = m_watcher->displayName();
    m_header->setTitle(isComplete() ? QString() : m_texts->unavailable);
    QString subtitle;
    if (m_watcher->key().serial.isEmpty())
        subtitle = tr("An %1 has not been assigned to the project.").arg(m_watcher->modelName());
    else if (!m_watcher->isReachable())
        subtitle = tr("%1 is not online.").arg(name);
    else if (!m_watcher->hasDirectAddress())
        subtitle = m_texts->notViaCloud;
    else if (!m_watcher->isPresent())
        subtitle = tr("The security settings of %1 need to be initialised before it can be used.").arg(name);
    else if (!m_watcher->sameNetwork())
        subtitle = tr("%1 is on the wrong network.").arg(name);
    else if (!m_watcher->sameFirmware())
        subtitle = tr("%1 is running a different firmware version. Try reloading the firmware.").arg(name);
    else if (m_watcher->nodeInfo().config.uuid.isNull())
        subtitle = tr("%1 is not running a project. Try uploading this project.").arg(name);
    else if (!isRunningThisProject())
        subtitle = tr("%1 is running a different project. Try uploading this project.").arg(name);
    m_header->setSubtitle(subtitle);
    emit validityChanged();
}

EnableLiveOutputFinishPage::EnableLiveOutputFinishPage(const EnableOutputTexts *texts, QWidget *wizard)
    : HelperInfoPage(wizard), m_texts(texts)
{
}

void EnableLiveOutputFinishPage::retranslateUi()
{
    setTitle(m_texts->finishTitle);
    setSubtitle(m_texts->finishSubtitle);
}

EnableLiveOutputHelper::EnableLiveOutputHelper(NodeController *controller, LiveOutputManager *manager,
                                               const NodeKey &key, QWidget *parent)
    : HelperWidget(parent), m_manager(manager), m_watcher(controller)
{
    // The key is set before build(), which copies it to the login page and only then connects
    // nodeChanged to the wizard.
    m_watcher.setKey(key);
    build(controller, false);
}

// The unnamed last parameter only selects this overload. The page classes are chosen this way
// because a virtual call made during construction would not reach the derived class.
EnableLiveOutputHelper::EnableLiveOutputHelper(NodeController *controller, LiveOutputManager *manager,
                                               const NodeKey &key, QWidget *parent, HighlightKind)
    : HelperWidget(parent), m_manager(manager), m_watcher(controller)
{
    m_watcher.setKey(key);
    build(controller, true);
}

void EnableLiveOutputHelper::build(NodeController *controller, bool highlight)
{
    if (highlight) {
        m_start = new EnablePatchHighlightStartPage(&m_watcher, &m_texts, this);
        m_finish = new EnablePatchHighlightFinishPage(&m_texts, this);
    } else {
        m_start = new EnableLiveOutputStartPage(&m_watcher, &m_texts, this);
        m_finish = new EnableLiveOutputFinishPage(&m_texts, this);
    }
    m_login = new NodeLoginPage(this, controller);
    // The login page has a watcher of its own, which has to follow the same node.
    m_login->watcher()->setKey(m_watcher.key());
    addPage(OutputStartId, m_start);
    // There is no Next here: onNodeChanged() leaves this page by itself once the output becomes
    // available.
    m_start->setButtonMask(HelperButton::Cancel);
    addPage(OutputLoginId, m_login);
    m_login->setButtonMask(HelperButton::Next | HelperButton::Cancel);
    addPage(OutputFinishId, m_finish);
    m_finish->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    // A successful login goes straight to the closing page without waiting for Next.
    connect(m_login, &NodeLoginPage::authenticated, this, [this] { setCurrentPage(OutputFinishId); });
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &EnableLiveOutputHelper::onNodeChanged);
}

EnableOutputTexts EnableLiveOutputHelper::texts() const
{
    // The values are matched to the struct's fields by position, so their order must stay the same
    // here and in the highlight version.
    return {tr("Live Output"),
            tr("You must log in to enable the live output."),
            tr("Live output is unavailable."),
            tr("Live output is not supported via cloud."),
            tr("Live output is now available."),
            tr("Press Finish to enable live output.")};
}

void EnableLiveOutputHelper::moveOn() { setCurrentPage(m_watcher.isUnavailable() ? OutputFinishId : OutputLoginId); }

bool EnableLiveOutputHelper::start()
{
    // A missing manager is treated like an availability of 0: the start page is shown.
    if (m_manager && m_manager->availability() != 0)
        moveOn();
    else
        setCurrentPage(OutputStartId);
    return true;
}

// The availability is refreshed before it is read, so the decision rests on the node's new state.
// If it is 0, the login and finish pages fall back to the start page, and a start page already in
// front is left alone. If it is not 0, only the start page moves on, so a login in progress is not
// interrupted.
void EnableLiveOutputHelper::onNodeChanged()
{
    if (m_manager)
        m_manager->refreshAvailability();
    if (!m_manager || m_manager->availability() == 0) {
        if (currentPage() != m_start)
            returnToPage(OutputStartId);
        return;
    }
    if (currentPage() == m_start)
        moveOn();
}

void EnableLiveOutputHelper::retranslateUi()
{
    // Filled before anything else because the pages read m_texts through their pointers, and
    // updateHeader() below already uses it.
    m_texts = texts();
    setHeaderText(m_texts.header);
    m_login->setPrompt(m_texts.loginPrompt);
    m_start->updateHeader();
    HelperWidget::retranslateUi();
}

EnablePatchHighlightHelper::EnablePatchHighlightHelper(NodeController *controller, LiveOutputManager *manager,
                                                       const NodeKey &key, QWidget *parent)
    : EnableLiveOutputHelper(controller, manager, key, parent, HighlightKind{})
{
}

EnableOutputTexts EnablePatchHighlightHelper::texts() const
{
    return {tr("Highlight"),
            tr("You must log in to enable the highlighting."),
            tr("Highlight is unavailable."),
            tr("Highlight is not supported via cloud."),
            tr("Highlight is now available."),
            tr("Press Finish to enable highlight.")};
}
