/*
 * Turns triggered actions and direct calls into DALI operations and reports them through signals.
 * setInterface picks the interface and with it the ballast model the operations fill; the online
 * state says how far the way to that interface's bus is open. A finding run normally comes before
 * addressing, because addressing hands out only short addresses that the model knows to be absent.
 * The current operation, the queue of pending frames and one operation timer are shared by the
 * operations, so a new one cannot start until the last has ended or been cancelled.
 */
#pragma once

// Finds, addresses and configures the ballasts on the DALI bus of one project
// interface, through the controller that carries that bus. One long
// operation runs at a time, a chain of forward frames each driven by the
// controller's report of the one before. GUI thread only.

#include "hardware/controller_network/dali_ballast_model.h"
#include "hardware/controller_network/node_controller.h"

#include "tarnix_core/archive/change_signals.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

#include <bitset>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class PatchCache;
class QAction;
class QTimer;

using DaliGroupMembership = std::bitset<64>;
using DaliGroupMap = std::map<uint, DaliGroupMembership>;
// The alias is needed here: the comma in the map's template arguments would split the macro's
// single argument in two. Registration lets the map travel in a QVariant, as when a signal spy
// reads it back.
Q_DECLARE_METATYPE(DaliGroupMap)

class DaliController : public QObject
{
    Q_OBJECT

public:
    enum OnlineState : int
    {
        // The values leave the class as plain ints through onlineState() and onlineStateChanged,
        // so renumbering them changes what listeners see.
        NoInterface = 0,
        NoController = 1,
        ControllerUnlinked = 2,
        ControllerOffline = 3,
        LoginRequired = 4,
        BusUnavailable = 5,
        Online = 6,
    };
    enum Operation : int
    {
        Idle = 0,
        FindingAddressed = 1,
        Addressing = 2,
        Configuring = 3,
        QueryingGroups = 4,
    };

    static constexpr int QUERY_MS = 500;
    static constexpr int ADDRESSING_PASS_MS = 10000;
    static constexpr int CONFIGURE_STEP_MS = 2000;
    static constexpr int IDENTIFY_MS = 5000;
    static constexpr int RANDOMISE_WAIT_MS = 200;
    static constexpr int PROGRAM_WAIT_MS = 50;
    // 64 short addresses times the three bytes of a 24-bit random address: 64 * 3 = 192.
    static constexpr int FIND_TOTAL = 192;
    // 2 to the power 24, the count of possible random addresses.
    static constexpr int ADDRESSING_TOTAL = 16777216;
    // 64 short addresses times two queries, since DALI returns its 16 groups as two bytes: 64 * 2
    // = 128.
    static constexpr int GROUPS_TOTAL = 128;
    // Steps for one patched element; three elements give a progress total of 3 * 40 = 120.
    static constexpr int CONFIGURE_STEPS = 40;

    DaliController(NodeController *nodeController, PatchCache *patchCache, QObject *parent = nullptr);
    ~DaliController() override;

    // Ends a running operation before switching. The list of the interface being left is kept and
    // shown again on return; INVALID_OBJECT leaves no current model.
    void setInterface(Archive::ObjectId id);
    // Drops the kept lists of all interfaces, so an interface chosen again starts with an empty
    // one.
    void reset();
    void onControllerChanged(const Archive::ObjectChangeSignal &change);
    void cancel();
    // Moves to a free address or swaps with a present ballast; selection and highlight follow the
    // ballast. Nothing happens when both addresses are equal or the target is a clash.
    void moveBallast(int from, int to);
    void resolveClash(int address);
    // The discovery pages' current row; -1 for none.
    void setSelectedBallast(int address);

    // Null while no interface is set, so callers must check it.
    DaliBallastModel *ballastModel() const { return m_model; }
    Archive::ObjectId interfaceId() const { return m_interfaceId; }
    int onlineState() const { return m_onlineState; }
    int operation() const { return m_operation; }
    int selectedBallast() const { return m_selectedBallast; }
    int highlightedAddress() const { return m_highlightedAddress; }

    QAction *findAddressedAction() const { return m_findAddressedAction; }
    QAction *addressAction() const { return m_addressAction; }
    QAction *readdressAllAction() const { return m_readdressAllAction; }
    QAction *resolveClashAction() const { return m_resolveClashAction; }
    QAction *identifyEmergencyAction() const { return m_identifyEmergencyAction; }
    QAction *discoverGroupsAction() const { return m_discoverGroupsAction; }
    QAction *highlightAction() const { return m_highlightAction; }
    QAction *uploadConfigurationAction() const { return m_uploadConfigurationAction; }

signals:
    void onlineStateChanged(int state);
    // An operation is over when both values are equal; an upload closes with 0 of 0.
    void progress(int progress, int total);
    void progressText(const QString &text);
    void groupsDiscovered(const std::map<uint, DaliGroupMembership> &membership);
    void error(const QString &text);

private:
    struct Pending
    {
        // Reports are matched against the pending frames; one for a frame that is not pending
        // changes nothing.
        uint32_t frame;
        bool notify;
    };
    struct ConfigItem
    {
        uint32_t fixture;
        uint32_t element;
        uint16_t address;
    };

    void onNodeChanged();
    void onBackwardFrame(const Dali::BackwardsMessage &message);
    void refreshOwner();
    void refreshAvailability();
    int computeState() const;
    void setOnlineState(int state);
    void updateActions();
    void setOperation(int operation);
    void sendFrame(uint64_t frame, bool notify);
    void sendWord(uint32_t word);
    void sendDtrAndStore(int address, int command, uint8_t value);
    void onTimeout(void (DaliController::*handler)());
    void releaseTimer();
    int scaled(int milliseconds) const;
    void wait(int milliseconds);

    void findAddressed();
    void queryNextRandomAddress();
    void onFindTimeout();
    void endFind();

    void startAddressing(uint8_t kind, uint8_t address, int target);
    void addressingPass(const Dali::BackwardsMessage &reply);
    void onAddressingTimeout();
    void stopAddressing();

    void discoverGroups();
    void queryNextGroups();
    void onGroupsTimeout();
    void endGroups();

    void uploadConfiguration();
    void configureStep();
    void onConfigureTimeout();
    void finishUpload();

    void identifyEmergencyBallasts();
    void setIdentifying(bool on);
    void setHighlight(bool on);
    void removeHighlight();

    Archive::ObjectId m_interfaceId = Archive::INVALID_OBJECT;
    Archive::ObjectId m_ownerControllerId = Archive::INVALID_OBJECT;
    std::pair<uint32_t, uint32_t> m_owner{Archive::INVALID_OBJECT, Archive::INVALID_OBJECT};
    NodeKey m_node;
    NodeBus m_bus;
    bool m_nodeKnown = false;
    bool m_nodeLoggedIn = false;
    bool m_busOffered = false;
    // The engine may destroy the node controller first.
    QPointer<NodeController> m_nodeController;
    PatchCache *m_patchCache;
    QAction *m_findAddressedAction;
    QAction *m_addressAction;
    QAction *m_readdressAllAction;
    QAction *m_resolveClashAction;
    QAction *m_identifyEmergencyAction;
    QAction *m_discoverGroupsAction;
    QAction *m_highlightAction;
    QAction *m_uploadConfigurationAction;
    // Outside OnlineState, so the first computed state differs from it and is announced.
    int m_onlineState = -1;
    int m_operation = Idle;
    Archive::ObjectId m_configuringInterface = Archive::INVALID_OBJECT;
    int m_selectedBallast = -1;
    // Owns the models. m_model points at one of them, so it must be changed before its entry is
    // erased.
    std::map<Archive::ObjectId, std::unique_ptr<DaliBallastModel>> m_models;
    DaliBallastModel *m_model = nullptr;
    QTimer *m_operationTimer;
    // Separate from the operation timer because emergency identification repeats for as long as
    // its action stays checked.
    QTimer *m_identifyTimer;
    std::deque<Pending> m_pendingFrames;

    int m_queryAddress = -1;
    int m_querySub = 0;

    int m_targetAddress = 0;
    int m_addressingStep = 11;
    uint8_t m_initialiseKind = 0;
    uint8_t m_initialiseAddress = 0;
    int m_afterSearchStep = 6;
    int m_awaitedReplies = 0;
    // On an empty bus the same search address is compared nine times before the search ends.
    int m_compareRetries = 0;
    uint32_t m_searchHigh = 0;
    uint32_t m_searchLow = 0;
    uint32_t m_searchAddress = 0;
    uint8_t m_lastSearchL = 0;
    uint8_t m_lastSearchM = 0;
    uint8_t m_lastSearchH = 0;

    bool m_highlightOn = false;
    int m_highlightedAddress = -1;

    std::vector<ConfigItem> m_configItems;
    size_t m_configItem = 0;
    int m_configStep = 0;
    int m_configProgress = 0;
    int m_configAwaited = 0;
    // A step that times out is sent once more; a second timeout ends the upload with an error.
    bool m_configRetried = false;
};
