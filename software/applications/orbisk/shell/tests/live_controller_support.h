#pragma once

// The project's controller bound to the fake controller of the tests, so
// that what the program sends it (live output, highlights, DALI commands)
// can be read back. Callers run inside their own network namespace.

#include "found_node.h"
#include "network_test_support.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "lx_objects/controller.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/clocks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QUuid>

#include <initializer_list>
#include <map>
#include <ostream>
#include <tuple>

namespace ShellTest {

constexpr const char *FakeControllerSerial = "C0FFEE";

// A new project opened in the running program: its database, and the
// uuid the fake controller is told it holds.
inline bool openNewProject(LumekApp &app, uint32_t &db, QUuid &uuid)
{
    if (!app.newProject())
        return false;
    db = Archive::currentDatabaseId();
    uuid = Archive::databaseUuid(db);
    QCoreApplication::processEvents();
    return true;
}

// Controller 0 made the fake's kind (7) and serial.
inline bool bindProjectController(uint32_t db)
{
    Archive::EditTransaction edit(db);
    const auto controller = Archive::editObject<Controller>(0, db);
    if (!controller.isValid())
        return false;
    controller->setKind(7);
    controller->setNameFor(0, QString::fromLatin1(FakeControllerSerial));
    edit.commit();
    return true;
}

// Waits until Live Output can reach the bound controller.
inline bool waitForLiveOutput(LiveOutputManager *live)
{
    live->refreshKey();
    return NetTest::waitUntil(
        [&] {
            live->refreshAvailability();
            return live->availability() == 2;
        },
        20000);
}

// A fake of this serial that an earlier case of the run reached stays
// listed, at its old address, until it has been silent for the table's
// stale age. Its process is gone by now, so the table's clock is moved on
// past that age and the table aged, rather than the age waited out in real
// time; the clock only ever moves forward, as after a long pause.
inline bool waitUntilUnlisted(NodeController *nodes, const NodeKey &key)
{
    const auto unlisted = [&] { return nodes->nodeInfo(key).address.ip().isNull(); };
    if (!unlisted()) {
        static int64_t ahead = 0;
        ahead += NodeController::STALE_MS + 1;
        nodes->setClock([] { return int64_t(Tarnix::tickCount64()) + ahead; });
        nodes->tick();
    }
    // A transfer keeps an entry however old: then it is waited for.
    return NetTest::waitUntil(unlisted, int(NodeController::STALE_MS) * 6);
}

// The fake started as the project's controller, its login granting the
// access groups Live Output needs, bound to the open project, and Live
// Output available. `extra` adds to the fake's description (its RDM
// responders, say).
inline bool connectFakeController(LumekAppEngine *engine, NetTest::FakeNode &fake, const QUuid &project,
                                  uint32_t db, const QJsonObject &extra = {})
{
    LiveOutputManager *live = engine->liveOutputManager();
    NodeController *nodes = engine->nodeController();
    if (!live || !nodes)
        return false;
    nodes->setLoginConstants(NetTest::testLoginConstants());
    if (!waitUntilUnlisted(nodes, NodeKey{7, QString::fromLatin1(FakeControllerSerial)}))
        return false;
    QJsonObject spec = NetTest::nodeSpec(FakeControllerSerial);
    QJsonObject config = spec["config"].toObject();
    config["uuid"] = project.toString();
    spec["config"] = config;
    spec["groups"] = 4;
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.key() != QLatin1String("config"))
            spec[it.key()] = it.value();
    }
    // Settings of the fake's own (its clock, say) join the project's uuid.
    const QJsonObject ownConfig = extra.value(QStringLiteral("config")).toObject();
    for (auto it = ownConfig.begin(); it != ownConfig.end(); ++it)
        config[it.key()] = it.value();
    spec["config"] = config;
    if (!fake.startPeer())
        return false;
    fake.command(spec);
    return bindProjectController(db) && waitForLiveOutput(live);
}

// One DALI level command as the controller got it: its short address (or
// DaliBroadcast), the command kind, the options byte (the fade code) and the
// first two values.
constexpr int DaliBroadcast = 100;
struct DaliSent
{
    int address = -1;
    int kind = -1;
    int options = -1;
    int value0 = -1;
    int value1 = -1;

    bool operator==(const DaliSent &o) const
    {
        return address == o.address && kind == o.kind && options == o.options && value0 == o.value0 &&
               value1 == o.value1;
    }
};

inline std::ostream &operator<<(std::ostream &out, const DaliSent &s)
{
    return out << "{address " << s.address << ", kind " << s.kind << ", options " << s.options << ", values "
               << s.value0 << " " << s.value1 << "}";
}

// Each DALI command the fake got from event `from` on that was queued (6)
// for the bus of a controller of its kind (100, 1), in order: its address
// kind (1 short, 2 group, 3 broadcast) and the command.
template <class Visit> void forEachDaliCommand(const NetTest::FakeNode &fake, size_t from, Visit &&visit)
{
    const auto &events = fake.events();
    for (size_t i = from; i < events.size(); ++i) {
        const QJsonObject &e = events[i];
        if (e.value("event") != QLatin1String("tcp") || e.value("type").toInt() != NetMessage::DALI_COMMAND)
            continue;
        const QByteArray m = QByteArray::fromHex(e.value("hex").toString().toLatin1());
        if (m.size() < 25 || m.mid(12, 3).toHex() != QByteArray("640106"))
            continue;
        DaliSent s;
        s.address = uint8_t(m[16]);
        s.kind = uint8_t(m[17]);
        s.options = uint8_t(m[18]);
        s.value0 = uint8_t(m[19]);
        s.value1 = uint8_t(m[20]);
        visit(int(uint8_t(m[15])), s);
    }
}

// The short-address and broadcast commands, the latest for each target.
inline std::map<int, DaliSent> daliSent(const NetTest::FakeNode &fake, size_t from)
{
    std::map<int, DaliSent> out;
    forEachDaliCommand(fake, from, [&](int addressType, DaliSent s) {
        if (addressType != 1 && addressType != 3)
            return;
        if (addressType == 3)
            s.address = DaliBroadcast;
        out[s.address] = s;
    });
    return out;
}

// Waits until the fake has had a command for each of `addresses`.
inline std::map<int, DaliSent> daliSentTo(const NetTest::FakeNode &fake, size_t from,
                                          std::initializer_list<int> addresses)
{
    NetTest::waitUntil(
        [&] {
            const auto got = daliSent(fake, from);
            for (int a : addresses) {
                if (!got.count(a))
                    return false;
            }
            return true;
        },
        5000);
    return daliSent(fake, from);
}

// A DALI command's target as the controller queues it: (address kind,
// address, command kind).
struct DaliTarget
{
    int addressType;
    int address;
    int kind;
    bool operator<(const DaliTarget &o) const
    {
        return std::tie(addressType, address, kind) < std::tie(o.addressType, o.address, o.kind);
    }
    bool operator==(const DaliTarget &o) const
    {
        return addressType == o.addressType && address == o.address && kind == o.kind;
    }
};

inline std::ostream &operator<<(std::ostream &out, const DaliTarget &t)
{
    return out << "{type " << t.addressType << ", address " << t.address << ", kind " << t.kind << "}";
}

// Every command from event `from` on, the latest for each target.
inline std::map<DaliTarget, DaliSent> daliSentByTarget(const NetTest::FakeNode &fake, size_t from)
{
    std::map<DaliTarget, DaliSent> out;
    forEachDaliCommand(fake, from, [&](int addressType, const DaliSent &s) {
        out[{addressType, s.address, s.kind}] = s;
    });
    return out;
}

} // namespace ShellTest
