#pragma once

// The project's controller bound to the fake controller of the tests, so
// that what the program sends it (live output, highlights, DALI commands)
// can be read back. Callers run inside their own network namespace.

#include "found_node.h"
#include "network_test_support.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"

#include "hardware/controller_network/node_controller.h"

#include "lx_objects/controller.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QUuid>

namespace ShellTest {

constexpr const char *FakeControllerSerial = "C0FFEE";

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
    QJsonObject spec = NetTest::nodeSpec(FakeControllerSerial);
    QJsonObject config = spec["config"].toObject();
    config["uuid"] = project.toString();
    spec["config"] = config;
    spec["groups"] = 4;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        spec[it.key()] = it.value();
    if (!fake.startPeer())
        return false;
    fake.command(spec);
    return bindProjectController(db) && waitForLiveOutput(live);
}

} // namespace ShellTest
