// The DALI discovery wizard against the fake controller's simulated line:
// ballasts found, a clash resolved, the unaddressed addressed and one moved
// through the pages, then typed and patched as one undo step; and the
// engine's typing rules over a line of the test's own.

#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "overlay_answer.h"
#include "shell_test_support.h"

#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dali_ballast_highlighter.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/discovered_fixtures_command.h"
#include "lx_objects/universe.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_device_interface.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_helper.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_helper_engine.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_pages.h"
#include "orbisk/helpers/dali_discovery/dali_type_assignment_pages.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "hardware/controller_actions/dali_controller.h"
#include "hardware/controller_network/dali_ballast_model.h"
#include "lx_engine/programming/patch_cache.h"

#include "tarnix_core/archive/database.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;
using Wizard = DaliDiscoveryHelper;

// Drives the DALI wizard from its start page to one undoable patch commit, then checks the
// discovery engine alone. Ballasts come from one of two places: JSON handed to the fake controller
// by connectLine, which has to run before open, or a StubLine whose model the last test sets by
// hand. Addresses in models, patch records and helpers count from 0, while the texts and the spin
// box of the pages count from 1, so address 5 reads as 6. The wizard tests press real buttons and
// poll for results, since the line's work finishes some time after the click.
QJsonObject onTheLine(int shortAddress, int random)
{
    return QJsonObject{{"short", shortAddress}, {"random", random}};
}

// The first DALI type of the library, as the type tree lists it.
QModelIndex firstDaliType(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    // Depth first: a row is tested before its children, and the first checkable one ends the
    // search. Rows that cannot be checked are only passed through. An invalid index means that
    // none was found, so callers assert on it before use.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.flags() & Qt::ItemIsUserCheckable)
            return index;
        const QModelIndex below = firstDaliType(model, index);
        if (below.isValid())
            return below;
    }
    return {};
}

// Fixture for all three tests: a fresh project and a visible main window, but no controller and no
// wizard until a test asks for them. An ASSERT in one of the helpers ends that helper, not the
// test that called it.
class DaliDiscoveryWizard : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard was built on the engine, so it goes before the project is closed. If it has
        // already deleted itself the pointer is null, and deleting null does nothing.
        delete wizard.data();
        engine()->gui()->hide();
        ShellTest::closeProjectUnsaved();
    }

    DaliController *dali() const { return engine()->daliController(); }
    void connectLine(const QJsonArray &ballasts)
    {
        ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db,
                                                     QJsonObject{{"dali", QJsonObject{{"ballasts", ballasts}}}}));
        // A successful connection does not yet mean that the DALI controller is online, so that
        // state is awaited separately, for up to 10 s.
        ASSERT_TRUE(NetTest::waitUntil([&] { return dali()->onlineState() == DaliController::Online; }, 10000))
            << "state " << dali()->onlineState();
    }
    void open()
    {
        wizard = new Wizard(engine());
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
    }
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    // The null check comes first, so a button that does not exist counts as unusable instead of
    // crashing the test.
    bool usable(const char *name) const { return button(name) && button(name)->isVisible() && button(name)->isEnabled(); }
    void press(const char *name)
    {
        // Qt ignores click() on a disabled button, so without this check a press could do nothing
        // and the test would only fail later, at a less telling place.
        ASSERT_TRUE(usable(name)) << name;
        button(name)->click();
        QCoreApplication::processEvents();
    }
    // The page a task left the wizard on, once no task runs.
    bool reaches(Wizard::Page page)
    {
        // The pointer is tested on each poll because the wizard may be destroyed while the wait
        // runs.
        return NetTest::waitUntil([&] { return wizard && wizard->currentPageId() == page; }, 60000);
    }
    std::vector<std::pair<int, bool>> rows() const
    {
        // One pair per model row, in model order: the address and whether it clashes. Ballasts
        // that share an address share a row.
        std::vector<std::pair<int, bool>> out;
        const DaliBallastModel *model = dali()->ballastModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out.emplace_back(model->index(r).data(DaliBallastModel::AddressRole).toInt(),
                             model->index(r).data(DaliBallastModel::ClashRole).toBool());
        return out;
    }
    QModelIndex rowAt(int address) const
    {
        // Searches the list of the page, not the controller's model, so it finds what the user
        // could click. Indexes go stale when rows change, so the row is looked up anew for each
        // use; an invalid index means no row has that address.
        QListView *list = wizard->ballastsPage()->list();
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 0).data(DaliBallastModel::AddressRole).toInt() == address)
                return list->model()->index(r, 0);
        return {};
    }
    void clickRow(int address)
    {
        QListView *list = wizard->ballastsPage()->list();
        const QModelIndex index = rowAt(address);
        ASSERT_TRUE(index.isValid()) << address;
        // Scrolling comes before visualRect, so that the rectangle lies inside the viewport where
        // the click is sent.
        list->scrollTo(index);
        // Left of the card's buttons: the row itself.
        const QRect rect = list->visualRect(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
        QCoreApplication::processEvents();
    }
    std::map<int, quint32> daliPatch() const
    {
        // Address to fixture id, read from the patch cache, so it reflects commits and undo alike.
        // An unpatched line gives an empty map.
        std::map<int, quint32> out;
        for (const auto &entry : LumekAppEngine::patchCache()->records().patchesOfUniverse(daliUniverseId()))
            out[int(entry.address)] = entry.fixtureId;
        return out;
    }
    void shoot(const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath(name))) << name;
    }

    uint32_t db = 0;
    QUuid uuid;
    NetTest::FakeNode fake;
    // Becomes null by itself when the wizard is destroyed, which lets teardown and the closing
    // checks accept a wizard that deleted itself.
    QPointer<Wizard> wizard;
};

} // namespace

// Each step builds on the addresses the one before it left: 2, 5, 5 becomes 2, 5, 6 once the clash
// is resolved, then 0, 1, 2, 5, 6 once the rest are addressed, then 0, 1, 5, 6, 9 after the move.
// Changing the initial line shifts every later expectation.
TEST_F(DaliDiscoveryWizard, FoundAddressedMovedTypedAndPatchedAsOneStep)
{
    NETTEST_IN_NAMESPACE();
    // Two ballasts share address 5; two have no address yet.
    connectLine({onTheLine(2, 0x200000), onTheLine(5, 0x500000), onTheLine(5, 0x510000), QJsonObject(), QJsonObject()});
    open();
    EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Discover DALI Ballasts"));
    auto *start = static_cast<DaliDiscoveryStartPage *>(wizard->page(Wizard::StartPage));
    ASSERT_TRUE(NetTest::waitUntil([&] { return start->isComplete(); }, 10000));
    EXPECT_EQ(start->header()->title(), QStringLiteral("DALI discovery is ready to start."));
    EXPECT_EQ(start->header()->subtitle(), QStringLiteral("Press Discover to start."));
    EXPECT_EQ(button("nextButton")->text(), QStringLiteral("Discover"));
    press("nextButton");
    ASSERT_TRUE(reaches(Wizard::BallastsPage));
    // Five ballasts give two rows: the pair at 5 shares one, marked as a clash, and the two
    // without an address have none. Those two show only through the address action checked below.
    EXPECT_EQ(rows(), (std::vector<std::pair<int, bool>>{{2, false}, {5, true}}));
    EXPECT_EQ(wizard->ballastsPage()->header()->subtitle(), QStringLiteral("Click a ballast to change its address."));
    EXPECT_EQ(button("nextButton")->text(), QStringLiteral("Patch"));
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Close"));
    EXPECT_TRUE(usable("nextButton") && usable("finishButton"));
    EXPECT_TRUE(wizard->engine()->addressAction()->isVisible()) << "two ballasts lack an address";
    shoot("dali_discovery_ballasts.png");

    // The clash: asked first; Cancel stays, the answer resolves it.
    ShellTest::OverlayAnswer refuse;
    // Armed before the click, because the question is asked and answered while the click is being
    // handled; its title and text are read straight afterwards.
    refuse.arm(wizard, QStringLiteral("Cancel"));
    clickRow(5);
    EXPECT_EQ(refuse.title, QStringLiteral("Are you sure you want to resolve the clash?"));
    EXPECT_EQ(refuse.text,
              QStringLiteral("One of the ballasts at address 6 will be assigned a random available address."));
    EXPECT_EQ(wizard->currentPageId(), Wizard::BallastsPage);
    ShellTest::OverlayAnswer agree;
    agree.arm(wizard, QStringLiteral("Resolve clash"));
    clickRow(5);
    ASSERT_TRUE(agree.answered);
    ASSERT_TRUE(reaches(Wizard::BallastsPage));
    // The wizard being on the ballasts page does not prove that the model has caught up, so the
    // third row is awaited as well.
    ASSERT_TRUE(NetTest::waitUntil([&] { return rows().size() == 3u; }, 20000));
    EXPECT_EQ(rows(), (std::vector<std::pair<int, bool>>{{2, false}, {5, false}, {6, false}}));

    // Address the two without one.
    ShellTest::OverlayAnswer address;
    address.arm(wizard, QStringLiteral("Address ballasts"));
    wizard->engine()->addressAction()->trigger();
    EXPECT_EQ(address.title, QStringLiteral("Are you sure you want to address the ballasts?"));
    ASSERT_TRUE(reaches(Wizard::BallastsPage));
    ASSERT_TRUE(NetTest::waitUntil([&] { return rows().size() == 5u; }, 30000)) << rows().size();

    // Move the ballast at 3 (address 2): onto 6 would swap; onto 10 it moves.
    clickRow(2);
    // A row without a clash leads straight to the address page, with no question asked.
    ASSERT_EQ(wizard->currentPageId(), Wizard::AddressPage);
    DaliBallastAddressPage *move = wizard->addressPage();
    EXPECT_EQ(move->header()->subtitle(), QStringLiteral("The current address is 3."));
    EXPECT_FALSE(usable("finishButton")) << "the same address";
    // The spin box counts from 1: 6 is address 5, which is taken, hence the swap warning. The 10
    // set next is address 9, which is free.
    move->addressSpin()->setValue(6);
    EXPECT_EQ(move->warningLabel()->text(),
              QStringLiteral("A ballast is already at the new address. The addresses of the two ballasts will be swapped."));
    move->addressSpin()->setValue(10);
    // isHidden tells whether the label itself was hidden, whatever the visibility of its parents.
    EXPECT_TRUE(move->warningLabel()->isHidden());
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Commit"));
    press("finishButton");
    ASSERT_TRUE(reaches(Wizard::BallastsPage));
    // Both halves are needed: the new row present and the old one gone make it a move, not a
    // second entry.
    ASSERT_TRUE(NetTest::waitUntil([&] { return rowAt(9).isValid() && !rowAt(2).isValid(); }, 10000));

    // Patch: the two first ballasts typed, the rest left unpatched.
    const int before = engine()->undoManager()->projectStack()->count();
    press("nextButton");
    // The question page may come first; answering it with the item for false leads on to assigning
    // types by hand.
    if (wizard->currentPageId() == Wizard::AutoAssignPage) {
        static_cast<HelperMenuPage *>(wizard->page(Wizard::AutoAssignPage))->findItem(false)->click();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(wizard->currentPageId(), Wizard::AssignTypesPage) << "no DALI patch yet: no question";
    auto *assign = static_cast<AssignDaliBallastTypesPage *>(wizard->page(Wizard::AssignTypesPage));
    EXPECT_FALSE(assign->typeTree()->isEnabled()) << "nothing selected";
    QAbstractItemModel *ballasts = assign->ballastList()->model();
    // Rows 0 and 1 are addresses 0 and 1, the two ballasts addressed earlier.
    assign->ballastList()->selectionModel()->select(
        QItemSelection(ballasts->index(0, 0), ballasts->index(1, 0)), QItemSelectionModel::Select);
    QCoreApplication::processEvents();
    EXPECT_TRUE(assign->typeTree()->isEnabled());
    const QModelIndex type = firstDaliType(assign->typeTree()->model());
    ASSERT_TRUE(type.isValid()) << "a DALI type in the library";
    EXPECT_EQ(type.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Checking a type in the tree assigns it to every selected ballast, and the same index then
    // reads back as checked.
    EXPECT_TRUE(assign->typeTree()->model()->setData(type, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(type.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    const QString typeName = wizard->engine()->assignedTypeName(ballasts->index(0, 0).data(DaliBallastModel::AddressRole).toInt());
    EXPECT_EQ(ballasts->index(0, 0).data().toString(),
              QStringLiteral("%1: %2").arg(ballasts->index(0, 0).data(DaliBallastModel::AddressRole).toInt() + 1).arg(typeName));
    EXPECT_EQ(ballasts->index(2, 0).data().toString().section(": ", 1), QStringLiteral("Unassigned"));
    shoot("dali_discovery_types.png");
    press("finishButton");
    EXPECT_TRUE(wizard.isNull() || !wizard->isVisible());
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), before + 1);
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Commit Discovered Fixtures"));
    const auto patched = daliPatch();
    EXPECT_EQ(patched.size(), 2u);
    // Each count is 0 or 1, so a sum of 2 means both addresses are patched.
    EXPECT_EQ(patched.count(0) + patched.count(1), 2u) << "the two selected addresses";
    // One undo has to remove both fixtures, which shows that they were committed as a single step.
    undo();
    EXPECT_TRUE(daliPatch().empty());
}

// A project whose controller has no serial: the start page says so and
// discovery cannot begin.
TEST_F(DaliDiscoveryWizard, WithoutAControllerDiscoveryCannotStart)
{
    // connectLine is left out on purpose, so the project's controller is still unassigned.
    open();
    auto *start = static_cast<DaliDiscoveryStartPage *>(wizard->page(Wizard::StartPage));
    EXPECT_EQ(start->header()->title(), QStringLiteral("DALI discovery cannot be started."));
    // Only the end of the sentence is compared, which leaves its beginning free to vary.
    EXPECT_TRUE(start->header()->subtitle().endsWith(QStringLiteral("has not been assigned to the project.")))
        << start->header()->subtitle().toStdString();
    EXPECT_FALSE(usable("nextButton"));
    EXPECT_FALSE(wizard->engine()->deviceInterface()->isNodeReady());
    EXPECT_FALSE(wizard->engine()->discoverAction()->isEnabled());
    press("cancelButton");
    EXPECT_TRUE(wizard.isNull() || !wizard->isVisible());
}

namespace {

// A line of the test's own: the ballast model set by hand, nothing sent.
class StubLine : public AbstractDaliDiscoveryDeviceInterface
{
public:
    // Members are initialised in the order they are declared, and the highlighter is given
    // m_buffer, so m_buffer must stay declared before m_highlighter.
    explicit StubLine(NodeController *nodes)
        : m_watcher(nodes), m_buffer(new DaliBallastHighlightBuffer(this)),
          m_highlighter(new DaliBallastHighlighter(m_buffer, nodes, this))
    {
    }
    NodeWatcher *nodeWatcher() override { return &m_watcher; }
    // Always authorised and ready, so neither state holds the engine back.
    bool isAuthorised() const override { return true; }
    bool isNodeReady() const override { return true; }
    // The line tasks do nothing; the ballast model changes only when the test calls setState.
    void search(ProgressHandler &) override {}
    void readdress(int, int) override {}
    void resolveClash(int, ProgressHandler &) override {}
    void address(ProgressHandler &) override {}
    void readdressAll(ProgressHandler &) override {}
    // The interface wants a mutable model from a const method, while the model is held here by
    // value, hence the cast.
    DaliBallastModel *ballastModel() const override { return const_cast<DaliBallastModel *>(&m_model); }
    DaliBallastHighlightBuffer *highlightBuffer() const override { return m_buffer; }
    DaliBallastHighlighter *highlighter() const override { return m_highlighter; }

    DaliBallastModel m_model;

private:
    NodeWatcher m_watcher;
    DaliBallastHighlightBuffer *m_buffer;
    DaliBallastHighlighter *m_highlighter;
};

} // namespace

// Typing over the selection: mixed selections show partial checks, a clash
// never takes a type, a new search clears every type; the commit keeps the
// patch where no ballast was found unless all patch is discarded.
TEST_F(DaliDiscoveryWizard, TypesFollowTheSelectionAndTheCommitKeepsWhatItMay)
{
    auto owned = std::make_unique<StubLine>(engine()->nodeController());
    // Ownership moves into the helper below; this raw pointer stays valid for as long as the
    // helper lives and is used to change the model later.
    StubLine *line = owned.get();
    for (int address : {0, 1, 2})
        line->m_model.setState(address, DaliBallastModel::Present);
    line->m_model.setState(3, DaliBallastModel::Clash);
    DaliDiscoveryHelperEngine helper(engine(), std::move(owned));
    const QModelIndex typeRow = firstDaliType(helper.typeModel());
    ASSERT_TRUE(typeRow.isValid());
    const FixtureModelKey a = typeRow.data(FixtureLibraryRoles::Key).value<FixtureModelKey>();
    // Ends up as the last sibling of the first type that has a valid library key other than a. The
    // test needs two different types to get mixed check states.
    FixtureModelKey b;
    for (int r = 0; r < helper.typeModel()->rowCount(typeRow.parent()); ++r) {
        const auto key = helper.typeModel()->index(r, 0, typeRow.parent()).data(FixtureLibraryRoles::Key).value<FixtureModelKey>();
        if (key.isValid() && key.isLibraryKey() && !(key == a))
            b = key;
    }
    ASSERT_TRUE(b.isValid()) << "two DALI types in the library";

    EXPECT_EQ(helper.typeCheckState(a), Qt::Unchecked) << "nothing selected";
    // The masks are the addresses newly selected and newly deselected, bit n standing for address
    // n. Here address 0 gets a; the next call selects 1 and drops 0, so b goes to address 1 alone.
    helper.updateSelection(0b1, 0);
    helper.assignTypeToSelection(a);
    helper.updateSelection(0b10, 0b1);
    helper.assignTypeToSelection(b);
    helper.updateSelection(0b1011, 0); // 0, 1 and the clash at 3
    // Address 0 has a and address 1 has b, so each type covers only part of the selection.
    EXPECT_EQ(helper.typeCheckState(a), Qt::PartiallyChecked);
    EXPECT_EQ(helper.typeCheckState(b), Qt::PartiallyChecked);
    helper.assignTypeToSelection(a);
    EXPECT_FALSE(helper.assignedType(3).isValid()) << "a clash takes no type";
    // Drops the clash at 3 and leaves 0 and 1 selected. Both now have a, which replaced b at 1, so
    // a is fully checked and b not at all.
    helper.updateSelection(0, 0b1000);
    EXPECT_EQ(helper.typeCheckState(a), Qt::Checked);
    EXPECT_EQ(helper.typeCheckState(b), Qt::Unchecked);
    EXPECT_EQ(helper.assignedTypeName(5), QStringLiteral("Unassigned"));

    // A patch on the line already: address 10 (no ballast) and 0.
    const ObjectId universe = daliUniverseId();
    ASSERT_NE(universe, Archive::INVALID_OBJECT);
    {
        // Inside this block the name means the universe and hides the stub line of the same name.
        const auto line = Archive::getObject<Universe>(universe, db);
        ASSERT_TRUE(line.isValid());
        auto command = std::make_unique<CommitDiscoveredFixturesCommand>(engine(), line->key(), PatchRecordContainer());
        command->addDiscoveredFixture(10, 1, b);
        command->addDiscoveredFixture(0, 1, b);
        // Pushed as a step of its own, so the undo after the helper's commit takes back only that
        // commit.
        ASSERT_TRUE(push(std::move(command)));
    }
    ASSERT_TRUE(daliUniverseHasPatch());
    helper.setDiscardAllPatch(false);
    ASSERT_TRUE(helper.commitPatch());
    std::set<int> addresses;
    for (const auto &entry : LumekAppEngine::patchCache()->records().patchesOfUniverse(universe))
        addresses.insert(int(entry.address));
    // 0 and 1 were found and typed, 2 was found but has no type and so gets no patch, and 10
    // survives because discarding is off.
    EXPECT_EQ(addresses, (std::set<int>{0, 1, 10})) << "10 had no ballast and stays";
    undo();

    // A new search clears every type; the selection stays.
    line->m_model.setState(4, DaliBallastModel::Present);
    EXPECT_FALSE(helper.hasAssignedTypes());
    EXPECT_TRUE(helper.hasSelection());
}
