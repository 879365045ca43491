/*
 * Drives one property model of an open project through setValue and reads the effect back from its
 * values and flags, from the stored controller and from the undo stack. The output type changes
 * only what the model shows, while the edits the model takes for other properties become undo
 * steps on the controller. The tests go from visibility, through undo steps and the repair of a
 * bad address, to saving and reopening and to controller kinds that refuse an edit. The last one
 * feeds address and mask pairs to a Python process and expects the model to report the same
 * problem numbers. Where a test lets the event loop run before reading, the model gets the chance
 * to take in changes that arrive as queued events.
 */
#include "shell_project_fixture.h"

#include "orbisk/property_models/configure_outputs_property_model.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/controller.h"
#include "lx_objects/universe.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Flags = AbstractPropertyModel::Flags;
// A hidden property keeps its Enabled bit, so the tests compare the whole flags value and not the
// Visible bit alone.
const Flags Hid = Flags(AbstractPropertyModel::Enabled);
// Visible without Enabled: the property is on the page but greyed out, as the alternate address is
// while the alternate is switched off.
const Flags Vis = Flags(AbstractPropertyModel::Visible);
const Flags Both = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

class Outputs : public ShellProject
{
protected:
    ConfigureOutputsPropertyModel *model() const { return engine()->configureOutputsPropertyModel(); }
    // The lookup runs in db at each call, so a test that closes or reopens the project has to
    // renew db before it uses this.
    Archive::ObjectPtr<Controller> controller() const { return Archive::getObject<Controller>(0, db); }
};

} // namespace

// Steps through the output types in a fixed order. Each type differs from the one before it, so
// setValue has a change to report each time, and the loop ends on 16, which the checks after it
// rely on.
TEST_F(Outputs, TheOutputTypeDecidesWhatIsShown)
{
    ConfigureOutputsPropertyModel *outputs = model();
    ASSERT_TRUE(controller());
    // A spy records only what is emitted after it is made, so it comes before the first setValue.
    QSignalSpy flags(outputs, &AbstractPropertyModel::flagsChanged);
    struct Case
    {
        quint16 type;
        // The columns stand for property ids: 2 for useAlternate, 7 for mirrored, 8 to 10 for
        // artNet and 11 for kinet.
        Flags useAlternate, mirrored, artNet, kinet;
    };
    const Case cases[] = {
        {1, Hid, Both, Hid, Hid},
        {4, Both, Hid, Both, Hid},
        {8, Both, Hid, Hid, Both},
        {16, Both, Hid, Hid, Hid},
    };
    for (const Case &c : cases) {
        // Without this the list below would also hold the ids signalled for the earlier types.
        flags.clear();
        EXPECT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::OutputType, QVariant::fromValue(OutputDriverType(c.type))));
        std::vector<int> ids;
        for (const auto &call : flags)
            ids.push_back(call.at(0).toInt());
        // The whole list is compared, so the six ids must come once each and in this order, even
        // where the flags stay as they were. Going from 8 to 16 changes only id 11, yet six
        // signals are expected.
        EXPECT_EQ(ids, (std::vector<int>{2, 7, 8, 9, 10, 11})) << c.type;
        EXPECT_EQ(outputs->flags(2), c.useAlternate) << c.type;
        EXPECT_EQ(outputs->flags(7), c.mirrored) << c.type;
        for (int id : {8, 9, 10})
            EXPECT_EQ(outputs->flags(id), c.artNet) << c.type << " " << id;
        EXPECT_EQ(outputs->flags(11), c.kinet) << c.type;
    }
    // The same type again, or one the model cannot read, is no change past the first.
    flags.clear();
    EXPECT_FALSE(outputs->setValue(0, QVariant::fromValue(OutputDriverType(16))));
    // Text that is no type reads as 0, so going from 16 to 0 is a change and returns true. The
    // empty QVariant further down reads as 0 as well, and 0 to 0 returns false.
    EXPECT_TRUE(outputs->setValue(0, QVariant(QStringLiteral("not a type"))));
    EXPECT_EQ(outputs->value(0).value<OutputDriverType>(), OutputDriverType(0));
    EXPECT_FALSE(outputs->setValue(0, QVariant()));
    // Nothing was stored: the type is the wizard's view only.
    EXPECT_EQ(stack()->count(), 0);
    // The problem number is worked out from the other settings, so writing it is refused.
    EXPECT_FALSE(outputs->setValue(ConfigureOutputsPropertyModel::AlternateIpProblems, 1));
}

// Follows the stack count: two address edits in a row leave one step, two refresh rate edits add
// two more, which makes three.
TEST_F(Outputs, EditsAreCommandsThatMergeOnlyForTheAddress)
{
    ConfigureOutputsPropertyModel *outputs = model();
    // The address is greyed out here because the alternate is off, yet the next edit is taken:
    // setValue does not go by the Enabled flag.
    EXPECT_EQ(outputs->flags(3), Vis);
    EXPECT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::AlternateIpAddress, QStringLiteral("10.1.0.5")));
    // The address is given as text first and as a QHostAddress now; both forms are accepted, and
    // this one joins the step before it.
    EXPECT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::AlternateIpAddress,
                                  QVariant::fromValue(QHostAddress(QStringLiteral("10.1.0.6")))));
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->undoText(), "Set IP Address");
    // The stored number has the first part of the address in its highest byte: 10, 1, 0, 6 gives
    // 0A 01 00 06.
    EXPECT_EQ(controller()->ipAddress(), 0x0A010006u);
    EXPECT_EQ(outputs->value(3).value<QHostAddress>(), QHostAddress(QStringLiteral("10.1.0.6")));

    EXPECT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::RefreshRate, QVariant::fromValue(RefreshFast)));
    // A plain integer is accepted as a rate too. It differs from the rate set just before, so it
    // counts as a change.
    EXPECT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::RefreshRate, 0));
    EXPECT_EQ(stack()->count(), 3);
    EXPECT_EQ(stack()->undoText(), "Set Refresh Rate");
    // Text that names no rate is refused, unlike the output type, where unreadable text falls back
    // to 0.
    EXPECT_FALSE(outputs->setValue(ConfigureOutputsPropertyModel::RefreshRate, QStringLiteral("fast")));

    // ArtPoll is shown enabled over a stored disabled flag.
    const bool enabled = outputs->value(ConfigureOutputsPropertyModel::ArtPollEnabled).toBool();
    EXPECT_EQ(enabled, !controller()->artPollDisabled());
    EXPECT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::ArtPollEnabled, !enabled));
    EXPECT_EQ(stack()->undoText(), "Set ArtPoll Enabled");
    // The sense is reversed between model and storage. If the model showed true, false was
    // written, and the stored disabled flag is now true, which equals the old shown value.
    EXPECT_EQ(controller()->artPollDisabled(), enabled);
    EXPECT_EQ(outputs->value(ConfigureOutputsPropertyModel::ArtPollEnabled).toBool(), !enabled);

    struct Flag
    {
        int id;
        const char *undoText;
    };
    // Each flag is flipped from the value it has now, so the loop does not depend on defaults.
    // Writing the flipped value a second time changes nothing and must return false.
    for (const Flag &f : {Flag{8, "Set Art-Net Broadcast Disabled"}, Flag{10, "Set ArtSync Enabled"},
                          Flag{11, "Set KiNET Sync Enabled"}}) {
        const bool now = outputs->value(f.id).toBool();
        EXPECT_TRUE(outputs->setValue(f.id, !now)) << f.undoText;
        EXPECT_EQ(stack()->undoText(), f.undoText);
        EXPECT_EQ(outputs->value(f.id).toBool(), !now);
        EXPECT_FALSE(outputs->setValue(f.id, !now)) << f.undoText;
    }
    const int before = stack()->count();
    // Writing back the tag that is already stored must be refused without an undo step, or undo
    // would appear to do nothing.
    EXPECT_FALSE(outputs->setValue(ConfigureOutputsPropertyModel::VlanTag, int(controller()->vlanTag(0))));
    EXPECT_EQ(stack()->count(), before);
}

// Switching the alternate on with no address set raises a problem, and the fix action clears it by
// switching the alternate off again.
TEST_F(Outputs, AnUnusableAlternateAddressIsFixedInOneStep)
{
    ConfigureOutputsPropertyModel *outputs = model();
    QAction *fix = outputs->action(ConfigureOutputsPropertyModel::FixAlternateIpAction);
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->text(), "Fix the alternate IP");
    EXPECT_FALSE(fix->isEnabled());
    // The rest of the test needs a zero address to start from, since the problem number 1 expected
    // below is the one for 0.0.0.0.
    ASSERT_EQ(controller()->ipAddress(), 0u);
    EXPECT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::UseAlternateIp, true));
    EXPECT_EQ(stack()->undoText(), "Use Alternate IP Address");
    EXPECT_EQ(outputs->value(ConfigureOutputsPropertyModel::AlternateIpProblems).toUInt(), 1u);
    EXPECT_EQ(outputs->flags(ConfigureOutputsPropertyModel::AlternateIpProblems), Both);
    EXPECT_EQ(outputs->flags(3), Both);
    EXPECT_TRUE(fix->isEnabled());
    const int before = stack()->count();
    fix->trigger();
    // The fix has the same undo text as the edit before it, so only the count shows that it is a
    // step of its own and was not merged.
    EXPECT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->undoText(), "Use Alternate IP Address");
    // The repair turns the switch off; it does not make up an address.
    EXPECT_FALSE(controller()->useAlternateIpAddress());
    EXPECT_EQ(outputs->value(ConfigureOutputsPropertyModel::AlternateIpProblems).toUInt(), 0u);
    EXPECT_EQ(outputs->flags(ConfigureOutputsPropertyModel::AlternateIpProblems), Hid);
    EXPECT_FALSE(fix->isEnabled());
}

// What the settings page shows comes back with the saved project, an
// unusable address with its problem and fix; a new project starts afresh.
TEST_F(Outputs, SettingsComeBackWithTheReopenedProject)
{
    using P = ConfigureOutputsPropertyModel;
    ConfigureOutputsPropertyModel *outputs = model();
    QAction *fix = outputs->action(P::FixAlternateIpAction);
    const std::pair<int, QVariant> edits[] = {
        {P::UseAlternateIp, true},
        {P::AlternateIpAddress, QStringLiteral("10.1.0.0")},
        {P::AlternateSubnetMask, QStringLiteral("255.255.255.0")},
        {P::VlanTag, 12},
        {P::RefreshRate, QVariant::fromValue(RefreshFast)},
        {P::ArtPollEnabled, false},
        {P::ArtSyncEnabled, true},
        {P::KinetSyncEnabled, true},
    };
    for (const auto &edit : edits)
        ASSERT_TRUE(outputs->setValue(edit.first, edit.second)) << edit.first;
    QCoreApplication::processEvents();
    // One list of expectations serves both states: saved means the edited values, not saved means
    // the defaults of a new project. ArtPoll runs the other way round, being on by default and
    // switched off by the edits.
    auto expectShown = [&](bool saved, const char *when) {
        EXPECT_EQ(outputs->value(P::UseAlternateIp).toBool(), saved) << when;
        EXPECT_EQ(outputs->value(P::AlternateIpAddress).value<QHostAddress>(),
                  saved ? QHostAddress(QStringLiteral("10.1.0.0")) : QHostAddress(QHostAddress::AnyIPv4))
            << when;
        EXPECT_EQ(outputs->value(P::VlanTag).toInt(), saved ? 12 : 0) << when;
        EXPECT_EQ(outputs->value(P::RefreshRate).value<DmxRefreshRate>(), saved ? RefreshFast : RefreshNormal)
            << when;
        EXPECT_EQ(outputs->value(P::ArtPollEnabled).toBool(), !saved) << when;
        EXPECT_EQ(outputs->value(P::ArtSyncEnabled).toBool(), saved) << when;
        EXPECT_EQ(outputs->value(P::KinetSyncEnabled).toBool(), saved) << when;
        // 10.1.0.0/24 is the network's own address.
        EXPECT_EQ(outputs->value(P::AlternateIpProblems).toUInt(), saved ? 8u : 0u) << when;
        EXPECT_EQ(outputs->flags(P::AlternateIpAddress), saved ? Both : Vis) << when;
        EXPECT_EQ(fix->isEnabled(), saved) << when;
    };
    expectShown(true, "edited");

    // The folder is deleted when this object goes out of scope, so it is kept to the end of the
    // test while the project saved in it is open.
    QTemporaryDir folder;
    ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, folder.filePath(QStringLiteral("outputs.kmproj"))));
    QCoreApplication::processEvents();
    // The reopened project has its own database id, and later lookups through db must use that
    // one.
    db = uint32_t(app.project()->dbId());
    // The pointers taken before the project was closed are used again below, so the engine must
    // still hand out the same model object.
    ASSERT_EQ(model(), outputs);
    expectShown(true, "reopened");
    // The settings come from the saved project and not from replayed commands, so the history
    // starts empty.
    EXPECT_EQ(stack()->count(), 0);
    fix->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->undoText(), "Use Alternate IP Address");
    EXPECT_FALSE(fix->isEnabled());

    // The fix just triggered is an unsaved edit, so the modified flag is cleared before the
    // project is asked to close.
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(app.newProject());
    QCoreApplication::processEvents();
    db = uint32_t(app.project()->dbId());
    expectShown(false, "new project");
}

// An older project's controller of another kind has no place for some
// settings: such an edit is refused, with no undo step that changes
// nothing, and mirroring it cannot keep leaves DMX 2 in the project.
TEST_F(Outputs, SettingsTheControllerKindCannotKeepAreRefused)
{
    using P = ConfigureOutputsPropertyModel;
    struct Case
    {
        quint8 kind;
        int id;
        QVariant value;
        // Tells whether this kind accepts the edit. A kind may take one setting and refuse
        // another: 2 takes the address but not the switch that would use it.
        bool taken;
    };
    const Case cases[] = {
        {2, P::UseAlternateIp, true, false},
        {2, P::VlanTag, 12, false},
        {2, P::DmxMirrored, true, false},
        {2, P::AlternateIpAddress, QStringLiteral("10.1.0.5"), true},
        {4, P::UseAlternateIp, true, false},
        {1, P::DmxMirrored, true, false},
        {1, P::UseAlternateIp, true, true},
        {1, P::VlanTag, 12, true},
        {7, P::DmxMirrored, true, true},
    };
    ConfigureOutputsPropertyModel *outputs = model();
    // An address is turned into text by its own class. QVariant gives an empty string for a type
    // it cannot convert, and comparing two empty strings would hide a change.
    auto shown = [outputs](int id) {
        const QVariant value = outputs->value(id);
        return value.userType() == qMetaTypeId<QHostAddress>() ? value.value<QHostAddress>().toString()
                                                                : value.toString();
    };
    const UniverseKey dmx2{UniverseKey::Dmx, 1};
    // The id is looked up once, before the kinds change, so the loop can ask whether this very
    // universe is still in the project.
    const Archive::ObjectId second = UsageTracker::universeForKey(0, dmx2, db);
    ASSERT_NE(second, Archive::INVALID_OBJECT);
    for (const Case &c : cases) {
        // The kind is changed and the events are handled before the value and the undo index are
        // read, so the comparison covers setValue alone.
        commit([&] { Archive::editObject<Controller>(0, db)->setKind(c.kind); });
        QCoreApplication::processEvents();
        const QString before = shown(c.id);
        // The index is used and not the count, because an undone command stays on the stack until
        // the next push replaces it. From one undone command, a new push leaves the count at 1 but
        // moves the index from 0 to 1.
        const int steps = stack()->index();
        EXPECT_EQ(outputs->setValue(c.id, c.value), c.taken) << int(c.kind) << " " << c.id;
        QCoreApplication::processEvents();
        EXPECT_EQ(stack()->index(), steps + (c.taken ? 1 : 0)) << int(c.kind) << " " << c.id;
        if (!c.taken) {
            EXPECT_EQ(shown(c.id), before) << int(c.kind) << " " << c.id;
            EXPECT_TRUE(Archive::getObject<Universe>(second, db)) << int(c.kind) << " " << c.id;
            // A refused edit pushed nothing, so an undo here would take back some other step.
            continue;
        }
        EXPECT_NE(shown(c.id), before) << int(c.kind) << " " << c.id;
        // Undoing puts the old value back, so the next case does not start from this edit.
        stack()->undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(c.id), before) << int(c.kind) << " " << c.id;
        EXPECT_TRUE(Archive::getObject<Universe>(second, db)) << int(c.kind) << " " << c.id;
    }
}

// Python's own address library says what is wrong with each pair, in the
// order the check looks: zero, loopback, mask, network, broadcast.
TEST_F(Outputs, ProblemFlagsAgreeWithPythonsAddressLibrary)
{
    const std::vector<std::pair<const char *, const char *>> pairs = {
        {"0.0.0.0", "255.255.255.0"},   {"127.0.0.5", "255.0.0.0"},      {"10.0.0.5", "255.0.255.0"},
        {"10.0.0.0", "255.255.255.0"},  {"10.0.0.255", "255.255.255.0"}, {"10.0.0.7", "255.255.255.0"},
        {"192.168.7.1", "255.255.0.0"}, {"172.16.255.255", "255.255.0.0"}, {"10.3.0.0", "255.255.0.0"},
    };
    QString script = QStringLiteral(
        "import ipaddress, sys\n"
        "for line in sys.stdin:\n"
        "    a, m = line.split()\n"
        "    addr = ipaddress.IPv4Address(a)\n"
        "    try:\n"
        "        net = ipaddress.IPv4Network(a + '/' + m, strict=False)\n"
        "        maskok = net.prefixlen not in (0, 32)\n"
        "    except ValueError:\n"
        "        maskok = False\n"
        "    if int(addr) == 0: print(1)\n"
        "    elif addr.is_loopback: print(2)\n"
        "    elif not maskok: print(4)\n"
        "    elif addr == net.network_address: print(8)\n"
        "    elif addr == net.broadcast_address: print(16)\n"
        "    else: print(0)\n");
    QProcess python;
    python.start(QStringLiteral(TIRNEL_PYTHON), {QStringLiteral("-c"), script});
    ASSERT_TRUE(python.waitForStarted(10000));
    for (const auto &pair : pairs)
        python.write(QByteArray(pair.first) + ' ' + pair.second + '\n');
    // The script reads until its input ends, so without this it would keep waiting and
    // waitForFinished would time out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    // The last newline is trimmed first, or the split would add an empty entry. The size check
    // after it keeps the index in the loop within the list.
    const QList<QByteArray> expected = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(expected.size(), int(pairs.size()));

    ConfigureOutputsPropertyModel *outputs = model();
    ASSERT_TRUE(outputs->setValue(ConfigureOutputsPropertyModel::UseAlternateIp, true));
    for (size_t i = 0; i < pairs.size(); ++i) {
        // The results of these two edits are not checked, because some of them change nothing: the
        // fourth, fifth and sixth pairs share one mask.
        outputs->setValue(ConfigureOutputsPropertyModel::AlternateIpAddress, QString::fromLatin1(pairs[i].first));
        outputs->setValue(ConfigureOutputsPropertyModel::AlternateSubnetMask, QString::fromLatin1(pairs[i].second));
        EXPECT_EQ(outputs->value(ConfigureOutputsPropertyModel::AlternateIpProblems).toUInt(),
                  expected[int(i)].trimmed().toUInt())
            << pairs[i].first << " " << pairs[i].second;
    }
}
