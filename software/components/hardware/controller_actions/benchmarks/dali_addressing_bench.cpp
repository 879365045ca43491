// Addressing 64 ballasts of the fake node's simulated bus on 127.0.0.1
// against the bare round trips of as many frames through the same node, in
// the same run. The executable runs itself in a network namespace of its own.

#include "hardware/controller_actions/dali_controller.h"

#include "hardware/controller_network/net_message.h"

#include "found_node.h"
#include "network_test_support.h"
#include "os/tests/network_namespace_reexec.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QAction>
#include <QApplication>
#include <QNetworkInterface>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

__attribute__((constructor)) void daliBenchEnterNetworkNamespace()
{
    reexecInNetworkNamespace("benchmarks");
}

constexpr int BALLASTS = 64;
constexpr int PORT = 38100;

QApplication &application()
{
    static int argc = 1;
    static char name[] = "controller_actions_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

uint32_t projectWithOneInterface()
{
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::setCurrentDatabase(db);
    Archive::EditTransaction edit(db);
    auto *controller = new Controller;
    controller->setKind(7);
    controller->setNameFor(0, QStringLiteral("C0FFEE"));
    controller->setDaliInterfaceId(0);
    Archive::ObjectPtr<Archive::ObjectBase> c(controller, 0, 0);
    Archive::ObjectId id = 3;
    Archive::addObject(Controller::ARRAY_ID, id, c, db);
    Archive::ObjectPtr<Archive::ObjectBase> i(new DaliInterface, 0, 0);
    id = 0;
    Archive::addObject(DaliInterface::ARRAY_ID, id, i, db);
    edit.commit();
    // The usage records are built from the committed objects.
    Archive::EditTransaction usage(db);
    UsageTracker::registerUsageTypes(db);
    usage.commit();
    return db;
}

size_t daliCommands(const NetTest::FakeNode &fake, size_t from)
{
    size_t n = 0;
    for (size_t i = from; i < fake.events().size(); ++i)
        if (fake.events()[i].value("type").toInt() == NetMessage::DALI_COMMAND)
            ++n;
    return n;
}

void BM_DaliAddressing64(benchmark::State &state)
{
    application();
    const uint32_t db = projectWithOneInterface();
    NetTest::FakeNode fake;
    if (!fake.startLocal()) {
        state.SkipWithError("the fake node did not start");
        return;
    }
    QJsonObject spec = NetTest::nodeSpec("C0FFEE", PORT);
    spec["groups"] = 7;
    QJsonArray ballasts;
    for (int b = 0; b < BALLASTS; ++b)
        ballasts.append(QJsonObject());
    spec["dali"] = QJsonObject{{"ballasts", ballasts}};
    fake.command(spec);

    NodeController controller;
    controller.setLoginConstants(NetTest::testLoginConstants());
    const Discovery::ReplyMap reply{{"type", "WOB"}, {"serial", "C0FFEE"}, {"port", QString::number(PORT)},
                                    {"version", "1.0.1"}, {"subnet", "8"}, {"multicastKey", "0"}};
    controller.onDiscoveryReply(reply, QHostAddress(QHostAddress::LocalHost), 38007,
                                QNetworkInterface::interfaceFromName(QStringLiteral("lo")).index());
    const NodeKey key = NetTest::controllerKey();
    if (!NetTest::waitUntil([&] { return controller.nodeInfo(key).config.name == QLatin1String("Lobby"); }, 10000)) {
        state.SkipWithError("the fake node was not reached");
        return;
    }

    double frames = 0, addressing = 0, reference = 0;
    int runs = 0;
    for (auto _ : state) {
        auto dali = std::make_unique<DaliController>(&controller, nullptr);
        dali->setInterface(0);
        if (dali->onlineState() != DaliController::Online) {
            state.SkipWithError(("the bus is not online: state " + std::to_string(dali->onlineState())).c_str());
            return;
        }
        bool done = false;
        QObject::connect(dali.get(), &DaliController::progress, [&](int p, int total) { done = p == total; });
        const size_t from = fake.events().size();
        const auto start = std::chrono::steady_clock::now();
        dali->readdressAllAction()->trigger();
        NetTest::waitUntil([&] { return done && dali->operation() == 0; }, 120000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        NetTest::spin(50);
        const size_t sent = daliCommands(fake, from);
        if (dali->ballastModel()->rowCount() != BALLASTS) {
            state.SkipWithError("not every ballast was addressed");
            return;
        }
        dali.reset();

        // The reference: as many frames, one at a time, each waiting for its report.
        size_t answered = 0;
        controller.setDaliReplyHandler([&](const Dali::BackwardsMessage &) { ++answered; });
        const NodeBus bus{100, 1};
        const auto refStart = std::chrono::steady_clock::now();
        for (size_t f = 0; f < sent; ++f) {
            controller.sendDaliFrame(key, bus, 0xFFA0, 1, 0);
            NetTest::waitUntil([&] { return answered > f; }, 2000);
        }
        const double refSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - refStart).count();
        controller.setDaliReplyHandler(nullptr);

        state.SetIterationTime(seconds);
        frames += double(sent);
        addressing += seconds;
        reference += refSeconds;
        ++runs;
    }
    // The controller's own waits: 200 ms after RANDOMISE, 50 ms before each QUERY SHORT ADDRESS.
    const double waits = 0.2 + BALLASTS * 0.05;
    state.counters["frames_per_ballast"] = frames / runs / BALLASTS;
    state.counters["addressing_s"] = addressing / runs;
    state.counters["reference_s"] = reference / runs;
    state.counters["ratio"] = addressing / reference;
    state.counters["ratio_without_waits"] = (addressing / runs - waits) / (reference / runs);
    Archive::setCurrentDatabase(Archive::NoId);
    Archive::deleteDatabase(db);
}

BENCHMARK(BM_DaliAddressing64)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
