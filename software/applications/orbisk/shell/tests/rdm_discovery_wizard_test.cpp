// The RDM discovery wizard against the fake controller's responders: found,
// typed, readdressed where they clash, found again and patched in one undo
// step; a responder that refuses its new address; the existing patch kept or
// replaced; and the capacity and key rules over devices of the test's own.

#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "overlay_answer.h"
#include "rdm_line_fixtures.h"
#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper_model.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_interfaces.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_pages.h"
#include "orbisk/models/lumek_fixture_library_proxy_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/patch_widget.h"

#include "hardware/controller_network/net_message.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"

#include "lx_objects/controller.h"
#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QJsonArray>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QUndoGroup>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace rdm_discovery_wizard {

namespace {

using Archive::ObjectId;
using Wizard = RdmDiscoveryHelper;

using RdmLine::Maker;
using RdmLine::WashModel;
using RdmLine::BarModel;
using RdmLine::OddModel;
using RdmLine::Personality;
using RdmLine::responder;
using RdmLine::libraryModel;

// Shared harness for the wizard tests. Each test calls connect() with the devices the fake node
// should answer for, open() to build the wizard, then walks its pages by object name and page id.
// The helpers use ASSERT macros, which on failure return only from the helper itself, so callers
// check HasFatalFailure() before going on.
class RdmDiscoveryWizard : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
        // A three-cell wash that answers to the line's identity, and an
        // eight-channel bar the line's other type is not known as.
        wash = libraryModel(FixtureModelKey(42, 300, 1), "Cell Wash", 3, 4, {RdmKey{Maker, WashModel, Personality}});
        // The empty key list is deliberate: with no RDM identity attached, a discovered device
        // with the bar's footprint shows up as unknown until a test maps it by hand.
        bar = libraryModel(FixtureModelKey(42, 301, 1), "Bar Eight", 1, 8, {});
        engine()->fixtureLibrary()->addModel(wash, FixtureLibrary::UserSource, QString());
        engine()->fixtureLibrary()->addModel(bar, FixtureLibrary::UserSource, QString());
        // The item model is rebuilt after both types are added, so that the tree searched by
        // typeRow() has rows for them.
        engine()->fixtureLibrary()->itemModel()->rebuild();
        // The wash's key is looked up through its RDM identity rather than copied from the model,
        // which proves that discovery can find the type the same way. The bar has no identity to
        // look up, so its key comes straight from its spec.
        washKey = engine()->fixtureLibrary()->findRdmSpec(RdmKey{Maker, WashModel, Personality}).key;
        ASSERT_TRUE(washKey.isValid());
        barKey = bar.spec.key;

        dmx.kind = UniverseKey::Dmx;
        dmx.number = 7;
        ASSERT_TRUE(push(std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{dmx})));
        // Patching needs the archive object of the universe, while the wizard is opened with the
        // key, so both are kept.
        universe = UsageTracker::universeForKey(0, dmx, db);
        ASSERT_NE(universe, Archive::INVALID_OBJECT);
        // Later suites of the process find the window as it was.
        windowSize = engine()->gui()->size();
        // The window has to be shown, because isVisible() on a child widget is false while its
        // top-level window is hidden, and usable() and the button checks depend on it.
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // QPointer gives null if the wizard has already been destroyed, and deleting null does
        // nothing. The wizard goes before the project it works on is closed.
        delete wizard.data();
        engine()->gui()->hide();
        engine()->gui()->resize(windowSize);
        QCoreApplication::processEvents();
        ShellTest::closeProjectUnsaved();
    }

    // Starts the fake controller with the given responders. Device ids in refused keep their old
    // start address when told to change it, and ends = false makes the controller leave out its
    // report that the search is over. This member hides QObject::connect inside the tests, which
    // is why signal connections there are written with the full qualifier.
    void connect(const QJsonArray &devices, const QJsonArray &refused = {}, bool ends = true)
    {
        const QJsonObject rdm{{"devices", devices}, {"end", ends}, {"refuse_address", refused}};
        ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db, QJsonObject{{"rdm", rdm}}));
    }
    void open()
    {
        wizard = new Wizard(engine(), dmx);
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
    }
    QPushButton *button(const char *name) const { return ShellTest::frameButton(wizard, name); }
    bool usable(const char *name) const { return button(name)->isVisible() && button(name)->isEnabled(); }
    void press(const char *name)
    {
        ASSERT_TRUE(ShellTest::pressFrameButton(wizard, name)) << name;
        QCoreApplication::processEvents();
    }
    // Waits for a page that appears only after network traffic. The QPointer is tested first
    // because the wizard may vanish while events run. The limit of one minute also has to cover
    // the wizard giving up by itself on a search whose end is not reported.
    bool reaches(Wizard::Page page)
    {
        return NetTest::waitUntil([&] { return wizard && wizard->currentPageId() == page; }, 60000);
    }
    // Start to the discovered devices, with what the fake holds.
    void discoverFromStart()
    {
        auto *start = static_cast<RdmDiscoveryStartPage *>(wizard->page(Wizard::StartPage));
        // The page is complete only once the controller can be used for discovery, so pressing
        // Discover earlier would do nothing. On a timeout the subtitle is printed, as it tells
        // what the page was still waiting for.
        ASSERT_TRUE(NetTest::waitUntil([&] { return start->isComplete(); }, 10000)) << start->header()->subtitle().toStdString();
        EXPECT_EQ(start->header()->title(), QStringLiteral("RDM discovery is ready to start."));
        EXPECT_EQ(start->header()->subtitle(), QStringLiteral("Press Discover to start."));
        EXPECT_EQ(button("nextButton")->text(), QStringLiteral("Discover"));
        press("nextButton");
        ASSERT_TRUE(reaches(Wizard::DevicesPage));
    }
    QStringList texts(QListView *list, const std::function<QString(const QModelIndex &)> &text) const
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << text(list->model()->index(r, 0));
        return out;
    }
    // Picks a menu card by the data it carries instead of its label, so a change of wording does
    // not break the walk. The click is handled at once, and callers may check the current page
    // right after it.
    void choose(Wizard::Page page, const QVariant &data)
    {
        auto *menu = static_cast<HelperMenuPage *>(wizard->page(page));
        CardButton *card = menu->findItem(data);
        ASSERT_NE(card, nullptr);
        card->click();
        QCoreApplication::processEvents();
    }
    void clickRow(QAbstractItemView *view, const QModelIndex &index)
    {
        ASSERT_TRUE(index.isValid());
        // visualRect() is in viewport coordinates and may lie outside the visible part, so the row
        // is scrolled into view first and the click goes to the viewport, not to the view.
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
        QCoreApplication::processEvents();
    }
    // The start addresses of the sets the fake was sent: device id to 1-based address.
    std::map<quint32, int> addressSets(bool refused = false) const
    {
        // Keyed by device, so if a device was sent several addresses only the last one remains.
        // The id is the part of the uid after its second colon, read as hexadecimal. Refused and
        // accepted sets are never mixed: the flag selects one kind.
        std::map<quint32, int> out;
        for (const QJsonObject &e : fake.events())
            if (e.value("event") == QStringLiteral("rdm_set") && e.value("sub_type").toInt() == 3 &&
                e.value("refused").toBool() == refused)
                out[e.value("uid").toString().section(QLatin1Char(':'), 2).toUInt(nullptr, 16)] = e.value("value").toInt();
        return out;
    }
    // Counts the discovery messages the fake received over TCP, either those that start a search
    // or those that stop one, told apart by byte 19. The size check comes first so that this byte
    // can be read.
    int discoveryMessages(bool start) const
    {
        int n = 0;
        for (const QByteArray &m : fake.received("tcp", NetMessage::RDM))
            if (m.size() > 19 && m[12] == 0 && bool(m[19]) == start)
                ++n;
        return n;
    }
    // The library tree's row of a type.
    static QModelIndex typeRow(const QAbstractItemModel *model, const FixtureModelKey &key, const QModelIndex &parent = {})
    {
        // Depth-first search: each row is compared before its children are visited. Rows that hold
        // no type key fail canConvert() and are only descended through. An invalid index means the
        // type is not in the tree, which tests also use to prove that a type was filtered out.
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QVariant value = index.data(FixtureLibraryRoles::Key);
            if (value.canConvert<FixtureModelKey>() && value.value<FixtureModelKey>() == key)
                return index;
            const QModelIndex below = typeRow(model, key, index);
            if (below.isValid())
                return below;
        }
        return {};
    }
    // Start address (0-based) to the fixture patched there first.
    std::map<int, quint32> patchOfUniverse() const
    {
        std::map<int, quint32> starts;
        // A fixture can own several patch records, for example one for each cell of the wash. Only
        // the first record met for a fixture is entered, so the map holds one start per fixture
        // and its size can be compared with the number of fixtures.
        std::set<quint32> seen;
        for (const auto &record : LumekAppEngine::patchCache()->records().patchesOfUniverse(universe))
            if (seen.insert(record.fixtureId).second)
                starts[record.address] = record.fixtureId;
        return starts;
    }
    // Follows fixture to model in the archive and gives an empty string when either is gone, so a
    // missing object shows up as a failed comparison and not as a crash.
    QString modelName(quint32 fixture) const
    {
        const auto f = Archive::getObject<Fixture>(fixture, db);
        const auto m = f ? Archive::getObject<FixtureModel>(f->fixtureModelId(), db) : Archive::ObjectPtr<FixtureModel>();
        return m ? m->spec.name : QString();
    }
    // Two washes the project patches at 1 and 13.
    std::vector<quint32> patchTwoWashes()
    {
        // The command refers to the type by key, so the project gets its own copy of the model
        // before the command is pushed.
        ShellTest::addProjectFixtureModel(wash, db);
        auto drawn = std::make_unique<CreateAndPatchFixturesCommand>(washKey, 2, quint32(universe), 0,
                                                                     PatchRecordContainer(), engine(), nullptr);
        // The undo stack takes over the command in push(), so a plain pointer is kept to ask for
        // the created fixtures afterwards. Starting at 0 with twelve channels each, they land at 0
        // and 12, which is 1 and 13 as shown to the user.
        CreateAndPatchFixturesCommand *made = drawn.get();
        EXPECT_TRUE(push(std::move(drawn)));
        return made->createdFixtures();
    }
    void shoot(const char *name)
    {
        // Pending layout and paint events are handled first, so that the picture shows the page as
        // the checks saw it.
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath(name))) << name;
    }

    uint32_t db = 0;
    QSize windowSize;
    QUuid uuid;
    UniverseKey dmx;
    ObjectId universe = Archive::INVALID_OBJECT;
    FixtureModel wash, bar;
    FixtureModelKey washKey, barKey;
    NetTest::FakeNode fake;
    // Becomes null by itself when the wizard is destroyed, which reaches() and TearDown() rely on.
    QPointer<Wizard> wizard;
};

} // namespace

// Walks the longest route: devices, types, the question about unknown types, alike devices,
// readdressing, a second search and the patch. One line holds a case for each page, so changing a
// responder's address or footprint shifts the addresses expected further down.
TEST_F(RdmDiscoveryWizard, ALineIsTypedReaddressedFoundAgainAndPatchedAsOneStep)
{
    NETTEST_IN_NAMESPACE();
    // Two washes set alike at 1, a third over them at 10, a device of a type
    // the library does not know at 100, one with no channels, one running
    // past the universe's end.
    connect({responder(1, 1), responder(2, 1), responder(3, 10), responder(4, 100, BarModel, 8),
             responder(5, 200, OddModel, 0), responder(6, 505)});
    ASSERT_FALSE(HasFatalFailure());
    open();
    EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Discover Fixtures"));
    discoverFromStart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(discoveryMessages(true), 1);

    // The devices as the controller reports them, by start address.
    auto *devices = static_cast<RdmDiscoveredDevicesPage *>(wizard->page(Wizard::DevicesPage));
    EXPECT_EQ(devices->header()->title(), QStringLiteral("Devices discovered on %1 of C0FFEE")
                                              .arg(DisplayNames::universeKeyDescription(dmx, false)));
    EXPECT_EQ(devices->header()->subtitle(),
              QCoreApplication::translate("RdmDiscoveredDevicesPage", "%n device(s) discovered.", nullptr, 6));
    EXPECT_EQ(devices->discoverButton()->cardStyle.subtitle, QStringLiteral("Restart discovery"));
    // Rows are ordered by start address, and the two devices at 1 appear in id order. Later checks
    // rely on this, as row 3 is taken to be the device at 100.
    const QStringList shown = texts(devices->list(), [](const QModelIndex &i) { return i.data().toString(); });
    EXPECT_EQ(shown, (QStringList{"00000001 @ 1", "00000002 @ 1", "00000003 @ 10", "00000004 @ 100",
                                  "00000005 @ 200", "00000006 @ 505"}));
    const QModelIndex unknown = devices->list()->model()->index(3, 0);
    EXPECT_EQ(unknown.data(RdmDeviceFilterModel::TypeTextRole).toString(),
              QStringLiteral("Unknown type (Manufacturer 0x4a50 Model 0x0999 Personality 0x02)"));
    EXPECT_TRUE(devices->list()->model()->index(0, 0).data(RdmDeviceFilterModel::TypeTextRole).toString().endsWith(
        QStringLiteral("Cell Wash")));
    EXPECT_TRUE(usable("nextButton"));
    EXPECT_FALSE(button("backButton")->isVisible());
    shoot("rdm_discovered_devices.png");

    // Two types unknown: the bar chosen from the types of its footprint.
    press("nextButton");
    ASSERT_EQ(wizard->currentPageId(), Wizard::FixtureTypesPage);
    auto *types = static_cast<RdmFixtureTypesPage *>(wizard->page(Wizard::FixtureTypesPage));
    EXPECT_EQ(types->header()->subtitle(), QStringLiteral("Some of the discovered devices are not in the library."));
    QAbstractItemModel *mapping = wizard->model()->keyMappingModel();
    // Six devices share three identities: four washes, the eight-channel device and the one
    // without channels. Unknown identities come before the known one, and the text checked below
    // confirms that row 1 is the eight-channel device.
    ASSERT_EQ(mapping->rowCount(), 3) << "one row per identity";
    const QStringList typeTexts = texts(types->view(), [&](const QModelIndex &i) { return types->delegate()->typeText(i); });
    EXPECT_EQ(typeTexts, (QStringList{"Unknown", "Unknown", "Cell Wash"}));
    EXPECT_EQ(RdmFixtureTypeDelegate::identityText(mapping->index(1, 0)),
              QStringLiteral("Manufacturer 0x4a50 Model 0x0999 Personality 0x02"));
    clickRow(types->view(), mapping->index(1, 0));
    ASSERT_EQ(wizard->currentPageId(), Wizard::SelectFixtureTypePage);
    QTreeView *tree = static_cast<RdmSelectFixtureTypePage *>(wizard->page(Wizard::SelectFixtureTypePage))->view();
    // The tree is narrowed to the footprint of the clicked device. The bar has 1 x 8 = 8 channels
    // and is listed, the wash has 3 x 4 = 12 and is not.
    const QModelIndex found = typeRow(tree->model(), barKey);
    ASSERT_TRUE(found.isValid()) << "the bar is listed for an eight-channel device";
    EXPECT_FALSE(typeRow(tree->model(), washKey).isValid()) << "the twelve-channel wash is not";
    // A row under a collapsed parent has an empty visual rectangle, so the tree is expanded before
    // the click is aimed at it.
    tree->expandAll();
    clickRow(tree, found);
    ASSERT_EQ(wizard->currentPageId(), Wizard::FixtureTypesPage);
    EXPECT_EQ(mapping->index(1, 0).data(RdmKeyMappingModel::FixtureModelKeyRole).value<FixtureModelKey>(), barKey);

    // The channel-less type stays unknown: asked, Cancel stays, Continue goes on.
    ShellTest::OverlayAnswer stay;
    // The answer is armed before the press because the question is raised and answered while the
    // press is still being handled; afterwards it would be too late.
    stay.arm(wizard, QStringLiteral("Cancel"));
    press("nextButton");
    ASSERT_TRUE(stay.answered);
    EXPECT_EQ(stay.title, QStringLiteral("Some of the discovered devices have an unknown type."));
    EXPECT_EQ(stay.text, QStringLiteral("If you continue, those devices might be readdressed but they will not be patched."));
    EXPECT_EQ(wizard->currentPageId(), Wizard::FixtureTypesPage);
    ShellTest::OverlayAnswer go;
    go.arm(wizard, QStringLiteral("Continue"));
    press("nextButton");
    ASSERT_TRUE(go.answered);

    // No patch on the universe, so straight to the alike pair, kept together.
    ASSERT_EQ(wizard->currentPageId(), Wizard::PerfectClashesPage);
    // With true the two devices at 1 stay on the same channels and take up 1 to 12 once. The next
    // free channel is therefore 13.
    choose(Wizard::PerfectClashesPage, true);
    ASSERT_EQ(wizard->currentPageId(), Wizard::ReaddressPage);
    auto *readdress = static_cast<ConfirmReaddressPage *>(wizard->page(Wizard::ReaddressPage));
    EXPECT_EQ(button("nextButton")->text(), QStringLiteral("Readdress"));
    // The twelve-channel washes are placed first: 10 goes to 13 (13 to 24) and 505, which would
    // end at 516, goes to 25 (25 to 36). The bar follows at 37 even though nothing overlapped it
    // at 100. The device without channels needs no place and is not listed.
    EXPECT_EQ(texts(readdress->list(), &RdmDiscoveryReaddressItemDelegate::text),
              (QStringList{"Current address: 10 New Address: 13", "Current address: 505 New Address: 25",
                           "Current address: 100 New Address: 37"}));
    shoot("rdm_confirm_readdress.png");

    // Sent 1-based to the three that move, none to the others; then found again.
    press("nextButton");
    ASSERT_TRUE(reaches(Wizard::PatchPage));
    // Devices 1, 2 and 5 are missing from the map because their address does not change and
    // nothing is sent to them.
    EXPECT_EQ(addressSets(), (std::map<quint32, int>{{3, 13}, {4, 37}, {6, 25}}));
    EXPECT_EQ(discoveryMessages(true), 2) << "found again after readdressing";
    EXPECT_FALSE(wizard->model()->readdressFailed());

    // The pair once; the unknown channel-less device not at all.
    auto *patch = static_cast<ConfirmPatchPage *>(wizard->page(Wizard::PatchPage));
    EXPECT_EQ(patch->header()->title(), QStringLiteral("Patch the fixtures"));
    EXPECT_EQ(texts(patch->list(), [&](const QModelIndex &i) { return patch->delegate()->text(i); }),
              (QStringList{"1: Cell Wash", "13: Cell Wash", "25: Cell Wash", "37: Bar Eight"}));
    EXPECT_TRUE(usable("finishButton") && usable("backButton") && usable("cancelButton"));
    EXPECT_FALSE(button("nextButton")->isVisible());
    EXPECT_EQ(wizard->backTarget(), wizard->page(Wizard::PerfectClashesPage)) << "never back to the readdressing";
    shoot("rdm_confirm_patch.png");

    press("finishButton");
    ASSERT_TRUE(NetTest::waitUntil([&] { return !wizard->isVisible(); }));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Commit Discovered Fixtures"));
    const std::map<int, quint32> patched = patchOfUniverse();
    std::map<int, QString> names;
    for (const auto &[address, fixture] : patched)
        names[address] = modelName(fixture);
    // The archive counts addresses from 0, so the 1, 13, 25 and 37 shown on the page are 0, 12, 24
    // and 36 here. The alike pair produced a single fixture at 0.
    EXPECT_EQ(names, (std::map<int, QString>{{0, "Cell Wash"}, {12, "Cell Wash"}, {24, "Cell Wash"}, {36, "Bar Eight"}}));
    undo();
    EXPECT_TRUE(patchOfUniverse().empty()) << "one step takes them all away";
}

// The wash at 1 covers 1 to 12 and the one at 5 covers 5 to 16, so the second has to move to 13.
// It refuses, and the search after the readdressing still reports it at 5, which leads to the
// failure page instead of the patch page.
TEST_F(RdmDiscoveryWizard, ADeviceThatKeepsItsOldAddressIsNotPatchedAtTheNewOne)
{
    NETTEST_IN_NAMESPACE();
    // A wash at 1 and one at 5 over it that ignores address changes.
    connect({responder(1, 1), responder(3, 5)}, QJsonArray{3});
    ASSERT_FALSE(HasFatalFailure());
    open();
    discoverFromStart();
    ASSERT_FALSE(HasFatalFailure());
    press("nextButton");
    ASSERT_EQ(wizard->currentPageId(), Wizard::ReaddressPage) << "known types, no patch, one plain clash";
    press("nextButton");
    ASSERT_TRUE(reaches(Wizard::BestFitFailedQuestionPage));
    // Proves that the address really was sent and turned down, so the failure page is not the
    // result of a set that was left out.
    EXPECT_EQ(addressSets(true), (std::map<quint32, int>{{3, 13}}));
    auto *failed = static_cast<BestFitFailedPage *>(wizard->page(Wizard::BestFitFailedQuestionPage));
    EXPECT_EQ(failed->header()->title(), QStringLiteral("Failed to address the devices"));
    EXPECT_TRUE(failed->header()->subtitle().contains(QStringLiteral("00000003"))) << failed->header()->subtitle().toStdString();
    EXPECT_FALSE(button("nextButton")->isVisible());
    EXPECT_FALSE(button("finishButton")->isVisible());
    EXPECT_EQ(wizard->model()->unconfirmedDevices().size(), 1u);
    // Nothing reaches the project, not even through a commit.
    for (int row = 0; row < wizard->model()->deviceModel()->rowCount(); ++row) {
        const auto &device = wizard->model()->deviceModel()->device(row);
        if (device.uid.device == 3) {
            EXPECT_EQ(device.newAddress, 4) << "it answers at its old address still";
            EXPECT_FALSE(RdmDiscoveryDeviceModel::willBePatched(device));
        }
    }
    press("cancelButton");
    EXPECT_TRUE(patchOfUniverse().empty());
}

// The fake withholds its end report, so the devices page can only be reached by the wizard ending
// the search on its own. It must then tell the controller to stop and keep the devices found so
// far.
TEST_F(RdmDiscoveryWizard, ASearchThatNeverEndsIsStoppedAndWhatItFoundStays)
{
    NETTEST_IN_NAMESPACE();
    // The controller reports two devices and never its end of the search.
    connect({responder(1, 1), responder(2, 13)}, {}, false);
    ASSERT_FALSE(HasFatalFailure());
    open();
    discoverFromStart();
    ASSERT_FALSE(HasFatalFailure());
    auto *devices = static_cast<RdmDiscoveredDevicesPage *>(wizard->page(Wizard::DevicesPage));
    EXPECT_EQ(devices->list()->model()->rowCount(), 2);
    EXPECT_TRUE(NetTest::waitUntil([&] { return discoveryMessages(false) == 1; })) << "the search is stopped";
    EXPECT_TRUE(usable("nextButton"));

    // Restarted from the page: a new search, back on the same page.
    devices->discoverButton()->click();
    ASSERT_TRUE(reaches(Wizard::DevicesPage));
    EXPECT_EQ(discoveryMessages(true), 2);
    // The second search finds the same two devices, and the count stays at 2 instead of growing to
    // 4, so results are not piled up across searches.
    EXPECT_EQ(devices->list()->model()->rowCount(), 2);
}

// Runs both answers to the existing-patch question in one wizard. The first is followed only up to
// the readdress page, where nothing has been sent yet, so going back and choosing differently
// starts from an unchanged line.
TEST_F(RdmDiscoveryWizard, ExistingPatchIsKeptInTheWayOrGivesWayToTheDevicesOwn)
{
    NETTEST_IN_NAMESPACE();
    // The project patches washes at 1 and 13; the line holds the wash at 1
    // (the same device) and a new one at 25.
    const std::vector<quint32> old = patchTwoWashes();
    ASSERT_EQ(old.size(), 2u);
    connect({responder(1, 1), responder(2, 25)});
    ASSERT_FALSE(HasFatalFailure());
    open();
    discoverFromStart();
    ASSERT_FALSE(HasFatalFailure());
    press("nextButton");
    ASSERT_EQ(wizard->currentPageId(), Wizard::ExistingPatchQuestionPage);
    auto *existing = static_cast<ExistingPatchPage *>(wizard->page(Wizard::ExistingPatchQuestionPage));
    EXPECT_EQ(existing->header()->title(),
              QStringLiteral("There is existing patch on %1.").arg(DisplayNames::universeKeyDescription(dmx, false)));

    // Kept whole, the old record at 1 stands in the wash's way: it moves behind.
    choose(Wizard::ExistingPatchQuestionPage, QVariant::fromValue(ExistingPatchPage::KeepAllPatch));
    ASSERT_EQ(wizard->currentPageId(), Wizard::ReaddressPage);
    auto *readdress = static_cast<ConfirmReaddressPage *>(wizard->page(Wizard::ReaddressPage));
    EXPECT_EQ(texts(readdress->list(), &RdmDiscoveryReaddressItemDelegate::text),
              (QStringList{"Current address: 1 New Address: 25", "Current address: 25 New Address: 37"}))
        << "best fit places the whole line behind the kept patch";

    // The non-RDM patch kept: the record at 1 is the wash's own and gives way.
    press("backButton");
    ASSERT_EQ(wizard->currentPageId(), Wizard::ExistingPatchQuestionPage);
    choose(Wizard::ExistingPatchQuestionPage, QVariant::fromValue(ExistingPatchPage::KeepNonRdmPatch));
    // With the record at 1 giving way, the devices at 1 and 25 overlap neither each other nor the
    // kept wash at 13 to 24, so the readdress page is skipped.
    ASSERT_EQ(wizard->currentPageId(), Wizard::PatchPage);
    press("finishButton");
    ASSERT_TRUE(NetTest::waitUntil([&] { return !wizard->isVisible(); }));
    EXPECT_TRUE(addressSets().empty()) << "nobody was readdressed";
    const std::map<int, quint32> patched = patchOfUniverse();
    // The three are the new fixture at 0, the kept one at 12 and the new one at 24.
    ASSERT_EQ(patched.size(), 3u) << "the device at 1 is patched once";
    EXPECT_EQ(patched.at(12), old[1]) << "the patch no device answers for stays";
    EXPECT_NE(patched.at(0), old[0]);
    EXPECT_FALSE(Archive::getObject<Fixture>(old[0], db)) << "replaced by the device's new fixture";
    undo();
    // The ids are compared, not just the addresses: undo has to bring back the replaced fixture
    // itself, along with removing the two new ones.
    EXPECT_EQ(patchOfUniverse(), (std::map<int, quint32>{{0, old[0]}, {12, old[1]}}));
}

TEST_F(RdmDiscoveryWizard, DiscoverOnThePatchPageOpensTheWizardForThatUniverse)
{
    NETTEST_IN_NAMESPACE();
    connect({responder(1, 1)});
    ASSERT_FALSE(HasFatalFailure());
    auto *patchPage = engine()->gui()->findChild<PatchWidget *>();
    ASSERT_NE(patchPage, nullptr);
    // The patch page takes the universe to discover from the current selection, so it is selected
    // beforehand.
    engine()->selectionManager()->selectUniverse(universe, SelectionManager::Replace);
    QString header, title;
    UniverseKey opened;
    QTimer poll;
    poll.setInterval(20);
    // discoverFixtures() does not return until the wizard is closed, so the checks cannot simply
    // follow it. The timer fires inside that wait, copies what is needed into locals and rejects
    // the wizard, which lets the call return. The copies are needed because the wizard is gone by
    // the time they are compared.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto *shown : engine()->gui()->findChildren<RdmDiscoveryHelper *>()) {
            if (!shown->isVisible())
                continue;
            header = shown->headerLabel()->text();
            title = static_cast<RdmDiscoveryStartPage *>(shown->page(Wizard::StartPage))->header()->title();
            opened = shown->model()->universe();
            shown->reject();
        }
    });
    poll.start();
    patchPage->discoverFixtures();
    poll.stop();
    EXPECT_EQ(header, QStringLiteral("Discover Fixtures"));
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(opened.kind, dmx.kind);
    EXPECT_EQ(opened.number, dmx.number);
    EXPECT_TRUE(engine()->gui()->findChildren<RdmDiscoveryHelper *>().isEmpty()) << "destroyed after Cancel";
}

namespace {

// Devices of the test's own behind the interfaces: no network, no login.
class ListedDevices : public AbstractRdmDiscoveryDeviceInterface
{
public:
    explicit ListedDevices(LumekAppEngine *engine) : m_watcher(engine->nodeController()), m_filter(new RdmDeviceFilterModel(this)) {}
    bool setControllerSerial(const QString &) override { return false; }
    NodeWatcher *watcher() override { return &m_watcher; }
    bool needsNoLogin() const override { return true; }
    bool canDiscover() const override { return true; }
    void discover(ProgressHandler &) override {}
    std::vector<Rdm::DeviceInfo> discoveredDevices() const override { return devices; }
    bool setDeviceAddress(const Rdm::DeviceId &, quint16) override { return true; }
    RdmDeviceFilterModel *deviceFilterModel() override { return m_filter; }

    std::vector<Rdm::DeviceInfo> devices;

private:
    NodeWatcher m_watcher;
    RdmDeviceFilterModel *m_filter;
};

// A universe with nothing patched. The empty container is a member because patches() hands out a
// range over it, which must stay valid after the call.
class NoPatch : public AbstractRdmDiscoveryPatchInterface
{
public:
    bool hasPatch() const override { return false; }
    PatchRange patches() const override { return m_empty.patchesOfUniverse(0); }
    Archive::ObjectId universeId() const override { return 0; }

private:
    PatchRecordContainer m_empty;
};

// Describes one device, by default a twelve-channel wash without sub-device. The start address is
// 1-based, as devices report it, whereas the working model counts from 0.
Rdm::DeviceInfo listed(quint32 id, int start, int footprint = 12, quint16 sub = 0, int model = WashModel)
{
    Rdm::DeviceInfo info;
    info.id.manufacturer = Maker;
    info.id.device = id;
    info.id.subDevice = sub;
    info.modelId = quint16(model);
    info.currentPersonality = Personality;
    info.footprint = quint16(footprint);
    info.startAddress = quint16(start);
    return info;
}

} // namespace

// Drives the helper model without wizard or network, with device lists that would be awkward to
// set up on the fake line. SetUp() still matters, since the wash must be in the library for its
// channels to count.
TEST_F(RdmDiscoveryWizard, CapacityCountsSharedChannelsOnceAndKeysAreKeptApart)
{
    {
        // The capacity is lowered and committed in its own scope before the model is built, so the
        // model sees 24, exactly two washes of twelve channels.
        Archive::EditTransaction edit(db);
        const auto controller = Archive::editObject<Controller>(0, db);
        ASSERT_TRUE(controller.isValid());
        controller->setChannelCapacity(24);
        edit.commit();
    }
    auto devices = std::make_unique<ListedDevices>(engine());
    // Ownership moves to the interface below, but the list has to be changed between cases, so a
    // plain pointer is kept. It stays valid as long as the interface does, and the interface is
    // declared before the model so that it outlives it.
    ListedDevices *line = devices.get();
    RdmDiscoveryHelperInterface interface(std::move(devices), std::make_unique<NoPatch>());
    RdmDiscoveryHelperModel model(engine(), dmx, &interface);
    EXPECT_EQ(model.maximumPatchedChannels(), 24u);

    // Against the capacity of 24: the first case uses 12 shared + 12 = 24 and fits, the second
    // adds 12 for 36 and does not, and the third has two shared blocks, again 24. The last has two
    // washes for 24 plus an unmapped eight-channel device; counting it would give 32, so the case
    // fits only because it is left out.
    const struct
    {
        const char *what;
        std::vector<Rdm::DeviceInfo> devices;
        bool fits;
    } cases[] = {
        {"two alike at one address and one beside them", {listed(1, 1), listed(2, 1), listed(3, 13)}, true},
        {"one more beside them", {listed(1, 1), listed(2, 1), listed(3, 13), listed(4, 25)}, false},
        {"two alike pairs", {listed(1, 1), listed(2, 1), listed(3, 13), listed(4, 13)}, true},
        {"an unknown type is not counted", {listed(1, 1), listed(2, 13), listed(3, 25, 8, 0, BarModel)}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        line->devices = c.devices;
        // The order matters: the devices are taken over, then given their types, and only then can
        // the working patch be built whose channels hasCapacity() judges.
        model.takeDiscoveredDevices();
        model.applyKeyMapping();
        model.buildWorkingPatch();
        EXPECT_EQ(model.hasCapacity(), c.fits);
    }

    // The device column: eight lower-case digits, the sub-device in decimal.
    line->devices = {listed(0xABC, 1, 12, 0), listed(0xABC, 1, 12, 17)};
    model.takeDiscoveredDevices();
    RdmDiscoveryDeviceModel *working = model.deviceModel();
    ASSERT_EQ(working->rowCount(), 2);
    EXPECT_EQ(working->index(0).data().toString(), QStringLiteral("00000abc"));
    EXPECT_EQ(working->index(1).data().toString(), QStringLiteral("00000abc:17"));
    EXPECT_EQ(working->index(0).data(RdmDiscoveryDeviceModel::CurrentAddressRole).toInt(), 0);

    // A row whose identity is not listed changes nothing.
    RdmKeyMappingModel *mapping = model.keyMappingModel();
    // Both sub-devices have the wash's identity, so they share one mapping row.
    ASSERT_EQ(mapping->rowCount(), 1);
    QStandardItemModel foreign;
    auto *item = new QStandardItem;
    item->setData(QVariant::fromValue(RdmKey{Maker, BarModel, Personality}), RdmKeyMappingModel::RdmKeyRole);
    foreign.appendRow(item);
    // The spy is set up before the attempts so that it would catch a change signal from either.
    // The foreign row carries the bar's identity, which the current devices do not include, and
    // the second attempt uses an invalid index. Both must return false and leave the wash mapped.
    QSignalSpy changed(mapping, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(mapping->setData(foreign.index(0, 0), QVariant::fromValue(barKey)));
    EXPECT_FALSE(mapping->setData(QModelIndex(), QVariant::fromValue(barKey)));
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(mapping->index(0).data(RdmKeyMappingModel::FixtureModelKeyRole).value<FixtureModelKey>(), washKey);
}

} // namespace rdm_discovery_wizard
