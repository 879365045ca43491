/*
 * Keeps one mode (off, live output or highlight) in step with two checkable actions and with the
 * state of the project's controller. Opening a project sets the controller's key on the node
 * watcher and both highlighters; watcher changes then recompute the availability, and anything
 * below 2 unchecks both actions. A toggle reaches onToggled(), which asks the wizard if needed and
 * goes through changeMode(), whose callback connects or disconnects the output. Unchecking an
 * action from code takes the same path, so it ends the mode too.
 */
#include "orbisk/appengine/live_output_manager.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_engine/playback/output_live.h"
#include "lx_objects/controller.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAbstractState>
#include <QAction>
#include <QSignalBlocker>

LiveOutputManager::LiveOutputManager(NodeController *nodeController, LumekStateMachine *stateMachine,
                                     PatchModel *patchModel, DmxChannelHighlightBuffer *dmxBuffer,
                                     DaliBallastHighlightBuffer *daliBuffer)
    : m_nodeController(nodeController), m_stateMachine(stateMachine), m_patchModel(patchModel),
      m_watcher(nodeController)
{
    NodeKey key;
    key.deviceType = CONTROLLER_DEVICE_TYPE;
    m_watcher.setKey(key);
    m_dmxHighlighter = std::make_unique<DmxChannelHighlighter>(dmxBuffer, nodeController);
    m_dmxHighlighter->target = key;
    m_daliHighlighter = std::make_unique<DaliBallastHighlighter>(daliBuffer, nodeController, nullptr);
    m_daliHighlighter->setTarget(key);
    if (m_patchModel)
        connect(m_patchModel, &PatchModel::universeChanged, this, &LiveOutputManager::onUniverseChanged);

    // The old mode is left before the new one is entered, so the consumer is withdrawn before the
    // highlighters start, and the other way round. A switch straight from LiveOutput to Highlight
    // does not pass the Off branch, so stopLiveOutput() is not called then.
    m_modeChange = [this](const Mode &old, const Mode &now) {
        if (old == LiveOutput)
            OutputLive::setConsumer(nullptr);
        if (old == Highlight) {
            m_dmxHighlighter->setActive(false);
            m_daliHighlighter->setActive(false);
        }
        if (now == Off && m_nodeController)
            m_nodeController->stopLiveOutput();
        if (now == LiveOutput)
            OutputLive::setConsumer(m_nodeController);
        if (now == Highlight)
            applyHighlighters();
    };

    m_liveOutputAction = new QAction(this);
    m_liveOutputAction->setCheckable(true);
    m_highlightAction = new QAction(this);
    m_highlightAction->setCheckable(true);
    connect(m_liveOutputAction, &QAction::toggled, this, [this](bool on) { onToggled(LiveOutput, on); });
    connect(m_highlightAction, &QAction::toggled, this, [this](bool on) { onToggled(Highlight, on); });
    // Highlighting ends with the Arrange state: leaving it unchecks the action and so switches the
    // mode off. Live output carries on.
    if (m_stateMachine)
        if (QAbstractState *arrange = m_stateMachine->state(QStringLiteral("Arrange")))
            connect(arrange, &QAbstractState::exited, this, [this] { m_highlightAction->setChecked(false); });
    applyTexts();
    applyIcons();
}

LiveOutputManager::~LiveOutputManager()
{
    // The playback thread reads the consumer; it must not outlive the node
    // controller the engine deletes after this manager.
    OutputLive::unregisterConsumer(m_nodeController);
    // Emptied before the highlighters go, because the callback dereferences both; changeMode()
    // skips an empty one.
    m_modeChange = nullptr;
    m_daliHighlighter.reset();
    m_dmxHighlighter.reset();
}

void LiveOutputManager::retranslateActions()
{
    EngineLog::note(QStringLiteral("LiveOutputManager::retranslateActions"));
    applyTexts();
}

void LiveOutputManager::updateIcons()
{
    EngineLog::note(QStringLiteral("LiveOutputManager::updateIcons"));
    applyIcons();
}

void LiveOutputManager::applyTexts()
{
    setActionTexts(m_liveOutputAction, tr("Live Output"), tr("Playback simulation on connected fixtures"));
    setActionTexts(m_highlightAction, tr("Highlight"), tr("Identify fixtures by setting selected channels to full"));
}

void LiveOutputManager::applyIcons()
{
    m_liveOutputAction->setIcon(themeIcon(QStringLiteral("live_output")));
    m_highlightAction->setIcon(themeIcon(QStringLiteral("highlight_fixtures")));
}

void LiveOutputManager::onProjectOpened()
{
    EngineLog::note(QStringLiteral("LiveOutputManager::onProjectOpened"));
    refreshKey();
    refreshAvailability();
    // Has to be paired with onProjectClosed(), which drops this connection; opening twice without
    // it would refresh twice for each change.
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, &LiveOutputManager::refreshAvailability);
}

void LiveOutputManager::onProjectClosed()
{
    EngineLog::note(QStringLiteral("LiveOutputManager::onProjectClosed"));
    // First, so that the key change at the end of this function cannot start another refresh for a
    // project that is closing.
    disconnect(&m_watcher, nullptr, this, nullptr);
    m_liveOutputAction->setChecked(false);
    m_highlightAction->setChecked(false);
    m_availability = 0;
    if (m_mode != Off)
        changeMode(Off);
    setSerial(QString());
}

void LiveOutputManager::setSerial(const QString &serial)
{
    // An unchanged serial leaves everything alone. Otherwise the watcher and both highlighters get
    // the same key, so that status and highlighting concern one controller.
    if (serial == m_watcher.key().serial)
        return;
    NodeKey key;
    key.deviceType = CONTROLLER_DEVICE_TYPE;
    key.serial = serial;
    m_watcher.setKey(key);
    m_dmxHighlighter->setNodeKey(key);
    m_daliHighlighter->setTarget(key);
}

void LiveOutputManager::refreshKey()
{
    // A project without its controller (or one deleted while open) keeps the
    // key with an empty serial, so nothing is ever ready.
    QString serial;
    try {
        const Archive::ObjectPtr<Controller> controller = Archive::getObject<Controller>(0, 0);
        if (controller.isValid())
            serial = controller->nameFor(0);
    } catch (const Archive::archive_exception &) {
    }
    setSerial(serial);
}

bool LiveOutputManager::isPresent() const
{
    // An address or a cloud id, and security settings initialised.
    return m_watcher.isInitialised();
}

bool LiveOutputManager::isAccessible() const
{
    // A missing node controller, a key without a device type and an unknown node count as
    // accessible; a known node needs a login or at least one guest group.
    const NodeKey &key = m_watcher.key();
    if (!m_nodeController || key.deviceType == 0 || !m_nodeController->hasNode(key))
        return true;
    return m_watcher.isAuthenticated() || m_watcher.guestGroups() != 0;
}

void LiveOutputManager::refreshAvailability()
{
    // 2 means ready, 1 that the controller holds this project but gives no access, 0 anything
    // else. The project id must not be null, since two null ids compare equal and a controller
    // without a project would then pass as a match.
    m_availability = 0;
    const NodeKey &key = m_watcher.key();
    if (!key.isEmpty() && !key.serial.isEmpty() && m_watcher.hasDirectAddress() && isPresent() &&
        m_watcher.sameFirmware() && m_watcher.sameNetwork()) {
        QUuid project;
        try {
            project = Archive::databaseUuid(0);
        } catch (const Archive::archive_exception &) {
        }
        if (!project.isNull() && m_watcher.nodeInfo().config.uuid == project)
            m_availability = isAccessible() ? 2 : 1;
    }
    if (m_availability != 2) {
        m_liveOutputAction->setChecked(false);
        m_highlightAction->setChecked(false);
    }
}

void LiveOutputManager::onUniverseChanged()
{
    m_universeKind = m_patchModel ? m_patchModel->universeKind() : 0;
    if (m_mode == Highlight)
        applyHighlighters();
}

void LiveOutputManager::applyHighlighters()
{
    // DALI needs the kind to be exactly Dali, while any other bit is enough for the DMX channels,
    // so at most one of the two is active. A kind of 0 leaves the DMX one off.
    m_daliHighlighter->setActive(m_universeKind == UniverseKey::Dali);
    m_dmxHighlighter->setActive((m_universeKind & ~quint16(UniverseKey::Dali)) != 0);
}

void LiveOutputManager::changeMode(Mode mode)
{
    const Mode old = m_mode;
    m_mode = mode;
    if (m_modeChange)
        m_modeChange(old, mode);
}

void LiveOutputManager::onToggled(Mode mode, bool on)
{
    QAction *action = mode == LiveOutput ? m_liveOutputAction : m_highlightAction;
    QAction *other = mode == LiveOutput ? m_highlightAction : m_liveOutputAction;
    if (!on) {
        if (m_mode == mode)
            changeMode(Off);
        return;
    }
    if (m_availability != 2) {
        // Without full availability the wizard decides, and a missing runner counts as a refusal.
        // The action is already checked at this point, so a refusal has to uncheck it, with its
        // signals blocked so that this does not come back here as a switch-off.
        const bool accepted = m_wizardRunner && m_wizardRunner(mode, m_watcher.key());
        const QSignalBlocker blocker(action);
        action->setChecked(accepted);
        if (!accepted)
            return;
    }
    if (m_mode != mode)
        changeMode(mode);
    // Comes after changeMode(): m_mode is the new mode by now, so the switch-off of the other
    // action finds no match and is ignored. In the reverse order, going from LiveOutput to
    // Highlight would pass through Off and call stopLiveOutput().
    other->setChecked(false);
}
