#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dmx_channel_highlight_buffer.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/live_output_manager.h"

#include "hardware/controller_network/net_message.h"

#include "lx_engine/playback/output_live.h"
#include "lx_objects/controller.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include "found_node.h"
#include "shown_universe.h"
#include "model_fixture.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

using NetTest::FoundNode;
using NetTest::spin;
using NetTest::waitUntil;

namespace {

const QUuid PROJECT("{3c6d0b1e-8f1a-4a55-9e2b-7d9c1f00aa01}");

class LiveOutput : public ModelFixture::Database
{
protected:
    uint32_t previousDb = 0;
    ShownUniverse patch;
    DmxChannelHighlightBuffer dmxBuffer{&patch.model};
    DaliBallastHighlightBuffer daliBuffer;

    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        previousDb = Archive::currentDatabaseId();
        Archive::setCurrentDatabase(db);
        Archive::setDatabaseUuid(PROJECT, db);
    }
    void TearDown() override
    {
        OutputLive::setConsumer(nullptr);
        Archive::setCurrentDatabase(previousDb);
        ModelFixture::Database::TearDown();
    }
    void addController(const char *serial)
    {
        auto *controller = new Controller;
        controller->setKind(7);
        controller->setNameFor(0, QString::fromLatin1(serial));
        add(Controller::ARRAY_ID, controller, 0);
    }
    qint32 addUniverse(quint16 kind)
    {
        UniverseKey key;
        key.kind = kind;
        key.number = 1;
        return qint32(add(Universe::ARRAY_ID, new Universe(0, key)));
    }
    // A controller that reports `uuid` as its project; admin rights make it
    // usable without a further login.
    static QJsonObject spec(const QUuid &uuid, int groups)
    {
        QJsonObject s = NetTest::nodeSpec();
        QJsonObject config = s["config"].toObject();
        config["uuid"] = uuid.toString();
        s["config"] = config;
        s["groups"] = groups;
        return s;
    }
    // The end-of-live-output messages (the short form) the fake saw.
    static size_t stops(const NetTest::FakeNode &fake)
    {
        size_t n = 0;
        for (const QByteArray &m : fake.received("tcp", NetMessage::LIVE_OUTPUT))
            n += m.size() < 100;
        return n;
    }
};

} // namespace

TEST_F(LiveOutput, ReadyControllerSwitchesModesWithoutAWizard)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start(spec(PROJECT, 4)));
    addController("C0FFEE");
    const qint32 dali = addUniverse(UniverseKey::Dali);
    const qint32 artnet = addUniverse(UniverseKey::ArtNet);
    auto manager = std::make_unique<LiveOutputManager>(&n.controller, nullptr, &patch.model, &dmxBuffer, &daliBuffer);
    int wizards = 0;
    manager->setWizardRunner([&](LiveOutputManager::Mode, const NodeKey &) { return ++wizards, false; });
    EXPECT_EQ(manager->liveOutputAction()->text(), QStringLiteral("Live Output"));
    EXPECT_EQ(manager->highlightAction()->text(), QStringLiteral("Highlight"));

    manager->onProjectOpened();
    EXPECT_EQ(manager->watcher().key().serial, QStringLiteral("C0FFEE"));
    ASSERT_TRUE(waitUntil([&] {
        manager->refreshAvailability();
        return manager->availability() == 2;
    }));

    // Highlight with a DALI universe: only the DALI highlighter.
    patch.show(dali);
    manager->highlightAction()->setChecked(true);
    EXPECT_EQ(manager->mode(), LiveOutputManager::Highlight);
    EXPECT_TRUE(manager->daliHighlighter().isActive());
    EXPECT_FALSE(manager->dmxHighlighter().isActive());
    patch.show(artnet);
    EXPECT_FALSE(manager->daliHighlighter().isActive());
    EXPECT_TRUE(manager->dmxHighlighter().isActive());

    // Highlight to Live Output: highlighters off, consumer on, no end message.
    manager->liveOutputAction()->setChecked(true);
    EXPECT_EQ(wizards, 0);
    EXPECT_EQ(manager->mode(), LiveOutputManager::LiveOutput);
    EXPECT_FALSE(manager->highlightAction()->isChecked());
    EXPECT_FALSE(manager->dmxHighlighter().isActive());
    EXPECT_TRUE(OutputLive::isActive());
    spin(200);
    EXPECT_EQ(stops(n.fake), 0u);

    // Off: the consumer goes and the controller is told live output ended.
    manager->liveOutputAction()->setChecked(false);
    EXPECT_EQ(manager->mode(), LiveOutputManager::Off);
    EXPECT_FALSE(OutputLive::isActive());
    ASSERT_TRUE(waitUntil([&] { return stops(n.fake) == 1; }));

    // The manager going while live never leaves the node controller registered.
    manager->liveOutputAction()->setChecked(true);
    ASSERT_TRUE(OutputLive::isActive());
    manager.reset();
    EXPECT_FALSE(OutputLive::isActive());
}

TEST_F(LiveOutput, NotReadyControllersLeaveTheActionsUnchecked)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start(spec(QUuid("{00000000-0000-4000-8000-00000000beef}"), 0)));
    LiveOutputManager manager(&n.controller, nullptr, &patch.model, &dmxBuffer, &daliBuffer);
    QList<LiveOutputManager::Mode> asked;
    bool accept = false;
    manager.setWizardRunner([&](LiveOutputManager::Mode mode, const NodeKey &key) {
        asked << mode;
        EXPECT_EQ(key.deviceType, 7);
        return accept;
    });

    // No controller 0: the key keeps an empty serial and nothing is ready.
    manager.onProjectOpened();
    EXPECT_EQ(manager.watcher().key().deviceType, 7);
    EXPECT_TRUE(manager.watcher().key().serial.isEmpty());
    EXPECT_EQ(manager.availability(), 0);

    // Another project's controller: not ready; the refused wizard leaves the
    // action unchecked without a toggle.
    addController("C0FFEE");
    manager.refreshKey();
    spin(300);
    manager.refreshAvailability();
    EXPECT_EQ(manager.availability(), 0);
    QSignalSpy toggles(manager.liveOutputAction(), &QAction::toggled);
    manager.liveOutputAction()->setChecked(true);
    EXPECT_EQ(asked, QList<LiveOutputManager::Mode>({LiveOutputManager::LiveOutput}));
    EXPECT_FALSE(manager.liveOutputAction()->isChecked());
    EXPECT_EQ(toggles.count(), 1) << "only the user's own toggle";
    EXPECT_EQ(manager.mode(), LiveOutputManager::Off);

    // An accepted wizard switches the mode.
    accept = true;
    manager.highlightAction()->setChecked(true);
    EXPECT_TRUE(manager.highlightAction()->isChecked());
    EXPECT_EQ(manager.mode(), LiveOutputManager::Highlight);
    // The controller being deleted while open: back to the empty serial, and
    // anything on is switched off.
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(Controller::ARRAY_ID, Archive::getObject(Controller::ARRAY_ID, 0, db), db);
        edit.commit();
    }
    manager.refreshKey();
    manager.refreshAvailability();
    EXPECT_TRUE(manager.watcher().key().serial.isEmpty());
    EXPECT_FALSE(manager.highlightAction()->isChecked());
    EXPECT_EQ(manager.mode(), LiveOutputManager::Off);

    manager.onProjectClosed();
    EXPECT_EQ(manager.availability(), 0);
}

namespace {

// Highlight records (the full form, not the short end-of-output message) the
// fake saw for one controller from event `from` on.
size_t liveOutputRecordsFor(const NetTest::FakeNode &fake, const char *serial, size_t from)
{
    size_t n = 0;
    const auto &events = fake.events();
    for (size_t i = from; i < events.size(); ++i) {
        const QJsonObject &e = events[i];
        n += e.value("event") == QLatin1String("tcp") && e.value("type").toInt() == NetMessage::LIVE_OUTPUT &&
             e.value("serial") == QLatin1String(serial) && e.value("hex").toString().size() >= 200;
    }
    return n;
}

} // namespace

TEST_F(LiveOutput, HighlighterFollowsTheProjectsController)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start(spec(PROJECT, 4)));
    // A second controller on the same link.
    QJsonObject second = spec(PROJECT, 4);
    second["serial"] = "BEEF01";
    second["port"] = NetTest::NODE_PORT + 1;
    n.fake.command(second);
    const NodeKey other = NetTest::controllerKey("BEEF01");
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(other).config.name == QLatin1String("Lobby"); }, 10000));

    addController("BEEF01");
    const qint32 artnet = addUniverse(UniverseKey::ArtNet);
    LiveOutputManager manager(&n.controller, nullptr, &patch.model, &dmxBuffer, &daliBuffer);
    manager.setWizardRunner([](LiveOutputManager::Mode, const NodeKey &) { return true; });
    manager.onProjectOpened();
    EXPECT_EQ(manager.dmxHighlighter().target.deviceType, 7);
    EXPECT_EQ(manager.dmxHighlighter().target.serial, QStringLiteral("BEEF01"));
    patch.show(artnet);
    size_t from = n.fake.eventCount();
    manager.highlightAction()->setChecked(true);
    ASSERT_TRUE(manager.dmxHighlighter().isActive());
    ASSERT_TRUE(waitUntil([&] { return liveOutputRecordsFor(n.fake, "BEEF01", from) >= 1; }));
    EXPECT_EQ(liveOutputRecordsFor(n.fake, "C0FFEE", from), 0u);

    // The project's controller now names the other one: the next send, the
    // timer's at the latest, goes there and the first one hears no more.
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Controller>(0, db)->setNameFor(0, QStringLiteral("C0FFEE"));
        edit.commit();
    }
    manager.refreshKey();
    EXPECT_EQ(manager.dmxHighlighter().target.serial, QStringLiteral("C0FFEE"));
    EXPECT_EQ(manager.watcher().key().serial, QStringLiteral("C0FFEE"));
    from = n.fake.eventCount();
    ASSERT_TRUE(waitUntil([&] { return liveOutputRecordsFor(n.fake, "C0FFEE", from) >= 1; }));
    const size_t switched = n.fake.eventCount();
    spin(700);
    EXPECT_EQ(liveOutputRecordsFor(n.fake, "BEEF01", switched), 0u);
    EXPECT_GE(liveOutputRecordsFor(n.fake, "C0FFEE", switched), 1u) << "the 500 ms resend";

    // The same controller again changes nothing.
    manager.refreshKey();
    EXPECT_EQ(manager.dmxHighlighter().target.serial, QStringLiteral("C0FFEE"));
    EXPECT_TRUE(manager.dmxHighlighter().isActive());

    // Close: highlighting ends with a cleared record to the held controller,
    // then the empty key, to which nothing goes.
    from = n.fake.eventCount();
    manager.onProjectClosed();
    EXPECT_FALSE(manager.highlightAction()->isChecked());
    EXPECT_TRUE(manager.dmxHighlighter().target.serial.isEmpty());
    // A resend already on its way may come first: the release is the record
    // whose live mask is cleared.
    size_t released = 0;
    ASSERT_TRUE(waitUntil([&] {
        const auto &events = n.fake.events();
        for (size_t i = from; i < events.size(); ++i) {
            const QByteArray m = QByteArray::fromHex(events[i].value("hex").toString().toLatin1());
            if (events[i].value("serial") == QLatin1String("C0FFEE") && m.size() >= 100 &&
                m.mid(28 + 2, 64) == QByteArray(64, '\0'))
                released = i + 1;
        }
        return released > 0;
    }));
    dmxBuffer.setChannels(ShownUniverse::record(0, 1, {200}), true);
    spin(700);
    EXPECT_EQ(liveOutputRecordsFor(n.fake, "C0FFEE", released), 0u);
    EXPECT_EQ(liveOutputRecordsFor(n.fake, "BEEF01", from), 0u);
}
