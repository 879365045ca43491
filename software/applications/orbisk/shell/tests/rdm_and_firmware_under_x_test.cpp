// The device wizards of the patch, controller and station pages on a real X
// server, against the fake controller: RDM devices found, typed, readdressed
// and patched as one step that Ctrl+Z takes back; the controller's firmware
// sent, waited for and sent again until it runs the right version; a
// station's firmware sent without a login. Presses and keys come from
// xdotool; what came of them is read from the fake and the project.

#include "engine_edit_steps.h"
#include "rdm_line_fixtures.h"
#include "project_station.h"
#include "remote_site_steps.h"
#include "test_messages.h"
#include "wizards_under_x.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/helpers/controller/reload_firmware_page.h"
#include "orbisk/helpers/controller/upload_finished_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/helpers/firmware/reload_firmware_helpers.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper_model.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_interfaces.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_pages.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/property_models/station_property_model.h"

#include "hardware/controller_network/net_message.h"

#include "lx_gui/operations/station_operations.h"
#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/remote_device.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/product_constants.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>

#include <map>

using namespace wizards_under_x;

namespace rdm_and_firmware_under_x {

namespace {

using RdmLine::Maker;
using RdmLine::WashModel;
using RdmLine::BarModel;
using RdmLine::Personality;
using RdmLine::responder;
using RdmLine::libraryModel;

// A firmware image where the program looks for its installed files (the
// folder above the program's, as in a build tree), removed again after the
// case unless it was there before.
class InstalledImage
{
public:
    // An image already at the path is left as it is: the constructor returns early and ready()
    // stays false, so a case that asserts ready() stops before it plays with a file it did not
    // write.
    InstalledImage(const QString &name, int size)
        : m_path(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + name)
    {
        m_bytes.resize(size);
        // Each byte keeps the low eight bits of i * 13 + size: for 5000 bytes the first is 5000
        // mod 256 = 136 and the next 149, for 3000 bytes the first is 184. Because the size enters
        // the sum, the controller's and the panel's images differ from their first byte, and a
        // lost or shifted block shows up in the comparison.
        for (int i = 0; i < size; ++i)
            m_bytes[i] = char(i * 13 + size);
        // Looked up before anything is written, since afterwards the destructor could not tell a
        // file of its own from one that was there already.
        m_existed = QFileInfo::exists(m_path);
        if (m_existed)
            return;
        // QFile creates files but not folders, so the folder part of the name has to exist before
        // the file is opened.
        QDir().mkpath(QFileInfo(m_path).path());
        QFile file(m_path);
        // A file that opens but takes fewer bytes than the image has counts as not written. The
        // QFile is local, so it is closed, and its buffer flushed, before the constructor returns
        // and the program can look for the image.
        m_written = file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size();
    }
    ~InstalledImage()
    {
        if (!m_existed)
            QFile::remove(m_path);
        // rmdir removes an empty folder and fails on any other, so a folder that holds further
        // files stays, as it does when the image was there before.
        QDir().rmdir(QFileInfo(m_path).path());
    }
    bool ready() const { return m_written; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QString m_path;
    QByteArray m_bytes;
    bool m_existed = false;
    bool m_written = false;
};

// Every case starts with freshProject(), which opens the project that db and uuid refer to; the
// helpers below read that project, and the fake controller is handed the same uuid. What the
// wizard did is then read back through addressSets(), patchOf() and the fake's events rather than
// from the wizard alone.
class RdmAndFirmwareUnderX : public WizardsUnderX
{
protected:
    void freshProject()
    {
        ShellTest::closeProjectUnsaved();
        // A failed ASSERT returns from this helper but not from the case that called it, which is
        // why each caller asks HasFatalFailure() right afterwards.
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
    }
    bool push(std::unique_ptr<ArchiveCommand> command)
    {
        // Goes by the undo manager, so the set-up commands are steps on the stack too; a case that
        // counts steps has to take its count after them.
        return engine()->undoManager()->push(std::move(command));
    }
    QPushButton *frameButton(QWidget *wizard, const char *name) const
    {
        // Found by object name anywhere below the wizard, null when there is none. Callers that
        // use the result directly rely on the name being right; usable() is the one that checks.
        return wizard->findChild<QPushButton *>(QLatin1String(name));
    }
    bool usable(QWidget *wizard, const char *name) const
    {
        QPushButton *button = frameButton(wizard, name);
        // isVisible() is also false while a parent is hidden, so a button on a frame that is not
        // shown does not count as usable, nor does one that is missing.
        return button && button->isVisible() && button->isEnabled();
    }
    static QStringList rows(QAbstractItemView *view, const std::function<QString(const QModelIndex &)> &text)
    {
        // Reads column 0 of the top-level rows in the order the view's model gives them, so a
        // comparison with a list checks the order as well as the texts.
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << text(view->model()->index(r, 0));
        return out;
    }
    // The start addresses the fake was told to take: device id to 1-based address.
    std::map<quint32, int> addressSets() const
    {
        std::map<quint32, int> out;
        // The device id is what follows the second colon of the uid, read as hexadecimal. Refused
        // sets are left out, and a later set to the same device replaces the earlier one, so the
        // map holds the last address each device accepted.
        for (const QJsonObject &e : fake.events())
            if (e.value("event") == QStringLiteral("rdm_set") && e.value("sub_type").toInt() == 3 &&
                !e.value("refused").toBool())
                out[e.value("uid").toString().section(QLatin1Char(':'), 2).toUInt(nullptr, 16)] = e.value("value").toInt();
        return out;
    }
    // The fixtures patched on a universe by 1-based start address, with their type's name.
    std::map<int, QString> patchOf(Archive::ObjectId universe) const
    {
        std::map<int, QString> starts;
        std::set<quint32> seen;
        for (const auto &record : LumekAppEngine::patchCache()->records().patchesOfUniverse(universe)) {
            // A fixture may have several records on a universe; the first one met stands for it,
            // and the rest are skipped, so each fixture gives one entry.
            if (!seen.insert(record.fixtureId).second)
                continue;
            const auto fixture = Archive::getObject<Fixture>(record.fixtureId, db);
            const auto model = fixture ? Archive::getObject<FixtureModel>(fixture->fixtureModelId(), db)
                                       : Archive::ObjectPtr<FixtureModel>();
            // Records count addresses from 0 while the map counts from 1 as the pages do: the bar
            // patched at 199 is listed at 200. A fixture whose model cannot be found gets an empty
            // name, which fails the comparison instead of ending the case on a null pointer.
            starts[record.address + 1] = model ? model->spec.name : QString();
        }
        return starts;
    }
    // The controller's spec as the fake was first given it, with a version.
    QJsonObject controllerSpec(const QString &flashed, const char *version) const
    {
        QJsonObject spec = NetTest::nodeSpec(ShellTest::FakeControllerSerial);
        QJsonObject config = spec["config"].toObject();
        config["uuid"] = uuid.toString();
        // toObject() hands out a copy, so the config with the project's uuid has to be put back
        // into the spec to take effect.
        spec["config"] = config;
        spec["groups"] = 4;
        spec["upload_path"] = flashed;
        spec["version"] = QString::fromLatin1(version);
        return spec;
    }

    // Still 0, with uuid null, until freshProject() has run; nothing that reads the project may be
    // called before that.
    uint32_t db = 0;
    QUuid uuid;
    NetTest::FakeNode fake;
};

} // namespace

// "Discover..." on the patch page of a DMX universe that holds a patch of
// its own: three devices found, two of them clashing and one of a type the
// library does not know, that type chosen from the library, the non-RDM
// patch kept, the line packed by best fit and readdressed on the wire, and
// all patched as one "Commit Discovered Fixtures" step; Ctrl+Z leaves the
// old patch alone.
TEST_F(RdmAndFirmwareUnderX, RdmDiscoveryFromThePatchPageThenUndoneByKey)
{
    // Where inChild() is false the case ends here, before a project is opened or a window touched.
    if (!inChild())
        return;
    freshProject();
    ASSERT_FALSE(HasFatalFailure());
    // The wash takes 3 times 4, that is 12 channels, and carries an RDM identity by which a found
    // device can be matched to it. The bar takes 8 and carries none, so the device that needs it
    // has to be given its type by hand.
    const FixtureModel wash =
        libraryModel(FixtureModelKey(42, 300, 1), "Cell Wash", 3, 4, {RdmKey{Maker, WashModel, Personality}});
    const FixtureModel bar = libraryModel(FixtureModelKey(42, 301, 1), "Bar Eight", 1, 8, {});
    engine()->fixtureLibrary()->addModel(wash, FixtureLibrary::UserSource, QString());
    engine()->fixtureLibrary()->addModel(bar, FixtureLibrary::UserSource, QString());
    engine()->fixtureLibrary()->itemModel()->rebuild();
    const FixtureModelKey barKey = bar.spec.key;

    UniverseKey dmx;
    dmx.kind = UniverseKey::Dmx;
    dmx.number = 7;
    ASSERT_TRUE(push(std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{dmx})));
    const Archive::ObjectId universe = UsageTracker::universeForKey(0, dmx, db);
    ASSERT_NE(universe, Archive::INVALID_OBJECT);
    // A bar the project patched at 200 by hand: no device answers for it.
    ShellTest::addProjectFixtureModel(bar, db);
    ASSERT_TRUE(push(std::make_unique<CreateAndPatchFixturesCommand>(barKey, 1, quint32(universe), 199,
                                                                     PatchRecordContainer(), engine(), nullptr)));
    // Kept to compare with twice: now, and after Ctrl+Z, when the universe must hold exactly this
    // again.
    const std::map<int, QString> handPatch{{200, "Bar Eight"}};
    ASSERT_EQ(patchOf(universe), handPatch);

    // Devices 1 and 3 are washes of 12 channels at 1 and 10, so they share channels 10 to 12 and
    // one has to move. Device 4 sits at 100 with 8 channels and a model no library type names.
    const QJsonObject rdm{{"devices", QJsonArray{responder(1, 1), responder(3, 10), responder(4, 100, BarModel, 8)}},
                          {"end", true}};
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db, QJsonObject{{"rdm", rdm}}));

    contextTab(SelectionContextWidget::PatchTab);
    auto *patch = gui()->findChild<PatchWidget *>();
    ASSERT_NE(patch, nullptr);
    QComboBox *chooser = patch->universeChooser();
    const QString name = DisplayNames::universeKeyDescription(dmx, false);
    // The key counts universes from 0 and the chooser from 1, so number 7 is looked for as "DMX
    // 8". The row stays -1 when nothing matches, and the assertion below then lists what was
    // offered.
    int dmxRow = -1;
    for (int row = 0; row < chooser->count() && dmxRow < 0; ++row)
        if (chooser->itemText(row) == QStringLiteral("DMX %1").arg(dmx.number + 1))
            dmxRow = row;
    QStringList offered;
    for (int row = 0; row < chooser->count(); ++row)
        offered << chooser->itemText(row);
    ASSERT_GE(dmxRow, 0) << "the DMX universe among the patch page's universes: "
                         << offered.join(QStringLiteral(" | ")).toStdString() << " wanted " << name.toStdString();
    Hand::chooseRow(chooser, dmxRow);
    QToolButton *discover = nullptr;
    // The button is looked up again on each try, as it need not exist yet when the page has just
    // been opened; the assignment inside the condition leaves the found one in discover for the
    // click.
    ASSERT_TRUE(Hand::within([&] { return (discover = Hand::buttonFor(patch->discoverAction(), patch)) != nullptr; }))
        << "\"Discover...\" on the patch page";
    // Taken after the universe and the hand patch were pushed, so that the difference at the end
    // is the wizard's own.
    const int stepsBefore = stack()->count();
    using Wizard = RdmDiscoveryHelper;
    // The first function opens the wizard and the second works through it. An ASSERT that fails in
    // the second returns from that function alone, so the outcome is asserted again once the
    // wizard is gone.
    const bool ended = Hand::throughWizard<Wizard>(
        [&] { Hand::click(discover); },
        [&](Wizard *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Discover Fixtures"));
            // The cast is unchecked: the page id must belong to this very page class, here and at
            // the other pages fetched by id.
            auto *start = static_cast<RdmDiscoveryStartPage *>(wizard->page(Wizard::StartPage));
            ASSERT_TRUE(Hand::within([&] { return start->isComplete(); })) << start->header()->subtitle().toStdString();
            EXPECT_EQ(start->header()->title(), QStringLiteral("RDM discovery is ready to start."));
            EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Discover"));
            Hand::press(wizard, "nextButton");
            auto *devices = static_cast<RdmDiscoveredDevicesPage *>(wizard->page(Wizard::DevicesPage));
            // The page and the row count are waited for together, since the page can be current
            // before all the devices have answered.
            ASSERT_TRUE(Hand::within(
                [&] { return wizard->currentPageId() == Wizard::DevicesPage && devices->list()->model()->rowCount() == 3; },
                60000))
                << "the three devices found";
            EXPECT_EQ(devices->header()->title(), QStringLiteral("Devices discovered on %1 of C0FFEE").arg(name));
            EXPECT_EQ(rows(devices->list(), [](const QModelIndex &i) { return i.data().toString(); }),
                      (QStringList{"00000001 @ 1", "00000003 @ 10", "00000004 @ 100"}));
            EXPECT_EQ(devices->list()->model()->index(2, 0).data(RdmDeviceFilterModel::TypeTextRole).toString(),
                      QStringLiteral("Unknown type (Manufacturer 0x4a50 Model 0x0999 Personality 0x02)"));
            EXPECT_TRUE(usable(wizard, "nextButton"));
            EXPECT_FALSE(frameButton(wizard, "backButton")->isVisible());
            Hand::shot(shot("40_rdm_devices"));

            // The unknown identity typed from the types of its footprint.
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), Wizard::FixtureTypesPage);
            auto *types = static_cast<RdmFixtureTypesPage *>(wizard->page(Wizard::FixtureTypesPage));
            QAbstractItemModel *mapping = wizard->model()->keyMappingModel();
            // Looked for by the text the delegate shows rather than by row number, so the order of
            // the identities on the page does not matter.
            const QModelIndex unknown = rowWhere(types->view(), [](const QModelIndex &i) {
                return RdmFixtureTypeDelegate::identityText(i) ==
                       QStringLiteral("Manufacturer 0x4a50 Model 0x0999 Personality 0x02");
            });
            ASSERT_TRUE(unknown.isValid());
            EXPECT_EQ(types->delegate()->typeText(unknown), QStringLiteral("Unknown"));
            Hand::shot(shot("41_rdm_types"));
            clickRow(types->view(), unknown);
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == Wizard::SelectFixtureTypePage; }));
            QTreeView *tree = static_cast<RdmSelectFixtureTypePage *>(wizard->page(Wizard::SelectFixtureTypePage))->view();
            const QModelIndex barRow = rowWhere(tree, [&](const QModelIndex &i) {
                const QVariant key = i.data(FixtureLibraryRoles::Key);
                return key.canConvert<FixtureModelKey>() && key.value<FixtureModelKey>() == barKey;
            });
            // The type asked for has the footprint of the device: the bar's 8 channels are the 8
            // that device 4 reports.
            ASSERT_TRUE(barRow.isValid()) << "the bar is offered for an eight-channel device";
            Hand::shot(shot("42_rdm_select_type"));
            clickRow(tree, barRow);
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == Wizard::FixtureTypesPage; }));
            // Read from the mapping model rather than from the page, as the later address packing
            // and patch work on the chosen type. One row that maps to the bar is enough.
            bool typed = false;
            for (int r = 0; r < mapping->rowCount(); ++r)
                typed |= mapping->index(r, 0).data(RdmKeyMappingModel::FixtureModelKeyRole).value<FixtureModelKey>() == barKey;
            EXPECT_TRUE(typed) << "the identity maps to the bar";

            // The hand patch kept, the devices' own given way.
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), Wizard::ExistingPatchQuestionPage);
            auto *existing = static_cast<ExistingPatchPage *>(wizard->page(Wizard::ExistingPatchQuestionPage));
            EXPECT_EQ(existing->header()->title(), QStringLiteral("There is existing patch on %1.").arg(name));
            Hand::shot(shot("43_rdm_existing_patch"));
            // Choosing the card moves the wizard on by itself, without a press on Next. The bar at
            // 200 answers to no device, so this choice keeps it.
            card(existing, QVariant::fromValue(ExistingPatchPage::KeepNonRdmPatch));

            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == Wizard::ReaddressPage; }));
            auto *readdress = static_cast<ConfirmReaddressPage *>(wizard->page(Wizard::ReaddressPage));
            // The first device keeps 1 to 12 and is not listed. The second wash goes to 13 to 24
            // and the bar to 25 to 32, well short of the kept bar at 200.
            EXPECT_EQ(rows(readdress->list(), &RdmDiscoveryReaddressItemDelegate::text),
                      (QStringList{"Current address: 10 New Address: 13", "Current address: 100 New Address: 25"}))
                << "best fit packs the line behind the first device";
            EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Readdress"));
            Hand::shot(shot("44_rdm_confirm_readdress"));
            Hand::press(wizard, "nextButton");

            // The new addresses are sent and the line is searched again before the patch page
            // comes up, hence the long wait.
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == Wizard::PatchPage; }, 60000))
                << "found again at the new address";
            // Device 1 is missing from the expected map because it stays at 1 and no address must
            // be sent to it.
            EXPECT_EQ(addressSets(), (std::map<quint32, int>{{3, 13}, {4, 25}})) << "one set, 1-based, per moved device";
            auto *confirm = static_cast<ConfirmPatchPage *>(wizard->page(Wizard::PatchPage));
            EXPECT_EQ(rows(confirm->list(), [&](const QModelIndex &i) { return confirm->delegate()->text(i); }),
                      (QStringList{"1: Cell Wash", "13: Cell Wash", "25: Bar Eight"}));
            // On the last page Finish takes the place of Next, while Back is still offered because
            // nothing has been patched yet.
            EXPECT_TRUE(usable(wizard, "finishButton") && usable(wizard, "backButton"));
            EXPECT_FALSE(frameButton(wizard, "nextButton")->isVisible());
            Hand::shot(shot("45_rdm_confirm_patch"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    // Steps are numbered from 0, so the old count is the index of the one new step.
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Commit Discovered Fixtures"));
    // The three found fixtures stand beside the hand-patched bar, which has the same type as
    // device 4 but must remain a fixture of its own.
    EXPECT_EQ(patchOf(universe),
              (std::map<int, QString>{{1, "Cell Wash"}, {13, "Cell Wash"}, {25, "Bar Eight"}, {200, "Bar Eight"}}));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    // The key press is handled in the event loop, so the result is waited for. The whole map is
    // compared: an undo that also took the bar at 200, or left one of the three, would not pass.
    EXPECT_TRUE(Hand::within([&] { return patchOf(universe) == handPatch; })) << "Ctrl+Z takes the three away at once";
}

// "Reload firmware..." on the controller page: the image sent to a
// controller that runs another version, the wait ended by its return, the
// versions compared; Retry sends it again, and once the controller runs the
// program's own version, Finish.
TEST_F(RdmAndFirmwareUnderX, ControllerFirmwareFromTheControllerPageRetriedToFinish)
{
    if (!inChild())
        return;
    freshProject();
    ASSERT_FALSE(HasFatalFailure());
    InstalledImage image(ControllerFirmwarePath, 5000);
    ASSERT_TRUE(image.ready());
    // The fake writes what it receives into this folder of its own, away from the installed image,
    // so the comparison later is between two separate files.
    QTemporaryDir flashDir;
    const QString flashed = flashDir.filePath(QStringLiteral("flashed.bin"));
    // Another version than the program's: Live Output has no use for it, so
    // the controller is only bound and found, not connected for output.
    NodeController *nodes = engine()->nodeController();
    ASSERT_TRUE(fake.startPeer());
    fake.command(controllerSpec(flashed, "1.0.0"));
    ASSERT_TRUE(ShellTest::bindProjectController(db));
    const NodeKey key = NetTest::controllerKey(ShellTest::FakeControllerSerial);
    // Both conditions matter: the flag shows that the old version was noticed, and the address is
    // what a direct upload needs. With no address the start page would refuse, as the cloud case
    // further down shows.
    ASSERT_TRUE(Hand::within(
        [&] {
            const NodeInfo info = nodes->nodeInfo(key);
            return (info.flags & NodeInfo::NODE_INCOMPATIBLE) && !info.address.ip().isNull();
        },
        30000))
        << "the fake controller was found on its old version: flags " << nodes->nodeInfo(key).flags << " version "
        << nodes->nodeInfo(key).version.toString(true).toStdString() << " address "
        << nodes->nodeInfo(key).address.ip().toString().toStdString();
    // The station context comes first, then the selection, since the page and its action follow
    // the selected controller. The action is enabled some time later, so button and state are
    // waited for together.
    engine()->contextManager()->setContext(StationContext);
    engine()->selectionManager()->selectController(0, SelectionManager::Replace);
    QAction *reload = engine()->controllerPropertyModel()->action(ControllerPropertyModel::ReloadFirmwareAction);
    QToolButton *opener = nullptr;
    ASSERT_TRUE(Hand::within([&] {
        return reload->isEnabled() && (opener = Hand::buttonFor(reload, gui())) != nullptr;
    })) << "\"Reload firmware...\" on the controller page";

    // Takes the number of events there were before the press, so that the end of the first upload
    // cannot be mistaken for the end of the retry.
    const auto sent = [&](size_t from) {
        const QJsonObject end = fake.waitFor(
            [](const QJsonObject &e) { return e.value("event") == QStringLiteral("upload_end"); }, 60000, from);
        QFile got(flashed);
        // What arrives is the image followed by its MD5 digest as 16 raw bytes, so 5000 bytes of
        // image make a file of 5016.
        return !end.isEmpty() && got.open(QIODevice::ReadOnly) &&
               got.readAll() == image.bytes() + QCryptographicHash::hash(image.bytes(), QCryptographicHash::Md5);
    };
    using Wizard = ReloadControllerFirmwareHelper;
    // The wait for the reboot, ended by the controller's next report unless
    // one came in already; then the outcome.
    const auto rebooted = [&](Wizard *wizard) {
        // The controller may have reported before this is reached, and the wizard has then already
        // left the reboot page; either page is therefore accepted here.
        ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->rebootPage() ||
                                              wizard->currentPage() == wizard->finishPage(); }))
            << "at page " << (wizard->pageHistory().empty() ? -1 : int(wizard->pageHistory().back().id));
        // Makes the fake report once more, which ends the wait. If the finish page is up already,
        // the next wait is met at once.
        fake.command(QJsonObject{{"cmd", "push_config"}, {"serial", ShellTest::FakeControllerSerial}});
        ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->finishPage(); }, 30000));
        // The result tells about the upload alone: it is 0 in the first round too, although the
        // versions still differ then.
        EXPECT_EQ(wizard->firmwarePage()->result, 0);
    };
    const bool ended = Hand::throughWizard<Wizard>(
        [&] { Hand::click(opener); },
        [&](Wizard *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Reload Firmware"));
            ReloadControllerFirmwareStartPage *start = wizard->startPage();
            ASSERT_TRUE(Hand::within([&] { return start->isComplete(); })) << start->header()->subtitle().toStdString();
            EXPECT_EQ(start->header()->title(), QStringLiteral("The firmware is ready to be reloaded."));
            EXPECT_EQ(start->header()->subtitle(), QStringLiteral("Press Reload Firmware to reload the firmware on %1.")
                                                       .arg(wizard->watcher()->displayName()));
            EXPECT_TRUE(start->versionBox()->isVisible());
            EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Reload Firmware"));
            Hand::shot(shot("46_firmware_start_ready"));

            // Must be taken before the press, or an upload that ends quickly could fall before the
            // mark and be waited for in vain.
            size_t from = fake.events().size();
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(sent(from)) << "the installed image reached the controller whole";
            EXPECT_EQ(wizard->rebootPage()->text,
                      QStringLiteral("Waiting for %1 to reboot...").arg(ShellTest::FakeControllerSerial));
            ReloadControllerFirmwareFinishPage *finish = wizard->finishPage();
            // Back from its reboot, still on the old version.
            rebooted(wizard);
            // The lambda's own ASSERTs return from the lambda only, so a failed wait has to be
            // picked up here before the finish page is read.
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(finish->header()->title(), QStringLiteral("Upload Succeeded"));
            EXPECT_EQ(finish->header()->subtitle(), QStringLiteral("However, the firmware versions don't match."));
            EXPECT_TRUE(finish->comparisonBox()->isVisible());
            // While the versions differ the Next button serves as Retry and Finish is hidden, so
            // the wizard cannot be finished on the wrong firmware.
            EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Retry"));
            EXPECT_TRUE(usable(wizard, "nextButton"));
            EXPECT_FALSE(frameButton(wizard, "finishButton")->isVisible());
            Hand::shot(shot("47_firmware_finish_versions_differ"));

            // This time the controller comes back on the program's version.
            fake.command(controllerSpec(flashed, "1.0.1"));
            // The new version is given to the fake before Retry is pressed, so the report after
            // this reboot already carries it. The mark is taken afresh, past the first upload's
            // events.
            from = fake.events().size();
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(sent(from)) << "Retry sends the image again";
            rebooted(wizard);
            ASSERT_FALSE(HasFatalFailure());
            // The page can be current a moment before Finish is shown and enabled, so the button
            // itself is waited for.
            ASSERT_TRUE(Hand::within([&] { return usable(wizard, "finishButton"); }))
                << finish->header()->subtitle().toStdString();
            EXPECT_EQ(finish->header()->title(), QStringLiteral("Upload Succeeded"));
            EXPECT_FALSE(finish->comparisonBox()->isVisible()) << "the same firmware";
            Hand::shot(shot("48_firmware_finish_done"));
            Hand::press(wizard, "finishButton");
        });
    EXPECT_TRUE(ended);
}

// The station page's firmware action: the panel's image sent straight to
// the panel, no login asked, and the outcome page's Finish.
TEST_F(RdmAndFirmwareUnderX, StationFirmwareFromTheStationPageWithoutALogin)
{
    if (!inChild())
        return;
    freshProject();
    ASSERT_FALSE(HasFatalFailure());
    InstalledImage image(TouchPanelFirmwarePath, 3000);
    ASSERT_TRUE(image.ready());
    QTemporaryDir flashDir;
    const QString flashed = flashDir.filePath(QStringLiteral("panel.bin"));
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));

    // A touch station of the library's first model, its panel assigned.
    const QString serial = QStringLiteral("T8");
    Archive::ObjectId station = Archive::INVALID_OBJECT;
    quint8 deviceType = 0;
    station = ShellTest::addProjectStation(engine(), db).station;
    {
        const Archive::ObjectId device = UsageTracker::remoteDeviceFor(station, db);
        ASSERT_NE(device, Archive::INVALID_OBJECT);
        // The name has to be committed before the fake panel appears under the same serial,
        // because that serial is what ties the project's station to the device on the network.
        Archive::EditTransaction edit(db);
        auto stored = Archive::editObject<RemoteDevice>(device, db);
        stored->setNameFor(0, serial);
        deviceType = quint8(stored->key().type);
        edit.commit();
    }
    // The code is chosen to agree with the type stored for the station, which is also sent as a
    // number below; a panel announced as another type would not be the one the project has
    // assigned.
    const char *code = deviceType == 111 ? "ZUN5" : deviceType == 113 ? "ZUNA" : "ZUN8";
    fake.command(QJsonObject{{"cmd", "node"},        {"serial", serial},       {"type", code},
                             {"port", 38200},        {"version", "1.0.1"},     {"subnet", 24},
                             {"device_type", deviceType}, {"type_byte", deviceType},
                             {"remote_settings", QJsonArray{1, 90, 10, 5, 30}}, {"upload_path", flashed}});

    engine()->contextManager()->setContext(StationContext);
    engine()->selectionManager()->selectStation(station, SelectionManager::Replace);
    QAction *reload = engine()->stationPropertyModel()->action(StationPropertyModel::ReloadFirmwareAction);
    QToolButton *opener = nullptr;
    ASSERT_TRUE(Hand::within([&] {
        return reload->isEnabled() && (opener = Hand::buttonFor(reload, gui())) != nullptr;
    })) << "the firmware action on the station page";

    using Wizard = ReloadRemoteDeviceFirmwareHelper;
    const bool ended = Hand::throughWizard<Wizard>(
        [&] { Hand::click(opener); },
        [&](Wizard *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Reload Firmware"));
            ReloadRemoteDeviceFirmwareStartPage *start = wizard->startPage();
            ASSERT_TRUE(Hand::within([&] { return start->isComplete(); }, 30000)) << start->header()->subtitle().toStdString();
            EXPECT_EQ(start->header()->subtitle(),
                      QStringLiteral("Press Reload Firmware to reload the firmware on %1.").arg(serial));
            EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Reload Firmware"));
            Hand::shot(shot("49_station_firmware_start"));
            const size_t from = fake.events().size();
            // Counted before the press and compared afterwards, because connecting the controller
            // may already have brought logins that have nothing to do with the upload.
            const size_t logins = fake.received("tcp", NetMessage::AUTH).size();
            Hand::press(wizard, "nextButton");
            const QJsonObject end = fake.waitFor(
                [](const QJsonObject &e) { return e.value("event") == QStringLiteral("upload_end"); }, 60000, from);
            ASSERT_FALSE(end.isEmpty());
            // The fake plays both the controller and the panel, so the serial in the event is what
            // tells which of the two received the image.
            EXPECT_EQ(end.value("serial").toString(), serial) << "sent to the panel itself";
            QFile got(flashed);
            ASSERT_TRUE(got.open(QIODevice::ReadOnly));
            // 3000 bytes of image and the 16 bytes of its digest, 3016 in all.
            EXPECT_EQ(got.readAll(), image.bytes() + QCryptographicHash::hash(image.bytes(), QCryptographicHash::Md5));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->resultPage() && usable(wizard, "finishButton"); }, 30000));
            EXPECT_EQ(wizard->resultPage()->header()->title(), QStringLiteral("Upload Succeeded"));
            EXPECT_EQ(fake.received("tcp", NetMessage::AUTH).size(), logins) << "no login on the way";
            Hand::shot(shot("50_station_firmware_done"));
            Hand::press(wizard, "finishButton");
        });
    EXPECT_TRUE(ended);
}

// A controller that was on this network, told it was online on the Remote
// Site and then left the network: still known through the site, the
// controller page's "Reload firmware..." opens on a start page that names
// the cloud as the reason and offers nothing to press; Cancel sends nothing.
TEST_F(RdmAndFirmwareUnderX, ControllerFirmwareOfAControllerReachedOnlyThroughTheCloud)
{
    if (!inChild())
        return;
    freshProject();
    ASSERT_FALSE(HasFatalFailure());
    InstalledImage image(ControllerFirmwarePath, 5000);
    ASSERT_TRUE(image.ready());
    CloudTest::CloudFront front(RemoteSiteSteps::controllerOnSite(ShellTest::FakeControllerSerial));
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    const NodeKey key = NetTest::controllerKey(ShellTest::FakeControllerSerial);
    NodeController *nodes = engine()->nodeController();
    // The controller's own word that it is online on the site.
    fake.command(NetTest::sendTcp(ShellTest::FakeControllerSerial,
                                  NetTest::Raw(NetMessage::CLOUD_STATUS, 13).at(12, {3}).bytes));
    // The 3 is the byte placed at offset 12, the last of the 13-byte message. It is awaited before
    // the site is joined, so the controller's own word is in place by then.
    ASSERT_TRUE(Hand::within([&] { return nodes->nodeInfo(key).cloud.cloudStatus == 3; }));
    RemoteSiteSteps::joinSite(engine(), front);
    ASSERT_FALSE(HasFatalFailure());
    // The device id comes from the site. It has to be there before the fake stops, or nothing
    // would keep the controller known once its local address is gone.
    ASSERT_TRUE(Hand::within([&] { return nodes->nodeInfo(key).cloud.deviceId == QLatin1String("dev-c"); }))
        << front.log().join('\n').toStdString();
    // Off the network: the site keeps it once its local address goes stale.
    fake.stop();
    // Three things together make a controller reached through the cloud alone: it is still known,
    // it has no local address, and it has its device id. The address goes some time after the fake
    // stops, hence the long wait.
    ASSERT_TRUE(Hand::within(
        [&] {
            const NodeInfo info = nodes->nodeInfo(key);
            return nodes->hasNode(key) && info.address.ip().isNull() && !info.cloud.deviceId.isNull();
        },
        60000))
        << "kept through the site without its local address";

    engine()->contextManager()->setContext(StationContext);
    engine()->selectionManager()->selectController(0, SelectionManager::Replace);
    QAction *reload =
        engine()->controllerPropertyModel()->action(ControllerPropertyModel::ReloadFirmwareAction);
    QToolButton *opener = nullptr;
    ASSERT_TRUE(Hand::within([&] {
        return reload->isEnabled() && (opener = Hand::buttonFor(reload, gui())) != nullptr;
    })) << "\"Reload firmware...\" on the controller page";
    using Wizard = ReloadControllerFirmwareHelper;
    const bool ended = Hand::throughWizard<Wizard>(
        [&] { Hand::click(opener); },
        [&](Wizard *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Reload Firmware"));
            ReloadControllerFirmwareStartPage *start = wizard->startPage();
            // Reachable, yet without a direct address: this pair, and not a lost controller, is
            // what leads to the refusal below.
            EXPECT_TRUE(wizard->watcher()->isReachable() && !wizard->watcher()->hasDirectAddress());
            EXPECT_EQ(start->header()->title(), QStringLiteral("The firmware cannot be reloaded."));
            EXPECT_EQ(start->header()->subtitle(),
                      QStringLiteral("Firmware reload is not supported via cloud."));
            EXPECT_FALSE(start->isComplete());
            EXPECT_TRUE(start->versionBox()->isVisible()) << "the version the site reports";
            // Hidden labels are left out, so the list is what a person can read; a further line
            // shown by mistake would fail the comparison as well.
            const QStringList lines = [&] {
                QStringList shown;
                for (QLabel *label : start->versionBox()->findChildren<QLabel *>())
                    if (label->isVisible())
                        shown << label->text();
                return shown;
            }();
            EXPECT_EQ(lines,
                      (QStringList{
                          QStringLiteral("%1 is running version").arg(wizard->watcher()->displayName()),
                          QStringLiteral("1.0.1"), QStringLiteral("This is the correct firmware version.")}));
            EXPECT_EQ(frameButton(wizard, "nextButton")->text(), QStringLiteral("Reload Firmware"));
            // The button keeps its usual caption and is merely disabled, in line with the page not
            // being complete; Cancel is the way out.
            EXPECT_FALSE(frameButton(wizard, "nextButton")->isEnabled());
            EXPECT_TRUE(usable(wizard, "cancelButton"));
            Hand::shot(shot("51_firmware_start_cloud_only"));
            Hand::press(wizard, "cancelButton");
        });
    EXPECT_TRUE(ended);
    // An empty object means that no upload was begun.
    EXPECT_TRUE(fake.waitForEvent("upload_begin", 0).isEmpty()) << "nothing sent";
}

} // namespace rdm_and_firmware_under_x
