// The ballasts on the project's DALI line as the program finds, addresses,
// moves and highlights them through the controller that drives the line: a
// new project in the running program, the fake controller's simulated bus
// read back after each step.

#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/commands/controller_commands.h"
#include "orbisk/shell/lumek_app.h"

#include "hardware/controller_actions/dali_controller.h"

#include "tarnix_core/archive/database.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Archive::ObjectId;

QJsonObject ballast(int shortAddress, int random)
{
    return QJsonObject{{"short", shortAddress}, {"random", random}};
}

class DaliBallastsOnTheLine : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
        ASSERT_NE(dali()->interfaceId(), Archive::INVALID_OBJECT) << "a new project drives its DALI line";
    }
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    DaliController *dali() const { return engine()->daliController(); }

    // The fake as the project's controller, its bus holding `ballasts`.
    void connectLine(const QJsonArray &ballasts)
    {
        ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db,
                                                     QJsonObject{{"dali", QJsonObject{{"ballasts", ballasts}}}}));
        ASSERT_TRUE(NetTest::waitUntil([&] { return dali()->onlineState() == DaliController::Online; }, 10000))
            << "state " << dali()->onlineState();
    }

    // The action triggered and its operation run to the end.
    bool run(QAction *action)
    {
        QSignalSpy progress(dali(), &DaliController::progress);
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        return NetTest::waitUntil(
            [&] {
                return !progress.isEmpty() && progress.last().at(0) == progress.last().at(1) &&
                       dali()->operation() == DaliController::Idle;
            },
            60000);
    }

    QJsonArray busState()
    {
        const size_t from = fake.eventCount();
        fake.command(QJsonObject{{"cmd", "dali_state"}, {"serial", ShellTest::FakeControllerSerial}});
        return fake
            .waitFor([](const QJsonObject &e) { return e.value("event") == QLatin1String("dali_state"); }, 5000,
                     from)
            .value("ballasts")
            .toArray();
    }

    // The ballasts on the fake's bus: (short address or -1, random address), sorted.
    std::vector<std::pair<int, int>> bus()
    {
        std::vector<std::pair<int, int>> out;
        for (const QJsonValue &v : busState()) {
            const QJsonObject b = v.toObject();
            out.emplace_back(b.value("short").isNull() ? -1 : b.value("short").toInt(), b.value("random").toInt());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The model's rows: the short addresses it lists, and which clash.
    std::vector<std::pair<int, bool>> rows() const
    {
        std::vector<std::pair<int, bool>> out;
        const DaliBallastModel *model = dali()->ballastModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out.emplace_back(model->index(r).data(DaliBallastModel::AddressRole).toInt(),
                             model->index(r).data(DaliBallastModel::ClashRole).toBool());
        return out;
    }

    // The model holds each addressed ballast of the bus at its address with
    // its random address, and no other.
    void expectModelMatchesBus()
    {
        uint64_t present = 0;
        for (const auto &[address, random] : bus()) {
            if (address < 0)
                continue;
            present |= uint64_t(1) << address;
            EXPECT_EQ(dali()->ballastModel()->randomAddress(address), uint32_t(random)) << "address " << address;
        }
        EXPECT_EQ(dali()->ballastModel()->presentSet(), present);
    }

    uint32_t db = 0;
    QUuid uuid;
    NetTest::FakeNode fake;
};

} // namespace

TEST_F(DaliBallastsOnTheLine, FoundClashResolvedAddressedAndMoved)
{
    NETTEST_IN_NAMESPACE();
    EXPECT_FALSE(dali()->findAddressedAction()->isEnabled()) << "no controller on the link yet";
    // Two ballasts share address 5; two have no address yet.
    connectLine({ballast(2, 0x200000), ballast(5, 0x500000), ballast(5, 0x510000), QJsonObject(), QJsonObject()});

    ASSERT_TRUE(run(dali()->findAddressedAction()));
    EXPECT_EQ(rows(), (std::vector<std::pair<int, bool>>{{2, false}, {5, true}}));
    EXPECT_EQ(rows().front().first + 1, dali()->ballastModel()->index(0).data().toInt()) << "shown from 1";
    EXPECT_EQ(dali()->ballastModel()->randomAddress(2), 0x200000u);
    EXPECT_EQ(dali()->ballastModel()->state(0), DaliBallastModel::Absent);

    EXPECT_FALSE(dali()->resolveClashAction()->isEnabled()) << "nothing selected";
    dali()->setSelectedBallast(2);
    EXPECT_FALSE(dali()->resolveClashAction()->isEnabled()) << "no clash at 2";
    dali()->setSelectedBallast(5);
    ASSERT_TRUE(run(dali()->resolveClashAction()));
    EXPECT_EQ(dali()->selectedBallast(), -1);
    EXPECT_EQ(rows(), (std::vector<std::pair<int, bool>>{{2, false}, {5, false}, {6, false}}))
        << "the second ballast of the clash takes the next free address";

    ASSERT_TRUE(run(dali()->addressAction()));
    std::vector<int> addresses;
    for (const auto &b : bus())
        addresses.push_back(b.first);
    EXPECT_EQ(addresses, (std::vector<int>{0, 1, 2, 5, 6}));
    expectModelMatchesBus();

    // To a free address, then onto a taken one: the two swap.
    dali()->moveBallast(2, 9);
    EXPECT_EQ(dali()->selectedBallast(), 9);
    const auto onBus = [&](int address, int random) {
        const auto now = bus();
        return std::find(now.begin(), now.end(), std::make_pair(address, random)) != now.end();
    };
    EXPECT_TRUE(NetTest::waitUntil([&] { return onBus(9, 0x200000); }, 5000));
    expectModelMatchesBus();
    const uint32_t atFive = dali()->ballastModel()->randomAddress(5);
    dali()->moveBallast(9, 5);
    EXPECT_TRUE(NetTest::waitUntil([&] { return onBus(5, 0x200000) && onBus(9, int(atFive)); }, 5000));
    EXPECT_EQ(dali()->ballastModel()->randomAddress(9), atFive);
    expectModelMatchesBus();

    ASSERT_TRUE(run(dali()->readdressAllAction()));
    addresses.clear();
    for (const auto &b : bus())
        addresses.push_back(b.first);
    EXPECT_EQ(addresses, (std::vector<int>{0, 1, 2, 3, 4}));
    expectModelMatchesBus();

    // What was learnt about the bus is not stored: the opened project finds it anew.
    QTemporaryDir folder;
    ASSERT_TRUE(saveAsNew(folder.filePath(QStringLiteral("line.kmproj"))));
    ASSERT_TRUE(closeAndOpen(folder.filePath(QStringLiteral("line.kmproj"))));
    ASSERT_TRUE(NetTest::waitUntil([&] { return dali()->onlineState() == DaliController::Online; }, 10000))
        << "state " << dali()->onlineState();
    EXPECT_EQ(dali()->ballastModel()->rowCount(), 0);
    ASSERT_TRUE(run(dali()->findAddressedAction()));
    expectModelMatchesBus();
}

// A highlighted ballast is lit by the controller until the highlight is
// taken off: leaving the line, by closing the project or choosing no line,
// takes it off on the line it was lit on, and the action shows it off.
TEST_F(DaliBallastsOnTheLine, LeavingTheLineTakesTheHighlightOff)
{
    NETTEST_IN_NAMESPACE();
    connectLine({ballast(3, 0x300000), ballast(4, 0x400000)});
    ASSERT_TRUE(run(dali()->findAddressedAction()));
    const ObjectId line = dali()->interfaceId();

    QAction *highlight = dali()->highlightAction();
    const auto lit = [&](int address) {
        const size_t from = fake.eventCount();
        dali()->setSelectedBallast(address);
        highlight->setChecked(true);
        const auto sent = ShellTest::daliSentTo(fake, from, {address});
        return sent.count(address) && sent.at(address).value0 == 254;
    };
    const auto darkAfter = [&](const std::function<void()> &leave, int address) {
        const size_t from = fake.eventCount();
        leave();
        QCoreApplication::processEvents();
        const auto sent = ShellTest::daliSentTo(fake, from, {address});
        EXPECT_EQ(sent.size(), 1u) << "nothing else is sent";
        return sent.count(address) && sent.at(address).value0 == 0;
    };

    ASSERT_TRUE(lit(3));
    EXPECT_TRUE(darkAfter([&] { dali()->setInterface(Archive::INVALID_OBJECT); }, 3));
    EXPECT_FALSE(highlight->isChecked());
    EXPECT_EQ(dali()->highlightedAddress(), -1);

    dali()->setInterface(line);
    ASSERT_EQ(dali()->onlineState(), DaliController::Online);
    ASSERT_TRUE(lit(4));
    EXPECT_TRUE(darkAfter([] { ShellTest::closeProjectUnsaved(); }, 4));
    EXPECT_FALSE(highlight->isChecked());
    EXPECT_EQ(dali()->highlightedAddress(), -1);
}

// The line is reached through the controller the project is assigned to:
// assigning another one takes the line off line, and undo and redo follow;
// the emergency identification runs while the line is ready and stops with
// it.
TEST_F(DaliBallastsOnTheLine, TheLineFollowsTheControllersAssignmentThroughUndoAndRedo)
{
    NETTEST_IN_NAMESPACE();
    connectLine({QJsonObject{{"short", 1}, {"random", 0x100000}, {"emergency", true}}});
    const auto identified = [&] {
        const QJsonArray ballasts = busState();
        return ballasts.isEmpty() ? -1 : ballasts.first().toObject().value("identified").toInt();
    };
    QAction *identify = dali()->identifyEmergencyAction();
    ASSERT_TRUE(identify->isEnabled());
    identify->setChecked(true);
    EXPECT_TRUE(NetTest::waitUntil([&] { return identified() >= 1; }, 5000));

    ASSERT_TRUE(push(std::make_unique<AssignDeviceToControllerCommand>(QStringLiteral("BEEF01"), 1024, bitvector(),
                                                                       engine())));
    EXPECT_EQ(dali()->onlineState(), DaliController::ControllerOffline);
    EXPECT_FALSE(identify->isChecked()) << "no identification without the line";
    for (QAction *a : {dali()->findAddressedAction(), dali()->addressAction(), identify, dali()->highlightAction()})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

    undo();
    EXPECT_EQ(dali()->onlineState(), DaliController::Online);
    redo();
    EXPECT_EQ(dali()->onlineState(), DaliController::ControllerOffline);
    undo();
    ASSERT_EQ(dali()->onlineState(), DaliController::Online);

    identify->setChecked(true);
    ASSERT_TRUE(run(dali()->findAddressedAction()));
    EXPECT_FALSE(identify->isChecked()) << "an operation stops the identification";
    EXPECT_EQ(rows(), (std::vector<std::pair<int, bool>>{{1, false}}));
    const int before = identified();
    NetTest::spin(6000);
    EXPECT_EQ(identified(), before) << "nothing sent once stopped";
}
