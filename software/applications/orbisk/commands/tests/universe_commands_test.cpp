/*
 * Pushes the universe and KiNET power supply commands on an undo stack and checks created objects,
 * patch, selection, usage index and warnings. A supply owns one universe per port, tied to it by a
 * key that holds the supply's object id and the port. The tests therefore follow both objects
 * through creation, deletion and undo. Refused commands are expected to make push return false,
 * some with a warning and some silently. The address tests compare helper results with Python and
 * then walk a supply through accepted and refused addresses.
 */
#include "orbisk/commands/universe_commands.h"

#include "commands_test_support.h"

#include "lx_objects/kinet_power_supply.h"

#include "os/socket_address.h"

#include "tarnix_core/tarnix_app/warning_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;

namespace UniverseCommandsTest {

// Gives the commands a selection manager of their own and offers short builders for keys, supply
// types and universe sets.
class UniverseCommands : public CommandsProject
{
protected:
    void SetUp() override
    {
        // The base project has to stand first; the selection is added on top of it.
        CommandsProject::SetUp();
        selection.reset(new SelectionManager(
            {{Fixture::ARRAY_ID, 2000}, {FixtureInstance::ARRAY_ID, 4000}, {Universe::ARRAY_ID, 64}}));
        // Hands over a plain pointer while the fixture keeps ownership, so selection must live as
        // long as commands may use it.
        testSelection() = selection.get();
    }
    static UniverseKey key(quint16 kind, quint32 number, quint16 port = 0)
    {
        UniverseKey made;
        made.kind = kind;
        made.number = number;
        made.port = port;
        return made;
    }
    static KinetPowerSupplyType supplyType(quint32 ports)
    {
        KinetPowerSupplyType type;
        type.name = QStringLiteral("Test Supply");
        type.portCount = ports;
        type.protocolVersion = 2;
        return type;
    }
    // Ids must be below 64, the same size the selection manager is given for universes.
    bitvector universeSet(std::initializer_list<ObjectId> ids) const
    {
        bitvector bits(64);
        for (const ObjectId id : ids)
            bits.setBit(id, false);
        return bits;
    }
    // Returns handles in cursor order. Several tests index into the list and rely on later
    // universes coming after earlier ones.
    std::vector<Archive::ConstObjectPtr<Universe>> universesOfKind(quint16 kind) const
    {
        std::vector<Archive::ConstObjectPtr<Universe>> found;
        for (auto cursor = Archive::objects<Universe>(db); cursor.next();) {
            if (cursor.current()->key().kind == kind)
                found.push_back(cursor.current());
        }
        return found;
    }
    ObjectId createSupplies(quint32 count, quint32 ports)
    {
        auto command = std::make_unique<CreateKinetPowerSuppliesCommand>(nullptr, supplyType(ports), count);
        // The raw pointer stays usable after the move because the stack then owns the command.
        const auto *made = command.get();
        EXPECT_TRUE(CommandTestSupport::push(stack, std::move(command)));
        // Gives the lowest new id only, which is enough for the callers here since each creates
        // one supply.
        return ObjectId(made->supplies().find_first());
    }
    bool selected(ObjectId universe) const { return selection->isSelected(Universe::ARRAY_ID, universe); }

    OperationsTestSupport::WarningCapture capture;
};

// Covers used keys dropping out, the silent refusal when none is left, and selection on the first
// run as opposed to redo.
TEST_F(UniverseCommands, NewUniversesSkipUsedKeysAndKeepTheirIds)
{
    auto command = std::make_unique<AddUniverseCommand>(
        nullptr, QList<UniverseKey>{key(UniverseKey::Dmx, 1), key(UniverseKey::Dmx, 5), key(UniverseKey::ArtNet, 3)});
    EXPECT_EQ(command->text(), "New Universe");
    auto *made = command.get();
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    // The ids are read after undo and redo, so the lookups below also show that redo created the
    // universes under the ids the command remembers.
    const auto ids = made->createdUniverses();
    ASSERT_EQ(ids.size(), 2u) << "the used DMX 1 dropped out";
    EXPECT_EQ(Archive::getObject<Universe>(ids[0], db)->key(), key(UniverseKey::Dmx, 5));
    EXPECT_EQ(Archive::getObject<Universe>(ids[1], db)->key(), key(UniverseKey::ArtNet, 3));
    EXPECT_FALSE(selected(ids[0])) << "redo does not select again";
    EXPECT_TRUE(made->keys().isEmpty());

    // Only used keys: refused without a message.
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<AddUniverseCommand>(nullptr, QList<UniverseKey>{key(UniverseKey::Dmx, 5)})));
    EXPECT_TRUE(capture.warnings.empty());
    // The first new universe alone is selected after the first run.
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<AddUniverseCommand>(nullptr, QList<UniverseKey>{key(UniverseKey::Dmx, 7),
                                                                              key(UniverseKey::Dmx, 8)})));
    // DMX 7 and 8 were added last, so they are the final two entries: size - 2 is DMX 7, the first
    // of the pair.
    const auto dmx = universesOfKind(UniverseKey::Dmx);
    EXPECT_TRUE(selected(dmx[dmx.size() - 2]->objectId()));
    EXPECT_FALSE(selected(dmx.back()->objectId()));
    // The handles in dmx still give their ids although the undo has deleted the universes, which
    // lets the selection be checked by id.
    stack.undo();
    EXPECT_FALSE(selected(dmx[dmx.size() - 2]->objectId()));
}

// Deletion by set treats KiNET universes as not its own: alone they make the command refuse, and
// in a mixed set they are passed over.
TEST_F(UniverseCommands, DeletingUniversesTakesTheirPatchAndLeavesKinetOnes)
{
    // Occupies three addresses from 10 on, the 10, 11 and 12 that undo has to bring back.
    const ObjectId patched = addFixture(models[0], 1, 10, universes[0]);
    const ObjectId supply = createSupplies(1, 2);
    const auto kinet = universesOfKind(UniverseKey::Kinet);
    ASSERT_EQ(kinet.size(), 2u);
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<DeleteUniversesCommand>(nullptr, universeSet({kinet[0]->objectId()}))));

    // One ordinary universe and one KiNET universe: the command goes ahead for the first and
    // leaves the second.
    auto command = std::make_unique<DeleteUniversesCommand>(
        nullptr, universeSet({universes[0], kinet[1]->objectId()}));
    EXPECT_EQ(command->text(), "Delete Universe");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    EXPECT_FALSE(Archive::getObject<Universe>(universes[0], db));
    EXPECT_TRUE(Archive::getObject<Universe>(kinet[1]->objectId(), db)) << "KiNET goes with its supply only";
    EXPECT_TRUE(patchOf(patched).empty());
    stack.undo();
    EXPECT_EQ(addressesOf(patched), (std::vector<quint16>{10, 11, 12}));
    EXPECT_TRUE(Archive::getObject<KinetPowerSupply>(supply, db));
}

// Creates supplies by count and by description, then exceeds the output limit and undoes the last
// accepted step.
TEST_F(UniverseCommands, SuppliesComeWithAUniversePerPort)
{
    // Two supplies of three ports make six universes, with ports 0 to 2 under each supply.
    auto command = std::make_unique<CreateKinetPowerSuppliesCommand>(nullptr, supplyType(3), 2);
    EXPECT_EQ(command->text(), "Create KiNET power supply");
    auto *made = command.get();
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    std::vector<std::pair<quint32, quint16>> keys;
    for (const auto &universe : universesOfKind(UniverseKey::Kinet)) {
        EXPECT_TRUE(made->universes().test(universe->objectId()));
        keys.emplace_back(universe->key().number, universe->key().port);
    }
    std::vector<ObjectId> supplies;
    std::vector<quint32> numbers;
    for (auto cursor = Archive::objects<KinetPowerSupply>(db); cursor.next();) {
        supplies.push_back(cursor.current()->objectId());
        numbers.push_back(cursor.current()->userId.number());
    }
    ASSERT_EQ(supplies.size(), 2u);
    EXPECT_EQ(numbers, (std::vector<quint32>{1, 2}));
    // The number in a KiNET key is the supply's object id, not its user number, so the expected
    // pairs are built from the ids found above.
    const std::vector<std::pair<quint32, quint16>> expected = {{supplies[0], 0}, {supplies[0], 1}, {supplies[0], 2},
                                                               {supplies[1], 0}, {supplies[1], 1}, {supplies[1], 2}};
    EXPECT_EQ(keys, expected);

    // Described supplies, in address order; two of 16 ports pass the limit
    // of 20 network outputs.
    std::multiset<VastelOperations::KinetPowerSupplyDescription> described = {
        {supplyType(1), QStringLiteral("B"), 0x0A000002}, {supplyType(1), QStringLiteral("A"), 0x0A000001}};
    auto add = std::make_unique<CreateKinetPowerSuppliesCommand>(nullptr, described);
    EXPECT_EQ(add->text(), "Add KiNET power supply");
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(add)));
    EXPECT_TRUE(UsageTracker::isKinetPowerSupplyUsed(0x0A000001, db));
    capture.warnings.clear();
    // 2 supplies of 16 ports need 32 outputs, more than the limit of 20 even in an empty project.
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<CreateKinetPowerSuppliesCommand>(nullptr, supplyType(16), 2)));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to create these outputs.");

    // A selected port leaves the selection when the undo deletes it.
    const ObjectId port = universesOfKind(UniverseKey::Kinet).back()->objectId();
    selection->select(Universe::ARRAY_ID, bitvector(64, port), SelectionManager::Replace);
    ASSERT_TRUE(selected(port));
    stack.undo();
    EXPECT_FALSE(Archive::getObject<Universe>(port, db));
    EXPECT_FALSE(selected(port));
}

// Deletes one of two supplies and checks that the other keeps its universe.
TEST_F(UniverseCommands, DeletingSuppliesTakesTheirUniversesAndPatch)
{
    const ObjectId kept = createSupplies(1, 1);
    const ObjectId gone = createSupplies(1, 2);
    const auto kinet = universesOfKind(UniverseKey::Kinet);
    ASSERT_EQ(kinet.size(), 3u);
    // Of the three universes the first belongs to kept and the other two to gone, so kinet[1] is a
    // port that the deletion takes away together with this patch.
    const ObjectId patched = addFixture(models[1], 1, 0, kinet[1]->objectId());
    bitvector none(64);
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteKinetPowerSuppliesCommand>(nullptr, none)))
        << "a set without a bit";
    bitvector supplies(64);
    supplies.setBit(gone, false);
    auto command = std::make_unique<DeleteKinetPowerSuppliesCommand>(nullptr, supplies);
    EXPECT_EQ(command->text(), "Delete KiNET power supplies");
    auto *made = command.get();
    // Must exist before the round trip, or archive errors raised during it would not be recorded.
    CommandTestSupport::EditHookRecorder hooks;
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    EXPECT_TRUE(hooks.archiveErrors.empty());
    EXPECT_EQ(made->universes().count(), 2u);
    EXPECT_EQ(universesOfKind(UniverseKey::Kinet).size(), 1u);
    EXPECT_TRUE(Archive::getObject<KinetPowerSupply>(kept, db));
    EXPECT_TRUE(patchOf(patched).empty());
    stack.undo();
    EXPECT_EQ(addressesOf(patched).size(), 4u);
}

// The host part and the dotted text as Python's ipaddress module gives them.
TEST_F(UniverseCommands, AddressChecksUseTheClassfulHostPart)
{
    const std::vector<quint32> addresses = {0x0A000000, 0x0A000001, 0x7F000001, 0x80010000, 0xAC100001,
                                            0xC0A80100, 0xC0A801FE, 0xE0000001, 0xFFFFFFFF, 0};
    QStringList lines;
    for (const quint32 address : addresses)
        lines << QString::number(address);
    QProcess python;
    python.start("python3", {"-c", "import ipaddress,sys\n"
                                   "for l in sys.stdin:\n"
                                   " a=int(l); b=(a>>24)\n"
                                   " p=8 if b<128 else 16 if b<192 else 24 if b<224 else 0\n"
                                   " n=ipaddress.ip_network((a,p),strict=False)\n"
                                   " print(a&int(n.hostmask), ipaddress.ip_address(a))\n"});
    python.write(lines.join('\n').toUtf8() + '\n');
    // The script reads its input to the end, so without closing the channel it would wait for more
    // and never exit.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> reference = python.readAllStandardOutput().trimmed().split('\n');
    // One output line per address is required before the loop pairs them by index.
    ASSERT_EQ(size_t(reference.size()), addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        const QList<QByteArray> fields = reference[int(i)].split(' ');
        EXPECT_EQ(Tarnix::classfulHostPart(addresses[i]), fields[0].toUInt()) << addresses[i];
        EXPECT_EQ(Tarnix::ipv4ToString(addresses[i]), fields[1].toStdString());
    }

    const ObjectId first = createSupplies(1, 1);
    const ObjectId second = createSupplies(1, 1);
    // Direct edits bypass the address command, so the usage index is filled by hand. The check for
    // a used address and the later undo checks depend on these entries.
    committed([&] {
        Archive::editObject<KinetPowerSupply>(first, db)->address = 0x0A000005;
        Archive::editObject<KinetPowerSupply>(second, db)->address = 0x0A000007;
        UsageTracker::setKinetPowerSupplyIdentity(0x0A000005, first, true, db);
        UsageTracker::setKinetPowerSupplyIdentity(0x0A000007, second, true, db);
    });
    // A null message means that no warning is expected, whether the address is accepted or
    // refused.
    struct Case
    {
        quint32 address;
        bool accepted;
        const char *message;
    };
    const Case cases[] = {
        {0x0A000000, false, "The address must have a non-zero host ID."},
        {0x0A000005, false, nullptr},
        {0x0A000007, false, "The address 10.0.0.7 is already used by another power supply in the project."},
        {0x0A000001, true, nullptr},
        {0, true, nullptr},
    };
    for (const Case &c : cases) {
        capture.warnings.clear();
        auto command = std::make_unique<SetKinetPowerSupplyAddressCommand>(first, c.address);
        EXPECT_EQ(command->text(), "Set Power Supply Address");
        EXPECT_EQ(CommandTestSupport::push(stack, std::move(command)), c.accepted) << c.address;
        ASSERT_EQ(capture.warnings.size(), c.message ? 1u : 0u) << c.address;
        if (c.message) {
            EXPECT_EQ(capture.warnings[0].title, "Set Power Supply Address");
            EXPECT_EQ(capture.warnings[0].text, c.message);
        }
    }
    EXPECT_EQ(Archive::getObject<KinetPowerSupply>(first, db)->address, 0u);
    EXPECT_FALSE(UsageTracker::isKinetPowerSupplyUsed(0x0A000001, db));
    stack.undo();
    EXPECT_EQ(Archive::getObject<KinetPowerSupply>(first, db)->address, 0x0A000001u);
    EXPECT_TRUE(UsageTracker::isKinetPowerSupplyUsed(0x0A000001, db));
    stack.undo();
    EXPECT_EQ(Archive::getObject<KinetPowerSupply>(first, db)->address, 0x0A000005u);
    EXPECT_FALSE(UsageTracker::isKinetPowerSupplyUsed(0x0A000001, db));
    EXPECT_TRUE(UsageTracker::isKinetPowerSupplyUsed(0x0A000005, db));
}

// The two refusals as the application shows them: through the shell's box,
// one OK button; a picture of each is kept for a look.
TEST_F(UniverseCommands, AddressRefusalsShowTheirBox)
{
    // This supply is the one being changed; the other just holds the address that makes the second
    // case a duplicate.
    const ObjectId first = createSupplies(1, 1);
    const ObjectId second = createSupplies(1, 1);
    committed([&] {
        Archive::editObject<KinetPowerSupply>(second, db)->address = 0x0A000007;
        UsageTracker::setKinetPowerSupplyIdentity(0x0A000007, second, true, db);
    });
    // Replaces the capturing sink for this test, so warnings open a real message box. The old sink
    // is restored at the end.
    const WarningTextSink previous = setWarningSink(showWarningBox);
    struct Seen
    {
        QString title, text;
        QStringList buttons;
        bool saved = false;
    };
    const struct
    {
        quint32 address;
        const char *file;
        const char *text;
    } cases[] = {
        {0x0A000000, "kinet_address_host.png", "The address must have a non-zero host ID."},
        {0x0A000007, "kinet_address_used.png",
         "The address 10.0.0.7 is already used by another power supply in the project."},
    };
    for (const auto &c : cases) {
        // Fresh for each case, so a box that fails to appear cannot pass on the values of the one
        // before.
        Seen seen;
        const QString path = QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(c.file));
        // The timer is set before push, because push does not return while the box is open. The
        // box's own event loop then fires it.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no box open, seen stays empty and the expectations after the push report it.
            if (!box)
                return;
            seen.title = box->windowTitle();
            seen.text = box->text();
            for (QAbstractButton *button : box->buttons())
                seen.buttons << button->text();
            // Settles the layout first, so that the picture shows the box at its full size.
            box->adjustSize();
            seen.saved = box->grab().save(path);
            // Closes the box, which lets the blocked push return its refusal.
            box->accept();
        });
        EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetKinetPowerSupplyAddressCommand>(first, c.address)));
        EXPECT_EQ(seen.title, "Set Power Supply Address");
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.buttons, QStringList{"OK"});
        EXPECT_TRUE(seen.saved) << path.toStdString();
    }
    setWarningSink(previous);
}

} // namespace UniverseCommandsTest
