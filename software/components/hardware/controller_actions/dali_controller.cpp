#include "hardware/controller_actions/dali_controller.h"

#include "hardware/dali/dali_frames.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/remote_device.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/thread.h"

#include <QAction>
#include <QTimer>

namespace {

constexpr uint32_t NONE = Archive::INVALID_OBJECT;
constexpr uint32_t CONTROLLER_KIND = 19;
constexpr uint32_t REMOTE_DEVICE_KIND = 20;
constexpr uint32_t FULL_SEARCH = 0xFFFFFF;
constexpr uint8_t NOT_SENT = 0;
// Device words of the controller's own instances around a long operation.
constexpr uint8_t BUSY_OPCODE = 118;
constexpr uint8_t IDLE_OPCODE = 117;
constexpr uint32_t DALI_SCENE_LIST_OBJECT = 8;
// Configuration sub-steps with their stored settings: minimum, maximum,
// power-on, system failure, fade time, fade rate.
constexpr int SETTING_COMMANDS[6] = {43, 42, 45, 44, 46, 47};
constexpr int EMERGENCY_COMMAND = 239;
constexpr int IDENTIFY_EMERGENCY_COMMAND = 240;
constexpr int STORE_SHORT_ADDRESS = 128;
constexpr int ADD_TO_GROUP = 96;
constexpr int REMOVE_FROM_GROUP = 112;
constexpr int STORE_SCENE = 64;
constexpr int QUERY_GROUPS_LOW = 192;
constexpr int QUERY_RANDOM_H = 194;

uint64_t broadcast(uint32_t command, uint32_t parameter = 0)
{
    return daliForwardFrame(DALI_ADDRESS_BROADCAST, 0, command, parameter);
}

uint64_t toShort(int address, uint32_t command, uint32_t parameter = 0)
{
    return daliForwardFrame(DALI_ADDRESS_SHORT, uint32_t(address), command, parameter);
}

uint8_t sceneLevel(uint32_t fixture, int number)
{
    try {
        const Archive::ObjectPtr<DaliSceneDirectory> scenes(Archive::getObject(0, DALI_SCENE_LIST_OBJECT, 0));
        if (!scenes || !scenes->isUsed(number))
            return 255;
        const Archive::ObjectPtr<DaliScene> scene =
            Archive::getObject<DaliScene>(scenes->objectAt(number), 0);
        return scene ? scene->levelFor(fixture) : 255;
    } catch (const Archive::archive_exception &) {
        return 255;
    }
}

} // namespace

DaliController::DaliController(NodeController *nodeController, PatchCache *patchCache, QObject *parent)
    : QObject(parent), m_nodeController(nodeController), m_patchCache(patchCache),
      m_findAddressedAction(new QAction(tr("Find Addressed Ballasts"), this)),
      m_addressAction(new QAction(tr("Address Ballasts"), this)),
      m_readdressAllAction(new QAction(tr("Readdress All Ballasts"), this)),
      m_resolveClashAction(new QAction(tr("Resolve Clash"), this)),
      m_identifyEmergencyAction(new QAction(tr("Identify Emergency Ballasts"), this)),
      m_discoverGroupsAction(new QAction(tr("Discover Groups"), this)),
      m_highlightAction(new QAction(tr("Highlight"), this)),
      m_uploadConfigurationAction(new QAction(tr("Upload Configuration"), this)), m_operationTimer(new QTimer(this)),
      m_identifyTimer(new QTimer(this))
{
    // Queued connections and signal spies carry the group map by this name.
    qRegisterMetaType<DaliGroupMap>("std::map<uint,DaliGroupMembership>");
    m_operationTimer->setSingleShot(true);
    m_identifyEmergencyAction->setCheckable(true);
    m_highlightAction->setCheckable(true);

    connect(m_findAddressedAction, &QAction::triggered, this, [this] {
        if (m_onlineState != Online || !m_model || m_operation != Idle)
            return;
        emit progressText(tr("Finding addressed ballasts..."));
        findAddressed();
    });
    connect(m_addressAction, &QAction::triggered, this, [this] {
        if (m_onlineState != Online || !m_model || m_operation != Idle)
            return;
        emit progressText(tr("Addressing ballasts..."));
        const int target = m_model->firstAbsentAddress();
        if (target < 0) {
            emit progress(ADDRESSING_TOTAL, ADDRESSING_TOTAL);
            return;
        }
        startAddressing(DALI_ADDRESS_NONE, 255, target);
    });
    connect(m_readdressAllAction, &QAction::triggered, this, [this] {
        if (m_onlineState != Online || !m_model || m_operation != Idle)
            return;
        emit progressText(tr("Readdressing all ballasts..."));
        m_model->clearAll();
        startAddressing(DALI_ADDRESS_BROADCAST, 0, 0);
    });
    connect(m_resolveClashAction, &QAction::triggered, this, [this] {
        if (m_selectedBallast < 0)
            return;
        resolveClash(m_selectedBallast);
    });
    connect(m_identifyEmergencyAction, &QAction::toggled, this, &DaliController::setIdentifying);
    connect(m_discoverGroupsAction, &QAction::triggered, this, [this] {
        if (m_onlineState != Online || !m_model || m_operation != Idle)
            return;
        emit progressText(tr("Querying group membership..."));
        discoverGroups();
    });
    connect(m_highlightAction, &QAction::toggled, this, &DaliController::setHighlight);
    connect(m_uploadConfigurationAction, &QAction::triggered, this, [this] {
        if (m_onlineState != Online || m_operation != Idle)
            return;
        uploadConfiguration();
    });

    for (auto signal : {&NodeController::nodeFound, &NodeController::nodeLost, &NodeController::nodeConfigChanged,
                        &NodeController::nodeAuthenticated, &NodeController::nodeUnauthenticated})
        connect(m_nodeController, signal, this, &DaliController::onNodeChanged);
    m_nodeController->setDaliReplyHandler([this](const Dali::BackwardsMessage &m) { onBackwardFrame(m); });
    connect(m_identifyTimer, &QTimer::timeout, this, &DaliController::identifyEmergencyBallasts);

    for (QAction *a : {m_findAddressedAction, m_addressAction, m_readdressAllAction, m_resolveClashAction,
                       m_identifyEmergencyAction, m_discoverGroupsAction, m_highlightAction,
                       m_uploadConfigurationAction})
        a->setEnabled(false);
}

DaliController::~DaliController()
{
    // A node controller that outlives us must not call into us.
    if (m_nodeController)
        m_nodeController->setDaliReplyHandler(nullptr);
}

int DaliController::scaled(int milliseconds) const
{
    return m_nodeController->scaledTimeout(milliseconds);
}

void DaliController::wait(int milliseconds)
{
    Tarnix::sleepMilliseconds(scaled(milliseconds));
}

// --- Interface, owner and availability ---------------------------------

void DaliController::setInterface(Archive::ObjectId id)
{
    if (id == m_interfaceId)
        return;
    // A running operation writes into the current interface's model.
    cancel();
    // Off on the line it was lit on, while that line's node is still ours.
    removeHighlight();
    if (id == NONE) {
        m_interfaceId = NONE;
        m_model = nullptr;
        setOnlineState(computeState());
    } else {
        m_interfaceId = id;
        auto &model = m_models[id];
        if (!model)
            model = std::make_unique<DaliBallastModel>();
        m_model = model.get();
        refreshOwner();
    }
    m_selectedBallast = -1;
    updateActions();
}

void DaliController::reset()
{
    // The models go below; nothing may still write into them.
    cancel();
    removeHighlight();
    if (m_interfaceId != NONE) {
        m_interfaceId = NONE;
        m_model = nullptr;
        if (m_onlineState != NoInterface) {
            m_onlineState = NoInterface;
            emit onlineStateChanged(NoInterface);
        }
        m_selectedBallast = -1;
        updateActions();
    }
    m_models.clear();
}

void DaliController::onControllerChanged(const Archive::ObjectChangeSignal &change)
{
    if (m_ownerControllerId != NONE && change.objectId == m_ownerControllerId)
        refreshOwner();
}

void DaliController::setSelectedBallast(int address)
{
    m_selectedBallast = address >= 0 && address < DaliBallastModel::ADDRESS_COUNT ? address : -1;
    updateActions();
}

void DaliController::refreshOwner()
{
    const auto oldOwner = m_owner;
    const auto oldController = m_ownerControllerId;
    const NodeKey oldNode = m_node;
    const NodeBus oldBus = m_bus;
    m_ownerControllerId = NONE;
    m_owner = {NONE, NONE};
    m_node = NodeKey();
    m_bus = NodeBus();
    if (m_interfaceId != NONE) {
        try {
            const auto owner = UsageTracker::daliInterfaceOwner(m_interfaceId);
            m_owner = {owner.first, owner.second};
            if (owner.first == CONTROLLER_KIND) {
                m_ownerControllerId = owner.second;
            } else if (owner.first == REMOTE_DEVICE_KIND) {
                const Archive::ObjectPtr<RemoteDevice> device = Archive::getObject<RemoteDevice>(owner.second, 0);
                m_ownerControllerId = device ? device->remoteWord() : NONE;
            }
            if (owner.first == CONTROLLER_KIND || owner.first == REMOTE_DEVICE_KIND) {
                const auto bus = NodeController::daliBusOf(owner.first, owner.second);
                m_node = bus.first;
                m_bus = bus.second;
            }
        } catch (const Archive::archive_exception &) {
            m_ownerControllerId = NONE;
            m_owner = {NONE, NONE};
            m_node = NodeKey();
            m_bus = NodeBus();
        }
    }
    if (!(m_node == oldNode) || m_bus != oldBus) {
        m_nodeKnown = m_nodeLoggedIn = m_busOffered = false;
        m_onlineState = -1;
    }
    if (m_owner != oldOwner || m_ownerControllerId != oldController || !(m_node == oldNode) || m_bus != oldBus)
        refreshAvailability();
    setOnlineState(computeState());
}

void DaliController::refreshAvailability()
{
    m_nodeKnown = m_nodeController->hasNode(m_node);
    if (m_nodeKnown)
        m_nodeLoggedIn = m_nodeController->isNodeAuthenticated(m_node);
    m_busOffered = m_bus.deviceType == 100 ? m_nodeKnown : m_nodeController->nodeHasBus(m_node, m_bus);
}

void DaliController::onNodeChanged()
{
    if (m_node.isEmpty())
        return;
    const bool known = m_nodeKnown, loggedIn = m_nodeLoggedIn, offered = m_busOffered;
    refreshAvailability();
    if (known != m_nodeKnown || loggedIn != m_nodeLoggedIn || offered != m_busOffered)
        setOnlineState(computeState());
}

int DaliController::computeState() const
{
    if (m_interfaceId == NONE)
        return NoInterface;
    if (m_ownerControllerId == NONE)
        return NoController;
    if (m_node.isEmpty())
        return ControllerUnlinked;
    if (!m_nodeKnown)
        return ControllerOffline;
    if (!m_nodeLoggedIn)
        return LoginRequired;
    if (!m_busOffered)
        return BusUnavailable;
    return Online;
}

void DaliController::setOnlineState(int state)
{
    if (state == m_onlineState)
        return;
    m_onlineState = state;
    emit onlineStateChanged(state);
    updateActions();
}

void DaliController::updateActions()
{
    const bool ready = m_operation == Idle && m_onlineState == Online;
    for (QAction *a : {m_findAddressedAction, m_addressAction, m_readdressAllAction, m_discoverGroupsAction,
                       m_highlightAction, m_uploadConfigurationAction})
        a->setEnabled(ready);
    m_identifyEmergencyAction->setEnabled(ready);
    if (!ready && m_identifyEmergencyAction->isChecked())
        m_identifyEmergencyAction->setChecked(false);
    m_resolveClashAction->setEnabled(ready && m_model && m_selectedBallast >= 0 &&
                                     (m_model->clashSet() >> m_selectedBallast & 1));
}

void DaliController::setOperation(int operation)
{
    const bool wasBusy = m_operation != Idle, busy = operation != Idle;
    if (wasBusy != busy) {
        const uint8_t opcode = busy ? BUSY_OPCODE : IDLE_OPCODE;
        for (uint32_t word : {3u, 4u}) {
            const uint32_t frame = daliDeviceWord(word, DALI_ADDRESS_BROADCAST, 0, opcode);
            sendWord(frame);
            sendWord(frame);
        }
    }
    m_operation = operation;
    updateActions();
}

// --- Frames ----------------------------------------------------------------

void DaliController::sendFrame(uint64_t frame, bool notify)
{
    const uint32_t word = daliFrameWord(frame);
    if (m_nodeController->sendDaliFrame(m_node, m_bus, word, daliFrameExpectsAnswer(frame) ? 1 : 0, NOT_SENT))
        m_pendingFrames.push_back({word, notify});
}

void DaliController::sendWord(uint32_t word)
{
    if (m_nodeController->sendDaliFrame(m_node, m_bus, word, 0, NOT_SENT))
        m_pendingFrames.push_back({word, false});
}

void DaliController::sendDtrAndStore(int address, int command, uint8_t value)
{
    sendFrame(broadcast(DALI_DATA_TRANSFER_REGISTER, value), true);
    if (command >= 224 && command <= 253)
        sendFrame(broadcast(DALI_ENABLE_DEVICE_TYPE, 1), false);
    sendFrame(toShort(address, uint32_t(command)), true);
    sendFrame(toShort(address, uint32_t(command)), true);
}

void DaliController::onTimeout(void (DaliController::*handler)())
{
    releaseTimer();
    connect(m_operationTimer, &QTimer::timeout, this, handler);
}

void DaliController::releaseTimer()
{
    m_operationTimer->stop();
    disconnect(m_operationTimer, nullptr, this, nullptr);
}

void DaliController::onBackwardFrame(const Dali::BackwardsMessage &message)
{
    if (m_pendingFrames.empty() || m_pendingFrames.front().frame != message.frame)
        return;
    const bool notify = m_pendingFrames.front().notify;
    m_pendingFrames.pop_front();
    if (!notify)
        return;
    m_operationTimer->stop();
    switch (m_operation) {
    case FindingAddressed:
        if (!message.answered) {
            m_model->setState(m_queryAddress, message.answer == 4 ? DaliBallastModel::Clash : DaliBallastModel::Absent);
            ++m_queryAddress;
            m_querySub = 0;
        } else {
            m_model->setRandomByte(m_queryAddress, m_querySub, message.answer);
            ++m_querySub;
        }
        queryNextRandomAddress();
        break;
    case Addressing:
        if (--m_awaitedReplies <= 0)
            addressingPass(message);
        else
            m_operationTimer->start(scaled(QUERY_MS));
        break;
    case Configuring:
        if (--m_configAwaited <= 0) {
            ++m_configStep;
            ++m_configProgress;
            m_configRetried = false;
            configureStep();
        } else {
            m_operationTimer->start(scaled(QUERY_MS));
        }
        break;
    case QueryingGroups:
        if (message.answered) {
            Tarnix::debugPrintf("DiscoverGroupsState[%d] %s %d\n", m_queryAddress, m_querySub == 1 ? "8-15" : "0-7",
                                message.answer);
            m_model->addGroupBits(m_queryAddress, uint16_t(message.answer) << (m_querySub == 1 ? 8 : 0));
        }
        if (++m_querySub == 2) {
            m_querySub = 0;
            ++m_queryAddress;
        }
        queryNextGroups();
        break;
    default:
        break;
    }
}

void DaliController::cancel()
{
    switch (m_operation) {
    case FindingAddressed:
        endFind();
        break;
    case Addressing:
        stopAddressing();
        break;
    case Configuring:
        finishUpload();
        break;
    case QueryingGroups:
        m_queryAddress = -1;
        m_querySub = 0;
        releaseTimer();
        emit progress(GROUPS_TOTAL, GROUPS_TOTAL);
        setOperation(Idle);
        break;
    default:
        break;
    }
}

// --- Find addressed ballasts ---------------------------------------------------

void DaliController::findAddressed()
{
    setOperation(FindingAddressed);
    m_model->clearSets(-1);
    m_queryAddress = 0;
    m_querySub = 0;
    onTimeout(&DaliController::onFindTimeout);
    queryNextRandomAddress();
}

void DaliController::onFindTimeout()
{
    m_model->setState(m_queryAddress, DaliBallastModel::Absent);
    ++m_queryAddress;
    m_querySub = 0;
    queryNextRandomAddress();
}

void DaliController::queryNextRandomAddress()
{
    m_pendingFrames.clear();
    if (m_querySub > 2) {
        m_model->setState(m_queryAddress, DaliBallastModel::Present);
        ++m_queryAddress;
        m_querySub = 0;
    }
    if (m_queryAddress > 63) {
        endFind();
        return;
    }
    emit progress(3 * m_queryAddress + m_querySub, FIND_TOTAL);
    sendFrame(toShort(m_queryAddress, uint32_t(QUERY_RANDOM_H + m_querySub)), true);
    m_operationTimer->start(scaled(QUERY_MS));
}

void DaliController::endFind()
{
    m_queryAddress = -1;
    m_querySub = 0;
    releaseTimer();
    emit progress(FIND_TOTAL, FIND_TOTAL);
    setOperation(Idle);
}

// --- Addressing --------------------------------------------------------------

void DaliController::resolveClash(int address)
{
    if (m_onlineState != Online || !m_model || m_operation != Idle || address < 0 ||
        address >= DaliBallastModel::ADDRESS_COUNT)
        return;
    emit progressText(tr("Resolving clash..."));
    removeHighlight();
    m_selectedBallast = -1;
    m_model->clearSets(address);
    startAddressing(DALI_ADDRESS_SHORT, uint8_t(address), address);
}

void DaliController::startAddressing(uint8_t kind, uint8_t address, int target)
{
    m_initialiseKind = kind;
    m_initialiseAddress = address;
    m_targetAddress = target;
    m_addressingStep = 0;
    addressingPass(Dali::BackwardsMessage());
}

void DaliController::addressingPass(const Dali::BackwardsMessage &reply)
{
    m_pendingFrames.clear();
    // Each case either sends and ends the pass, or moves on at once.
    bool again = true;
    while (again) {
        again = false;
        switch (m_addressingStep) {
        case 0:
            setOperation(Addressing);
            emit progress(0, ADDRESSING_TOTAL);
            onTimeout(&DaliController::onAddressingTimeout);
            m_searchHigh = FULL_SEARCH;
            m_searchLow = 0;
            m_searchAddress = FULL_SEARCH;
            m_lastSearchL = m_lastSearchM = m_lastSearchH = 0;
            for (int i = 0; i < 2; ++i)
                sendFrame(daliForwardFrame(m_initialiseKind, m_initialiseAddress, DALI_INITIALISE, 0), true);
            m_awaitedReplies = 2;
            m_addressingStep = 1;
            break;
        case 1:
            sendFrame(broadcast(DALI_RANDOMISE), true);
            sendFrame(broadcast(DALI_RANDOMISE), true);
            m_awaitedReplies = 2;
            m_addressingStep = 2;
            m_afterSearchStep = 6;
            m_compareRetries = 0;
            break;
        case 2:
            // The ballasts need the time to pick their random addresses.
            wait(RANDOMISE_WAIT_MS);
            m_addressingStep = 3;
            again = true;
            break;
        case 3:
        case 4:
        case 5: {
            const int shift = (m_addressingStep - 3) * 8;
            uint8_t &last = m_addressingStep == 3 ? m_lastSearchL : m_addressingStep == 4 ? m_lastSearchM : m_lastSearchH;
            const uint32_t command = m_addressingStep == 3   ? DALI_SEARCHADDRL
                                     : m_addressingStep == 4 ? DALI_SEARCHADDRM
                                                             : DALI_SEARCHADDRH;
            m_addressingStep = m_addressingStep == 5 ? m_afterSearchStep : m_addressingStep + 1;
            const uint8_t byte = uint8_t(m_searchAddress >> shift);
            if (byte != last) {
                last = byte;
                sendFrame(broadcast(command, byte), true);
                m_awaitedReplies = 1;
            } else {
                again = true;
            }
            break;
        }
        case 6:
            sendFrame(broadcast(DALI_COMPARE), true);
            m_awaitedReplies = 1;
            m_addressingStep = 7;
            break;
        case 7:
            if (reply.answered || reply.answer == 4) {
                m_searchHigh = m_searchAddress;
            } else {
                if (m_compareRetries++ < 8) {
                    m_addressingStep = 6;
                    again = true;
                    break;
                }
                m_searchLow = m_searchAddress + 1;
                emit progress(int(m_searchLow), ADDRESSING_TOTAL);
            }
            if (m_searchHigh == m_searchLow) {
                m_searchAddress = m_searchHigh;
                m_afterSearchStep = 8;
            } else if (m_searchHigh < m_searchLow) {
                stopAddressing();
                return;
            } else {
                m_searchAddress = (m_searchHigh + m_searchLow) / 2;
                m_afterSearchStep = 6;
            }
            // Every new search address gets its full count of silent COMPAREs.
            m_compareRetries = 0;
            m_addressingStep = 3;
            again = true;
            break;
        case 8:
            sendFrame(broadcast(DALI_PROGRAM_SHORT_ADDRESS, uint32_t(m_targetAddress)), true);
            m_awaitedReplies = 1;
            m_addressingStep = 9;
            break;
        case 9:
            wait(PROGRAM_WAIT_MS);
            sendFrame(broadcast(DALI_QUERY_SHORT_ADDRESS), true);
            m_awaitedReplies = 1;
            m_addressingStep = 10;
            break;
        case 10: {
            if (!reply.answered || (reply.answer >> 1) != m_targetAddress) {
                stopAddressing();
                emit error(tr("Failed to programme ballast"));
                return;
            }
            m_model->setRandomAddress(m_targetAddress, m_lastSearchL, m_lastSearchM, m_lastSearchH);
            m_model->setState(m_targetAddress, DaliBallastModel::Present);
            for (int i = 1; i < DaliBallastModel::ADDRESS_COUNT; ++i) {
                const int candidate = (m_targetAddress + i) % DaliBallastModel::ADDRESS_COUNT;
                const int state = m_model->state(candidate);
                if (state == DaliBallastModel::NotQueried || state == DaliBallastModel::Absent) {
                    m_targetAddress = candidate;
                    break;
                }
            }
            sendFrame(broadcast(DALI_WITHDRAW), true);
            m_awaitedReplies = 1;
            m_searchHigh = FULL_SEARCH;
            m_searchAddress = FULL_SEARCH;
            m_addressingStep = 3;
            m_afterSearchStep = 6;
            break;
        }
        default:
            return;
        }
    }
    if (m_addressingStep != 11)
        m_operationTimer->start(scaled(ADDRESSING_PASS_MS));
}

void DaliController::onAddressingTimeout()
{
    stopAddressing();
    emit error(tr("Timeout during discovery process"));
}

void DaliController::stopAddressing()
{
    sendFrame(broadcast(DALI_TERMINATE), false);
    m_addressingStep = 11;
    releaseTimer();
    emit progress(ADDRESSING_TOTAL, ADDRESSING_TOTAL);
    setOperation(Idle);
}

// --- Moving a ballast ------------------------------------------------------

void DaliController::moveBallast(int from, int to)
{
    if (!m_model || m_onlineState != Online || from == to || from < 0 || to < 0 ||
        from >= DaliBallastModel::ADDRESS_COUNT || to >= DaliBallastModel::ADDRESS_COUNT ||
        m_model->state(to) == DaliBallastModel::Clash)
        return;
    const uint8_t storedAddress = uint8_t(to * 2 + 1);
    if (m_model->state(to) == DaliBallastModel::Present) {
        const uint32_t random = m_model->randomAddress(to);
        const uint64_t initialise = daliForwardFrame(DALI_ADDRESS_SHORT, uint32_t(to), DALI_INITIALISE, 0);
        sendFrame(initialise, false);
        sendFrame(initialise, false);
        sendFrame(broadcast(DALI_SEARCHADDRH, random >> 16 & 0xFF), false);
        sendFrame(broadcast(DALI_SEARCHADDRM, random >> 8 & 0xFF), false);
        sendFrame(broadcast(DALI_SEARCHADDRL, random & 0xFF), false);
        // MASK: the ballast at `to` gives up its address for now.
        sendFrame(broadcast(DALI_PROGRAM_SHORT_ADDRESS, 255), false);
        sendDtrAndStore(from, STORE_SHORT_ADDRESS, storedAddress);
        sendFrame(broadcast(DALI_PROGRAM_SHORT_ADDRESS, uint32_t(from)), false);
        sendFrame(broadcast(DALI_TERMINATE), false);
        m_model->swapRandomAddresses(from, to);
    } else {
        sendDtrAndStore(from, STORE_SHORT_ADDRESS, storedAddress);
        m_model->moveEntry(from, to);
    }
    m_selectedBallast = to;
    updateActions();
    if (m_highlightedAddress == from)
        m_highlightedAddress = to;
}

// --- Group query -----------------------------------------------------------

void DaliController::discoverGroups()
{
    setOperation(QueryingGroups);
    m_model->clearGroups();
    m_queryAddress = 0;
    m_querySub = 0;
    onTimeout(&DaliController::onGroupsTimeout);
    queryNextGroups();
}

void DaliController::onGroupsTimeout()
{
    if (++m_querySub == 2) {
        m_querySub = 0;
        ++m_queryAddress;
    }
    queryNextGroups();
}

void DaliController::queryNextGroups()
{
    m_pendingFrames.clear();
    if (m_queryAddress >= 0 && m_queryAddress <= 63) {
        emit progress(m_querySub + 2 * m_queryAddress, GROUPS_TOTAL);
        sendFrame(toShort(m_queryAddress, uint32_t(QUERY_GROUPS_LOW + m_querySub)), true);
        m_operationTimer->start(scaled(QUERY_MS));
        return;
    }
    endGroups();
}

void DaliController::endGroups()
{
    std::map<uint, DaliGroupMembership> membership;
    for (uint g = 0; g < 16; ++g) {
        DaliGroupMembership members;
        for (int a = 0; a < DaliBallastModel::ADDRESS_COUNT; ++a) {
            const auto &groups = m_model->groups(a);
            if (groups.known && (groups.mask >> g & 1))
                members.set(size_t(a));
        }
        if (members.any())
            membership[g] = members;
    }
    emit groupsDiscovered(membership);
    m_queryAddress = -1;
    m_querySub = 0;
    releaseTimer();
    emit progress(GROUPS_TOTAL, GROUPS_TOTAL);
    setOperation(Idle);
}

// --- Configuration upload --------------------------------------------------

void DaliController::uploadConfiguration()
{
    if (m_interfaceId == NONE || !m_patchCache)
        return;
    std::vector<ConfigItem> items;
    try {
        const Archive::ObjectId key = UsageTracker::universeOfRemoteDevice(m_interfaceId);
        if (key == NONE)
            return;
        for (const PatchRecordContainer::Entry &entry : m_patchCache->records().patchesOfUniverse(key)) {
            const Archive::ObjectPtr<Fixture> fixture = Archive::getObject<Fixture>(entry.fixtureId, 0);
            const int element = fixture ? fixture->elementIndex(entry.elementId) : -1;
            // A record naming a missing fixture or an address off the bus programmes nothing.
            if (element < 0 || entry.address >= DaliBallastModel::ADDRESS_COUNT)
                continue;
            items.push_back({entry.fixtureId, uint32_t(element), entry.address});
        }
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (items.empty())
        return;
    m_configuringInterface = m_interfaceId;
    m_configItems = std::move(items);
    setOperation(Configuring);
    m_configItem = 0;
    m_configStep = 0;
    m_configProgress = 0;
    m_configRetried = false;
    emit progressText(tr("Configuring ballasts..."));
    onTimeout(&DaliController::onConfigureTimeout);
    configureStep();
}

void DaliController::configureStep()
{
    m_pendingFrames.clear();
    emit progress(m_configProgress, CONFIGURE_STEPS * int(m_configItems.size()));
    for (;;) {
        if (m_configItem >= m_configItems.size()) {
            finishUpload();
            return;
        }
        const ConfigItem &item = m_configItems[m_configItem];
        const int s = item.address;
        Archive::ObjectPtr<Fixture> fixture;
        try {
            fixture = Archive::getObject<Fixture>(item.fixture, 0);
        } catch (const Archive::archive_exception &) {
        }
        const DaliFixtureProperties properties = fixture ? fixture->daliProperties() : DaliFixtureProperties();
        bool sent = true;
        if (m_configStep < 6) {
            sendDtrAndStore(s, SETTING_COMMANDS[m_configStep], properties.settings[m_configStep]);
            m_configAwaited = 3;
        } else if (m_configStep == 6) {
            sent = properties.flag;
            if (sent) {
                sendDtrAndStore(s, EMERGENCY_COMMAND, properties.settings[6]);
                m_configAwaited = 3;
            }
        } else if (m_configStep < 23) {
            const int g = m_configStep - 7;
            bool member = false;
            try {
                const Archive::ObjectPtr<DaliInterface> dali =
                    Archive::getObject<DaliInterface>(m_configuringInterface, 0);
                if (dali) {
                    const auto found = dali->groups.find(quint32(g));
                    member = found != dali->groups.end() && (found->second.members >> s & 1);
                }
            } catch (const Archive::archive_exception &) {
            }
            const uint32_t command = uint32_t((member ? ADD_TO_GROUP : REMOVE_FROM_GROUP) + g);
            sendFrame(toShort(s, command), true);
            sendFrame(toShort(s, command), true);
            m_configAwaited = 2;
        } else if (m_configStep < 39) {
            const int n = m_configStep - 23;
            sent = !(fixture && fixture->elementIds().size() >= 2 && item.element != 0);
            if (sent) {
                sendDtrAndStore(s, STORE_SCENE + n, sceneLevel(item.fixture, n));
                m_configAwaited = 3;
            }
        } else {
            ++m_configItem;
            ++m_configProgress;
            m_configStep = 0;
            emit progress(m_configProgress, CONFIGURE_STEPS * int(m_configItems.size()));
            continue;
        }
        if (sent)
            break;
        ++m_configStep;
        ++m_configProgress;
    }
    m_operationTimer->start(scaled(CONFIGURE_STEP_MS));
}

void DaliController::onConfigureTimeout()
{
    if (!m_configRetried) {
        m_configRetried = true;
        configureStep();
        return;
    }
    finishUpload();
    emit error(tr("Timeout during configure process"));
}

void DaliController::finishUpload()
{
    m_configItems.clear();
    m_configItem = 0;
    m_configuringInterface = NONE;
    releaseTimer();
    emit progress(0, 0);
    setOperation(Idle);
}

// --- Emergency identification and highlight ------------------------------------

void DaliController::identifyEmergencyBallasts()
{
    sendFrame(broadcast(DALI_ENABLE_DEVICE_TYPE, 1), false);
    sendFrame(broadcast(IDENTIFY_EMERGENCY_COMMAND), false);
    sendFrame(broadcast(IDENTIFY_EMERGENCY_COMMAND), false);
}

void DaliController::setIdentifying(bool on)
{
    if (on && m_onlineState == Online) {
        identifyEmergencyBallasts();
        m_identifyTimer->start(scaled(IDENTIFY_MS));
    } else {
        m_identifyTimer->stop();
    }
}

void DaliController::setHighlight(bool on)
{
    m_highlightOn = on;
    if (on && m_selectedBallast >= 0) {
        m_highlightedAddress = m_selectedBallast;
        m_nodeController->queueDaliCommand(m_node, m_bus, 0, DALI_ADDRESS_SHORT, uint8_t(m_highlightedAddress),
                                           {254, 0, 0, 0, 0, 0}, daliCommandOptions(0, 1));
    } else if (!on) {
        removeHighlight();
    }
}

void DaliController::removeHighlight()
{
    if (m_highlightedAddress < 0)
        return;
    m_nodeController->queueDaliCommand(m_node, m_bus, 0, DALI_ADDRESS_SHORT, uint8_t(m_highlightedAddress),
                                       {0, 0, 0, 0, 0, 0}, daliCommandOptions(0, 1));
    m_highlightedAddress = -1;
    if (m_highlightAction->isChecked()) {
        const QSignalBlocker blocker(m_highlightAction);
        m_highlightAction->setChecked(false);
        m_highlightOn = false;
    }
}
