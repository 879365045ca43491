#include "orbisk/helpers/controller_log/controller_log_viewer_helper.h"

#include "orbisk/helpers/controller/controller_device.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "hardware/controller_network/node_controller.h"

#include <QAction>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSizePolicy>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

enum LogPageId : HelperPageId
{
    ViewerStartPage = 0,
    ViewerLogPage = 1,
    ViewerLoginPage = 2
};

} // namespace

ControllerLogViewerHelperModel::ControllerLogViewerHelperModel(NodeController *controller, const QString &serial,
                                                               QObject *parent)
    : QObject(parent), m_controller(controller), m_watcher(controller), m_clear(new QAction(this))
{
    m_watcher.setKey(NodeKey{ControllerDeviceType, serial});
    m_document.setDocumentLayout(new QPlainTextDocumentLayout(&m_document));
    m_document.setUndoRedoEnabled(false);
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(RenderDelayMs);
    connect(&m_renderTimer, &QTimer::timeout, this, &ControllerLogViewerHelperModel::render);
    m_receivingTimer.setSingleShot(true);
    m_receivingTimer.setInterval(ReceivingAtMostMs);
    // An empty log stops showing "Receiving".
    connect(&m_receivingTimer, &QTimer::timeout, this, [this] {
        if (m_state != Shown)
            setState(Shown);
    });
    if (controller)
        connect(controller, &NodeController::nodeLogMessage, this, &ControllerLogViewerHelperModel::receive);
    updateIcons();
    retranslate();
}

void ControllerLogViewerHelperModel::receive(const NodeKey &key, const QByteArray &bytes)
{
    if (!(key == m_watcher.key()))
        return;
    m_buffer.append(bytes);
    // Chunks within the delay render once.
    if (!m_renderTimer.isActive())
        m_renderTimer.start();
}

void ControllerLogViewerHelperModel::render()
{
    ++m_renders;
    m_document.clear();
    const QString text = m_buffer.render();
    if (!text.isEmpty()) {
        QTextCursor cursor(&m_document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    if (m_state != Shown)
        setState(Shown);
}

void ControllerLogViewerHelperModel::setStreaming(bool on)
{
    const int next = !on ? Stopped : (m_state == Idle ? Receiving : Shown);
    if (next != m_state)
        setState(next);
    if (m_controller)
        m_controller->setLogNode(m_watcher.key(), on);
    if (on) {
        m_receivingTimer.start();
    } else {
        m_receivingTimer.stop();
        m_buffer.clear();
    }
}

void ControllerLogViewerHelperModel::clearLog()
{
    if (m_controller)
        m_controller->clearNodeLog(m_watcher.key());
    m_buffer.clear();
    render();
}

void ControllerLogViewerHelperModel::retranslate()
{
    setActionTexts(m_clear, tr("Clear log..."), tr("Permanently delete log history"));
}

void ControllerLogViewerHelperModel::updateIcons() { m_clear->setIcon(themeIcon(QStringLiteral("delete"))); }

void ControllerLogViewerHelperModel::setState(int state)
{
    m_state = state;
    emit stateChanged();
}

ControllerLogViewerStartPage::ControllerLogViewerStartPage(ControllerLogViewerHelperModel *model, QWidget *wizard)
    : HelperPage(wizard), m_model(model), m_header(new LumekHeaderLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addStretch(1);
    connect(model->watcher(), &NodeWatcher::nodeChanged, this, &ControllerLogViewerStartPage::updateTexts);
}

bool ControllerLogViewerStartPage::isComplete() const
{
    NodeWatcher *watcher = m_model->watcher();
    return watcher->hasDirectAddress() && watcher->isPresent() && watcher->sameFirmware() && watcher->sameNetwork();
}

void ControllerLogViewerStartPage::retranslateUi() { updateTexts(); }

void ControllerLogViewerStartPage::updateTexts()
{
    NodeWatcher *watcher = m_model->watcher();
    const bool complete = isComplete();
    m_header->setTitle(complete ? QString() : tr("The log cannot be viewed."));
    QString subtitle;
    if (watcher->key().serial.isEmpty())
        subtitle = tr("An %1 has not been assigned to the project.").arg(watcher->modelName());
    else if (!watcher->isReachable())
        subtitle = tr("%1 is not online.").arg(watcher->displayName());
    else if (!watcher->hasDirectAddress())
        subtitle = tr("Viewing the log is not supported via cloud.");
    else if (!watcher->sameNetwork())
        subtitle = tr("%1 is on the wrong network.").arg(watcher->displayName());
    else if (!watcher->sameFirmware())
        subtitle = tr("%1 is running a different firmware version.").arg(watcher->displayName());
    m_header->setSubtitle(subtitle);
    emit validityChanged();
}

ControllerLogViewerPage::ControllerLogViewerPage(ControllerLogViewerHelperModel *model, QWidget *wizard)
    : HelperPage(wizard), m_model(model), m_title(new LumekTitleLabel(this)), m_toolBar(new QToolBar(this)),
      m_text(new QPlainTextEdit(this))
{
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(model->clearAction());
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setDocument(model->document());
    QPalette palette = m_text->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, Qt::transparent);
    m_text->setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_text, 1);
    connect(model, &ControllerLogViewerHelperModel::stateChanged, this, &ControllerLogViewerPage::updateTitle);
    connect(model->document(), &QTextDocument::contentsChanged, this, [this] {
        updateTitle();
        updateVisibility();
    });
}

void ControllerLogViewerPage::entered()
{
    updateVisibility();
    updateTitle();
    m_model->setStreaming(true);
}

bool ControllerLogViewerPage::canLeave(HelperLeaveReason)
{
    m_model->setStreaming(false);
    return true;
}

void ControllerLogViewerPage::retranslateUi() { updateTitle(); }

void ControllerLogViewerPage::updateTitle()
{
    const QString name = m_model->watcher()->displayName();
    if (m_model->state() == ControllerLogViewerHelperModel::Receiving)
        m_title->setText(tr("Receiving log from %1...").arg(name));
    else if (m_model->isEmpty())
        m_title->setText(tr("%1's log is empty").arg(name));
    else
        m_title->setText(tr("%1's log").arg(name));
}

void ControllerLogViewerPage::updateVisibility()
{
    const bool content = !m_model->isEmpty();
    m_toolBar->setVisible(content);
    m_text->setVisible(content);
}

ControllerLogViewerHelper::ControllerLogViewerHelper(LumekAppEngine *engine, const QString &serial, QWidget *parent)
    : ControllerLogViewerHelper(engine->nodeController(), serial, parent)
{
}

ControllerLogViewerHelper::ControllerLogViewerHelper(NodeController *controller, const QString &serial,
                                                     QWidget *parent)
    : HelperWidget(parent), m_model(controller, serial), m_start(new ControllerLogViewerStartPage(&m_model, this)),
      m_log(new ControllerLogViewerPage(&m_model, this)), m_login(new NodeLoginPage(this, controller))
{
    addPage(ViewerStartPage, m_start);
    m_start->setButtonMask(HelperButton::Cancel);
    addPage(ViewerLogPage, m_log);
    m_log->setButtonMask(HelperButton::Finish);
    addPage(ViewerLoginPage, m_login);
    m_login->setButtonMask(HelperButton::Back | HelperButton::Next);
    m_login->watcher()->setKey(m_model.watcher()->key());
    connect(m_model.watcher(), &NodeWatcher::nodeChanged, this, &ControllerLogViewerHelper::onNodeChanged);
    connect(m_model.clearAction(), &QAction::triggered, this, &ControllerLogViewerHelper::askToClear);
    connect(m_login, &NodeLoginPage::authenticated, this, [this] {
        m_model.clearLog();
        returnToPage(ViewerLogPage);
    });
}

bool ControllerLogViewerHelper::start()
{
    NodeWatcher *watcher = m_model.watcher();
    if (watcher->sameFirmware() && watcher->sameNetwork())
        setPageHistory({ViewerStartPage, ViewerLogPage});
    else
        setCurrentPage(ViewerStartPage);
    return true;
}

void ControllerLogViewerHelper::onNodeChanged()
{
    const bool live = m_model.watcher()->hasLiveSession();
    if (currentPage() == m_start) {
        if (live)
            setCurrentPage(ViewerLogPage);
    } else if (!live) {
        returnToPage(ViewerStartPage);
    }
}

void ControllerLogViewerHelper::askToClear()
{
    const QVariant answer =
        m_log->askQuestion(tr("Are you sure you want to clear the log on %1?").arg(m_model.watcher()->displayName()),
                           tr("This action cannot be undone."), {{tr("Clear log"), 4, true}, {tr("Cancel"), 3, false}});
    if (!answer.isValid() || !answer.toBool())
        return;
    if (m_model.watcher()->isUnavailable())
        m_model.clearLog();
    else
        setCurrentPage(ViewerLoginPage);
}

QString ControllerLogViewerHelper::finishButtonText() const { return tr("Close"); }

void ControllerLogViewerHelper::retranslateUi()
{
    setHeaderText(tr("Log Viewer"));
    m_model.retranslate();
    m_login->setPrompt(tr("You must log in to clear the log."));
    HelperWidget::retranslateUi();
}

void ControllerLogViewerHelper::updatePalette()
{
    m_model.updateIcons();
    HelperWidget::updatePalette();
}
