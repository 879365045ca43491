/*
 * Checks how highlights of DALI ballasts and DMX channels are collected in buffers and sent to a
 * controller. A test changes a buffer, the highlighter on top of it turns that into messages, and
 * a fake controller logs what arrives. The event count is taken before a step, so that only later
 * messages are looked at. The DMX buffer also depends on a patch model, which decides the universe
 * its record is for. Expected messages are waited for, while silence is checked by letting a fixed
 * time pass.
 */
#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dali_ballast_highlighter.h"
#include "orbisk/appengine/dmx_channel_highlight_buffer.h"
#include "orbisk/appengine/dmx_channel_highlighter.h"
#include "orbisk/appengine/engine_member_types.h"

#include "hardware/controller_network/net_message.h"

#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include "found_node.h"
#include "shown_universe.h"
#include "model_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using NetTest::FoundNode;
using NetTest::spin;
using NetTest::waitUntil;

namespace {

// The messages of one type the fake controller saw from `from` on.
std::vector<QByteArray> seen(const NetTest::FakeNode &fake, int type, size_t from)
{
    // The payloads come as a list without positions in the event log, so the loop walks the log
    // and counts matching events alongside. With matches at events 2, 5 and 9 and a start of 5,
    // the counter runs 0, 1, 2 and payloads 1 and 2 are returned.
    std::vector<QByteArray> out;
    const auto all = fake.received("tcp", type);
    size_t index = 0;
    for (size_t i = 0; i < fake.events().size(); ++i) {
        const QJsonObject &e = fake.events()[i];
        if (e.value("event") != QLatin1String("tcp") || e.value("type").toInt() != type)
            continue;
        if (i >= from)
            out.push_back(all[index]);
        // Counts the older matches too; otherwise the later events would be paired with the
        // payloads of earlier ones.
        ++index;
    }
    return out;
}

// A DALI command as the fake saw it: address kind, address, data byte, with
// the highlight queue's bus (100, 1), level commands and line byte 0x40.
QString dali(const QByteArray &m)
{
    EXPECT_EQ(m.mid(12, 3).toHex(), QByteArray("640106"));
    EXPECT_EQ(m.mid(17, 2).toHex(), QByteArray("0040"));
    // Bytes 15, 16 and 19 holding 1, 3 and 254 give "1/3/254". The cast to uint8_t keeps 254 from
    // turning negative where char is signed, and the one to int makes it print as a number.
    return QStringLiteral("%1/%2/%3").arg(int(uint8_t(m[15]))).arg(int(uint8_t(m[16]))).arg(int(uint8_t(m[19])));
}

// Keeps the order of arrival, which the tests compare as well. When polled from waitUntil, the
// byte checks in dali run again on each pass.
QStringList daliSeen(const NetTest::FakeNode &fake, size_t from)
{
    QStringList out;
    for (const QByteArray &m : seen(fake, NetMessage::DALI_COMMAND, from))
        out << dali(m);
    return out;
}

// Makes the test's database the current one for the length of a test and puts the previous one
// back before the base class takes its database down.
class DmxHighlight : public ModelFixture::Database
{
protected:
    uint32_t previousDb = 0;
    ShownUniverse patch;

    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        previousDb = Archive::currentDatabaseId();
        Archive::setCurrentDatabase(db);
    }
    void TearDown() override
    {
        Archive::setCurrentDatabase(previousDb);
        ModelFixture::Database::TearDown();
    }
    // Returns the new object's id in the signed form that the patch view and the buffer use, where
    // -1 stands for no universe.
    qint32 addUniverse(quint16 kind, quint32 number)
    {
        UniverseKey key;
        key.kind = kind;
        key.number = number;
        return qint32(add(Universe::ARRAY_ID, new Universe(0, key)));
    }
};

} // namespace

TEST(DaliBallastHighlightBuffer, SignalsAndBounds)
{
    DaliBallastHighlightBuffer buffer;
    QStringList events;
    QObject::connect(&buffer, &DaliBallastHighlightBuffer::bufferChanged,
                     [&](int a, bool on) { events << QStringLiteral("%1 %2").arg(a).arg(on); });
    QObject::connect(&buffer, &DaliBallastHighlightBuffer::bufferCleared, [&] { events << "cleared"; });
    // Addresses run from 0 to 63, so 64 and -1 are ignored without a signal. Clearing a buffer
    // that is already empty is silent too.
    buffer.setHighlighted(64, true);
    buffer.setHighlighted(-1, true);
    buffer.toggle(64);
    buffer.clear();
    EXPECT_TRUE(events.isEmpty());
    buffer.setHighlighted(5, true);
    buffer.setHighlighted(5, true);
    buffer.toggle(7);
    buffer.setHighlighted(5, false);
    buffer.toggle(7);
    buffer.setHighlighted(63, true);
    buffer.clear();
    // The repeated setting of 5 leaves no entry. When 7 goes off as the last address, "cleared"
    // follows its own "7 0", whereas clear() with 63 still on reports only "cleared" and no "63
    // 0".
    EXPECT_EQ(events, QStringList({"5 1", "7 1", "5 0", "7 0", "cleared", "63 1", "cleared"}));
    EXPECT_FALSE(buffer.isHighlighted(63));
}

TEST(DaliBallastHighlighter, LevelsResetsAndTargetsOnAController)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    // Declared ahead of the highlighter that points to it, so it is destroyed after it.
    DaliBallastHighlightBuffer buffer;
    DaliBallastHighlighter highlighter(&buffer, &n.controller);

    // Inactive: nothing goes out.
    size_t from = n.fake.eventCount();
    // Set in descending order, so that the ascending commands checked later cannot simply be the
    // order of insertion.
    buffer.setHighlighted(3, true);
    buffer.setHighlighted(1, true);
    spin(150);
    EXPECT_TRUE(daliSeen(n.fake, from).isEmpty());

    // Switching on: the reset first, then the on-commands in ascending order.
    highlighter.setTarget(n.key);
    QSignalSpy active(&highlighter, &DaliBallastHighlighter::activeChanged);
    highlighter.setActive(true);
    ASSERT_TRUE(waitUntil([&] { return daliSeen(n.fake, from).size() == 3; }));
    // "3/0/0" is the reset, and the others set addresses 1 and 3 to level 254. Both were
    // highlighted while inactive, so switching on sends what the buffer already holds.
    EXPECT_EQ(daliSeen(n.fake, from), QStringList({"3/0/0", "1/1/254", "1/3/254"}));
    EXPECT_EQ(active.count(), 1);

    // The same target again sends nothing; un-highlighting one of two sends its off.
    from = n.fake.eventCount();
    highlighter.setTarget(n.key);
    buffer.setHighlighted(1, false);
    ASSERT_TRUE(waitUntil([&] { return daliSeen(n.fake, from).size() == 1; }));
    EXPECT_EQ(daliSeen(n.fake, from), QStringList({"1/1/0"}));

    // The last address going off resets in place of its off-command.
    spin(600);
    // The mark is taken after the pause, so late messages from the step before are not counted
    // here.
    from = n.fake.eventCount();
    buffer.setHighlighted(3, false);
    ASSERT_TRUE(waitUntil([&] { return daliSeen(n.fake, from).size() == 1; }));
    // A second pause after the reset has arrived, so that an off-command following it would show
    // up in the list.
    spin(600);
    EXPECT_EQ(daliSeen(n.fake, from), QStringList({"3/0/0"}));

    // Switching off sends a reset even though no address is highlighted any more.
    from = n.fake.eventCount();
    highlighter.setActive(false);
    ASSERT_TRUE(waitUntil([&] { return daliSeen(n.fake, from).size() == 1; }));
    EXPECT_EQ(daliSeen(n.fake, from), QStringList({"3/0/0"}));
    // Already inactive, so no further signal: the count of 2 stands for one switch on and one
    // switch off.
    highlighter.setActive(false);
    EXPECT_EQ(active.count(), 2);
}

TEST_F(DmxHighlight, RecordFollowsThePatchViewAndStaysInsideItsSlots)
{
    const qint32 dmx = addUniverse(UniverseKey::Dmx, 7);
    const qint32 dvi = addUniverse(UniverseKey::Dvi, 1);
    const qint32 daliLine = addUniverse(UniverseKey::Dali, 0);
    DmxChannelHighlightBuffer buffer(&patch.model);
    QSignalSpy changed(&buffer, &DmxChannelHighlightBuffer::bufferChanged);
    // A reference to the buffer's own record, so the checks below see each change without fetching
    // it again.
    const DmxChannelHighlightBuffer::Record &r = buffer.record();

    const PatchModel::PatchRecord fixture = ShownUniverse::record(10, 3, {255, 128, 7});
    buffer.setChannels(fixture, true);
    EXPECT_EQ(changed.count(), 0) << "no universe yet";

    patch.show(dmx);
    EXPECT_EQ(buffer.universe(), dmx);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 1);
    // Bytes 2 to 65 are the live mask: 64 bytes with 8 bits each make one bit for each of the 512
    // slots. Only its first and last byte are checked here.
    EXPECT_EQ(r[2], 0xFF);
    EXPECT_EQ(r[65], 0xFF);
    buffer.setChannels(fixture, true);
    // The slots begin at byte 68, so a fixture at offset 10 with three channels fills bytes 78 to
    // 80. The bytes on both sides must stay 0.
    EXPECT_EQ(r[68 + 9], 0);
    EXPECT_EQ(r[68 + 10], 255);
    EXPECT_EQ(r[68 + 11], 128);
    EXPECT_EQ(r[68 + 12], 7);
    EXPECT_EQ(r[68 + 13], 0);
    buffer.setChannels(fixture, false);
    EXPECT_EQ(r[68 + 10], 0);

    // Damaged entries: past the slots, negative, wholly outside.
    const struct
    {
        qint32 universe;
        int offset, count;
        // The first slot's place in the record and the number of slots differ by kind: 68 and 512
        // for DMX, 71 and 450 for DVI.
        int firstSlot, slotCount;
    } cases[] = {{dmx, 510, 8, 68, 512}, {dvi, 448, 8, 71, 450}, {dvi, 600, 4, 71, 450}, {dmx, -2, 4, 68, 512}};
    for (const auto &c : cases) {
        patch.show(c.universe);
        const PatchModel::PatchRecord bad =
            ShownUniverse::record(c.offset, c.count, std::vector<quint8>(size_t(c.count), 0xAB));
        buffer.setChannels(bad, true);
        int written = 0;
        // Counts up to the end of the record and not just to the last slot, so bytes written too
        // far raise the number and fail the comparison.
        for (size_t i = size_t(c.firstSlot); i < r.size(); ++i)
            written += r[i] == 0xAB;
        // The overlap of the entry with the slots. 510+8 on 512 slots leaves 512-510=2, 448+8 on
        // 450 leaves 2, 600+4 on 450 gives -150 and so 0, and -2+4 leaves the 2 slots from 0 on.
        const int inside = std::max(0, std::min(c.slotCount, c.offset + c.count) - std::max(0, c.offset));
        EXPECT_EQ(written, inside) << c.offset << "+" << c.count;
        // The DVI record goes on after its slots, from byte 71+450=521, and that part may not be
        // touched by channel values.
        if (c.universe == dvi) {
            for (size_t i = size_t(c.firstSlot + c.slotCount); i < r.size(); ++i)
                EXPECT_NE(r[i], 0xAB) << i;
        }
        // Removes the marker values, so the next case counts only its own.
        buffer.clearChannels();
    }

    // A DALI universe leaves the buffer without one; writes then do nothing.
    patch.show(daliLine);
    EXPECT_EQ(buffer.universe(), -1);
    const int before = changed.count();
    buffer.setChannels(fixture, true);
    buffer.clearChannels();
    EXPECT_EQ(changed.count(), before);
    // An id without an object is treated like an unsuitable kind: the buffer is left with no
    // universe.
    patch.show(12345);
    EXPECT_EQ(buffer.universe(), -1);
}

TEST_F(DmxHighlight, KinetSupplyAddressChangeRefillsTheAddress)
{
    auto *supply = new KinetPowerSupply;
    supply->address = 0x0A000001;
    const Archive::ObjectId supplyId = add(KinetPowerSupply::ARRAY_ID, supply);
    // A Kinet universe carries the id of its power supply as its number, which is how the buffer
    // finds the address.
    const qint32 kinet = addUniverse(UniverseKey::Kinet, supplyId);
    DmxChannelHighlightBuffer buffer(&patch.model);
    patch.show(kinet);
    ASSERT_EQ(buffer.universe(), kinet);
    // Byte 74 holds the lowest byte of the supply's address: 0x01 from 0x0A000001, and 0x09 after
    // the edit.
    EXPECT_EQ(buffer.record()[66 + 8], 0x01);

    QSignalSpy changed(&buffer, &DmxChannelHighlightBuffer::bufferChanged);
    // Fetched before the edit, so this handle keeps the old state; the edit works on a copy and
    // the commit brings in the new one.
    const Archive::ObjectPtr<KinetPowerSupply> older = Archive::getObject<KinetPowerSupply>(supplyId, db);
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<KinetPowerSupply> copy = Archive::editObject<KinetPowerSupply>(supplyId, db);
        copy->address = 0x0A000009;
        edit.commit();
    }
    // The engine's handler hands the committed change set over; here built by hand.
    Archive::ObjectPtr<KinetPowerSupply> newer = Archive::getObject<KinetPowerSupply>(supplyId, db);
    Archive::ArrayChangeSignal none;
    none.arrayId = KinetPowerSupply::ARRAY_ID;
    ArrayChanges<KinetPowerSupply> changes(none);
    // The pair is ordered with the new state first and the old one second.
    changes.modified.emplace_back(newer, older);
    buffer.onKinetSupplyChanged(changes);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(buffer.record()[2], 0) << "the live mask is cleared";
    EXPECT_EQ(buffer.record()[66 + 8], 0x09);
}

TEST_F(DmxHighlight, HighlighterResendsEvery500MsAndReleasesOnce)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    const qint32 dmx = addUniverse(UniverseKey::Dmx, 7);
    DmxChannelHighlightBuffer buffer(&patch.model);
    DmxChannelHighlighter highlighter(&buffer, &n.controller);
    highlighter.target = n.key;
    patch.show(dmx);
    // Cuts the 587 bytes of the record out of each message, after 28 bytes in front of it, so the
    // indexes below match those of the buffer's record.
    const auto records = [&](size_t from) {
        std::vector<QByteArray> out;
        for (const QByteArray &m : seen(n.fake, NetMessage::LIVE_OUTPUT, from))
            out.push_back(m.mid(28, 587));
        return out;
    };

    size_t from = n.fake.eventCount();
    // Set while inactive: nothing is sent now, but the value 200 has to be in the first record
    // after switching on.
    buffer.setChannels(ShownUniverse::record(0, 1, {200}), true);
    spin(200);
    EXPECT_TRUE(records(from).empty()) << "inactive";

    highlighter.setActive(true);
    buffer.setChannels(ShownUniverse::record(1, 1, {100}), true);
    // Long enough for two repeats, so about four records are expected; the bounds of 3 and 5 leave
    // room for timer delays.
    spin(1150);
    highlighter.setActive(true);
    auto sent = records(from);
    // The switch-on, the change, then one every 500 ms.
    ASSERT_GE(sent.size(), 3u);
    ASSERT_LE(sent.size(), 5u);
    // The first record shows the state at switch-on, with only channel 0 set. The second already
    // carries the change to channel 1, so a change goes out without waiting for the next repeat.
    EXPECT_EQ(uint8_t(sent[0][68]), 200);
    EXPECT_EQ(uint8_t(sent[0][69]), 0);
    EXPECT_EQ(uint8_t(sent[1][69]), 100);
    EXPECT_EQ(uint8_t(sent.back()[2]), 0xFF);

    from = n.fake.eventCount();
    highlighter.setActive(false);
    // A change after switching off still reaches the buffer but may not cause another message.
    buffer.setChannels(ShownUniverse::record(2, 1, {50}), true);
    ASSERT_TRUE(waitUntil([&] { return records(from).size() == 1; }));
    // Longer than the 500 ms between repeats, so a timer still running would be noticed.
    spin(700);
    sent = records(from);
    ASSERT_EQ(sent.size(), 1u) << "one release record, nothing after";
    // An empty live mask marks none of the slots as live, which is what releases the channels
    // although their values are still in the record.
    EXPECT_EQ(sent[0].mid(2, 64), QByteArray(64, '\0'));
    EXPECT_EQ(uint8_t(sent[0][68]), 200) << "the channels as they were";
}
