/*
 * Opens the help window at a topic's page, one window at a time. The topic comes from the caller
 * or, when it names none, from the top of the stack that pushTopic() and popTopic() keep. A fixed
 * table turns the name into a local file address, and a process-wide runner or the wizard shows
 * it.
 */
#include "orbisk/appengine/help_center.h"

#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/project/installed_folders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>

#include <map>

namespace {

// Empty: the help centre wizard.
HelpCenter::WindowRunner &windowRunner()
{
    static HelpCenter::WindowRunner runner;
    return runner;
}

const std::map<QString, QString> &topicPages()
{
    static const std::map<QString, QString> pages = {
        {QStringLiteral("scene_editor"), QStringLiteral("Topics/Scene Editor.htm")},
        {QStringLiteral("scene_tagging"), QStringLiteral("Topics/Scene Tagging.htm")},
        {QStringLiteral("configure_project_states"), QStringLiteral("Topics/Configure Project States.htm")},
    };
    return pages;
}

} // namespace

HelpCenter::HelpCenter(LumekAppEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    m_action = new QAction(this);
    m_action->setShortcut(QKeySequence::HelpContents);
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::triggered, this, &HelpCenter::onActionTriggered);
    // Disabled and hidden until someone enables it; a disabled action ignores its shortcut as
    // well.
    m_action->setEnabled(false);
    m_action->setVisible(false);
    setActionTexts(m_action, tr("Help Center"), QString());
}

HelpCenter::~HelpCenter() = default;

void HelpCenter::setWindowRunner(WindowRunner runner)
{
    windowRunner() = std::move(runner);
}

void HelpCenter::pushTopic(const QString &topic) { m_topics.push_back(topic); }

void HelpCenter::popTopic()
{
    if (!m_topics.empty())
        m_topics.pop_back();
}

QUrl HelpCenter::topicUrl(const QString &topic)
{
    const auto found = topicPages().find(topic);
    return found == topicPages().end() ? QUrl() : pageUrl(found->second);
}

QUrl HelpCenter::pageUrl(const QString &page)
{
    // With no help installed the pages resolve against the working folder.
    const QDir folder(findInstalledFolder(QStringLiteral("help")));
    return QUrl::fromLocalFile(folder.absoluteFilePath(page));
}

QUrl HelpCenter::defaultPageUrl() { return pageUrl(QStringLiteral("Default.htm")); }

void HelpCenter::showTopic(const QString &topic)
{
    // Events still run while the modal window is open, for instance the shortcut again, so a
    // second request is dropped.
    if (m_busy)
        return;
    m_busy = true;
    // A guarded pointer: the widget may be deleted while the window is open, and the focus is then
    // left alone.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QString chosen = topic;
    if (chosen.isEmpty() && !m_topics.empty())
        chosen = m_topics.back();
    // An unknown topic is no error: "scene_editor" leads to Topics/Scene Editor.htm, a name
    // outside the table to an empty address.
    const QUrl url = chosen.isEmpty() ? QUrl() : topicUrl(chosen);
    // A copy: the window may replace the runner while it shows.
    const WindowRunner runner = windowRunner();
    if (runner)
        runner(url, defaultPageUrl());
    else
        WizardLauncher::exec(m_engine, QStringLiteral("HelpCenterHelper"), {url});
    if (focus)
        focus->setFocus();
    m_busy = false;
}

void HelpCenter::onActionTriggered() { showTopic(QString()); }
