// The fixture library wizard over a real project: the types chosen on its
// pages stay in the wizard until Commit, which adds and removes them as one
// undo step; a type the project's fixtures use cannot be dropped.
#include "engine_edit_steps.h"

#include "orbisk/commands/fixture_library_command.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/fixture_library/online_fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library_model.h"
#include "orbisk/models/lumek_fixture_library_proxy_model.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_pages.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/tests/fixture_library_test_support.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/util/progress_handler.h"

#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_widgets/search_field.h"

#include <QAction>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using Model = FixtureModelHelperModel;

// Drives the fixture library wizard and its selection model against a new project in the test
// application. SetUp gathers at least three generic types the project lacks, and the tests use
// them by index in roles such as used, spare or fresh. Some tests open the wizard and click
// through its pages, others work on the model or the online pages alone. Project changes are
// pushed as undo steps, so comparing steps() before and after shows what Commit did. The wizard
// may destroy itself on closing, which is why it is held by a QPointer.
class FixtureLibraryWizard : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so the tests can count on an open
        // project.
        ASSERT_TRUE(app.newProject());
        engine()->gui()->resize(1280, 800);
        // Widgets inside a window report isVisible() as false until the window itself is shown,
        // and shown() and press() depend on that.
        engine()->gui()->show();
        QCoreApplication::processEvents();
        // Generic library types that the new project does not hold yet.
        for (const auto &[word, entry] : engine()->fixtureLibrary()->entriesByKey()) {
            const FixtureModelKey key = entry->key;
            // Types already in the project are left out, so a later inProject() that turns true is
            // the doing of the test.
            if (key.manufacturerId() == FixtureModelKey::GENERIC_MANUFACTURER && key.isLibraryKey() &&
                UsageTracker::fixtureModelForKey(key.word(), 0) == Archive::INVALID_OBJECT)
                generic.push_back(key);
        }
        // The tests index generic[0] to generic[2] without checking the size again.
        ASSERT_GE(generic.size(), 3u) << "the library's generic types";
    }
    void TearDown() override
    {
        // The pointer is null if the wizard has already destroyed itself, and deleting null does
        // nothing. The wizard goes first because it works on the project closed below.
        delete wizard.data();
        engine()->gui()->hide();
        ShellTest::closeProjectUnsaved();
    }

    void open()
    {
        wizard = new FixtureModelHelper(engine());
        // A failed ASSERT leaves open() only; the calling test goes on.
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->startPage());
    }
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    // Tests for null first, so a button the wizard does not have counts as not shown.
    bool shown(const char *name) const { return button(name) && button(name)->isVisible(); }
    void press(const char *name)
    {
        QPushButton *b = button(name);
        // click() on a disabled button silently does nothing, and on a hidden one it still fires,
        // so both are ruled out first; otherwise a test could pass without a real press.
        ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << name;
        // The button is not used after this, since Commit and Cancel can destroy the wizard it
        // belongs to.
        b->click();
        QCoreApplication::processEvents();
    }
    void shoot(const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath(name))) << name;
    }
    // QUndoStack counts undone steps too, so undo() does not lower this number.
    int steps() const { return engine()->undoManager()->projectStack()->count(); }
    bool inProject(FixtureModelKey key) const
    {
        return UsageTracker::fixtureModelForKey(key.word(), 0) != Archive::INVALID_OBJECT;
    }
    // The type brought into the project and a fixture of it placed.
    void placeFixtureOf(FixtureModelKey key)
    {
        // The type goes into the project before the fixture that refers to it. Together with the
        // space this makes several undo steps, so tests read steps() after calling this.
        ASSERT_TRUE(push(std::make_unique<AddAndRemoveFixtureModelsCommand>(QList<FixtureModelKey>{key},
                                                                            QList<FixtureModelKey>{}, engine())));
        const Archive::ObjectId space = drawSpace(QPointF(100, 100));
        ASSERT_NE(space, Archive::ObjectId(-1));
        // The one point in the list gives one fixture, enough to make the type a used one.
        ASSERT_TRUE(push(std::make_unique<CreateFixtureCommand>(key, quint32(space), std::vector<QPoint>{{200, 200}},
                                                                engine())));
    }
    // The row of the type under the view's root, through the page's proxies.
    static QModelIndex rowOf(const QAbstractItemModel *model, const QModelIndex &parent, FixtureModelKey key)
    {
        // Searches depth first: a row is compared before its children, and the first match ends
        // the search. An invalid index comes back when no row under the parent holds the key, so
        // callers check it before reading data.
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QVariant data = index.data(FixtureLibraryRoles::Key);
            // Rows without a key, such as grouping rows, would yield a default key from value(),
            // so the conversion is tested before the comparison.
            if (data.canConvert<FixtureModelKey>() && data.value<FixtureModelKey>() == key)
                return index;
            const QModelIndex below = rowOf(model, index, key);
            if (below.isValid())
                return below;
        }
        return {};
    }

    std::vector<FixtureModelKey> generic;
    QPointer<FixtureModelHelper> wizard;
};

} // namespace

// The flags through every change a user can make, as a table of steps.
TEST_F(FixtureLibraryWizard, SelectionsKeepTheirFlagsUntilCommit)
{
    // One type with a placed fixture, one in the project without any, and one the project does not
    // hold: the three cases setSelected() has to tell apart.
    const FixtureModelKey used = generic[0], spare = generic[1], fresh = generic[2];
    placeFixtureOf(used);
    ASSERT_TRUE(push(std::make_unique<AddAndRemoveFixtureModelsCommand>(QList<FixtureModelKey>{spare},
                                                                        QList<FixtureModelKey>{}, engine())));
    Model model(engine());
    int signals_ = 0;
    // Connected before the reload, which may signal as well, so the checks below compare the
    // counter with an earlier reading and not with a fixed number.
    QObject::connect(&model, &Model::changed, [&] { ++signals_; });
    model.reloadFromProject();
    ASSERT_EQ(model.entries().count(used), 1u);
    EXPECT_EQ(model.entries().at(used), quint32(Model::Used));
    // Flags of 0 mean the type is in the project, unused and unchanged. That differs from having
    // no entry, which means the type is not in the project and not chosen.
    EXPECT_EQ(model.entries().at(spare), 0u);
    EXPECT_EQ(model.usedCount(), 1);

    struct Step
    {
        const char *what;
        FixtureModelKey key;
        bool on;
        bool signalled;
        // The optional keeps those two cases apart: an empty value expects no entry, while 0
        // expects an entry without flags.
        std::optional<quint32> flags; // none: no entry
    };
    // The rows form one sequence, each starting from what the one before left. fresh goes from no
    // entry to Added and back to none; spare goes from 0 to Removed, stays there, and returns to
    // 0. Reordering rows changes the expected results.
    const Step table[] = {
        {"a used type stays", used, false, false, Model::Used},
        {"a fresh type is added", fresh, true, true, Model::Added},
        {"and dropped again leaves nothing", fresh, false, true, std::nullopt},
        {"dropping an absent type does nothing", fresh, false, false, std::nullopt},
        {"a project type is marked removed", spare, false, true, Model::Removed},
        {"marked twice: no change", spare, false, false, Model::Removed},
        {"and taken back", spare, true, true, 0u},
    };
    for (const Step &s : table) {
        const int before = signals_;
        model.setSelected(s.key, s.on);
        // Checks whether a signal came, not how many, so a change that signals twice would still
        // pass.
        EXPECT_EQ(signals_ > before, s.signalled) << s.what;
        const auto it = model.entries().find(s.key);
        // The end of the map is ruled out before the flags are read.
        if (s.flags)
            EXPECT_TRUE(it != model.entries().end() && it->second == *s.flags) << s.what;
        else
            EXPECT_TRUE(it == model.entries().end()) << s.what;
    }

    // Deselect all unused: the added is erased, the project type removed,
    // the used one kept; one signal.
    model.setSelected(fresh, true);
    const int before = signals_;
    model.deselectAllUnused();
    // Two entries change, fresh and spare, yet listeners are told once.
    EXPECT_EQ(signals_, before + 1);
    EXPECT_EQ(model.entries().count(fresh), 0u);
    EXPECT_EQ(model.entries().at(spare), quint32(Model::Removed));
    EXPECT_EQ(model.entries().at(used), quint32(Model::Used));
    model.deselectAllUnused();
    EXPECT_EQ(signals_, before + 1) << "nothing left to change";
    // The type marked Removed is still an entry but does not count as selected, which leaves the
    // used one.
    EXPECT_EQ(model.selectedCount(), 1);
    EXPECT_TRUE(model.unusedTypeNames().isEmpty());
}

// Keys before UUIDs; a removed entry is skipped but still counted; an empty
// selection is written as "None" and read back as nothing.
TEST_F(FixtureLibraryWizard, SettingsKeepTheSelectionByTextForm)
{
    // The model takes the path with a closing slash, while the values are read back through the
    // group name without it; both must name the same place.
    const QString path = QStringLiteral("tests/fixture_library_wizard/types/");
    Model model(engine());
    // This model was not loaded from the project, so its entries start empty and each choice
    // becomes an Added one.
    model.setSelected(generic[0], true);
    model.setSelected(generic[1], true);
    model.setSelected(generic[2], true);
    model.saveToSettings(path);
    VersionedSettings &settings = VersionedSettings::instance();
    const QString group = QStringLiteral("tests/fixture_library_wizard/types");
    EXPECT_EQ(settings.value(group + "/0").toString(), FixtureTypeId(generic[0]).toString());
    // The prefix tells a key from the braced text of a UUID.
    EXPECT_TRUE(settings.value(group + "/0").toString().startsWith("fmk:"));

    Model read(engine());
    read.loadFromSettings(path);
    // The reading model knows no project types, so the three read back count as additions.
    EXPECT_EQ(read.collectIds(Model::Added).size(), 3);

    // The second one a project type the wizard dropped: keys ending in 0
    // and 2.
    Model projectLike(engine());
    // Now the project holds the three types, so the reload enters them without the Added flag and
    // deselecting generic[1] marks it Removed.
    ASSERT_TRUE(push(std::make_unique<AddAndRemoveFixtureModelsCommand>(
        QList<FixtureModelKey>{generic[0], generic[1], generic[2]}, QList<FixtureModelKey>{}, engine())));
    projectLike.reloadFromProject();
    projectLike.setSelected(generic[1], false);
    // Written over the three values from before. Number 1 is skipped for the removed entry, and
    // its old value has to go too, so saving must clear what the group held.
    projectLike.saveToSettings(path);
    const QStringList keys = settings.childKeys(group, VersionedSettings::RunningOnly);
    EXPECT_TRUE(keys.contains(group + "/0") && keys.contains(group + "/2") && !keys.contains(group + "/1")) << keys.join(",").toStdString();
    // The entries run in key order and the removed one keeps its number, so the third type is
    // written as 2 and not moved up to 1.
    EXPECT_EQ(settings.value(group + "/2").toString(), FixtureTypeId(generic[2]).toString());

    // Nothing: "None", which reads as an empty selection.
    Model none(engine());
    none.saveToSettings(path);
    EXPECT_EQ(settings.value(group + "/0").toString(), QStringLiteral("None"));
    // A single value remains, so the earlier number 2 was removed as well.
    EXPECT_EQ(settings.childKeys(group, VersionedSettings::RunningOnly).size(), 1);
    // The reader still held three entries from the first load; loading replaces them instead of
    // adding to them.
    read.loadFromSettings(path);
    EXPECT_TRUE(read.entries().empty());

    // A UUID sorts after every key and is written braced.
    const QUuid uuid = QUuid::createUuid();
    EXPECT_TRUE(FixtureTypeId(generic[2]) < FixtureTypeId(uuid));
    // Holds for whatever UUID was drawn, since the kind of id decides before its value.
    EXPECT_FALSE(FixtureTypeId(uuid) < FixtureTypeId(generic[0]));
    EXPECT_EQ(FixtureTypeId(uuid).toString(), uuid.toString(QUuid::WithBraces));
    // The settings object is shared by the whole process, so the values are cleared for tests that
    // run later.
    settings.clearGroup(group, true);
}

// The start page's three ways in and its deselect card; the generic page
// ticks types straight into the model, with a used type disabled and
// checked; Commit adds and removes as one step.
TEST_F(FixtureLibraryWizard, GenericTypesCommittedAsOneStep)
{
    const FixtureModelKey used = generic[0];
    // Placed before the wizard opens, so that the wizard finds the type in use when it starts.
    placeFixtureOf(used);
    open();
    EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure the fixture library"));
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Commit"));
    // The start page leads on through its cards, so it offers neither Next nor Back, but Commit
    // and Cancel are there from the first page.
    EXPECT_TRUE(shown("finishButton") && shown("cancelButton") && !shown("nextButton") && !shown("backButton"));
    FixtureModelHelperStartPage *start = wizard->startPage();
    EXPECT_EQ(start->genericButton()->text(), QStringLiteral("Choose a generic type"));
    EXPECT_EQ(start->deselectButton()->text(), QStringLiteral("Deselect all unused types"));
    EXPECT_EQ(start->deselectButton()->cardStyle.subtitle, QStringLiteral("No unused types"));
    // The only fixture placed keeps its type in use, so there is nothing the card could deselect.
    EXPECT_FALSE(start->deselectButton()->isEnabled());
    shoot("fixture_library_wizard_start.png");

    start->genericButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->currentPage(), wizard->genericTypesPage());
    EXPECT_TRUE(shown("backButton") && shown("finishButton") && shown("cancelButton"));
    QListView *list = wizard->genericTypesPage()->view();
    QAbstractItemModel *rows = list->model();
    // The list shows one branch of a larger tree, so the search starts at its root index and not
    // at the top of the model.
    const QModelIndex usedRow = rowOf(rows, list->rootIndex(), used);
    ASSERT_TRUE(usedRow.isValid()) << "the generic types are the list's rows";
    EXPECT_EQ(usedRow.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Checked but not enabled: the user sees that the type is in the project and cannot untick it.
    EXPECT_FALSE(rows->flags(usedRow) & Qt::ItemIsEnabled);
    const QModelIndex freshRow = rowOf(rows, list->rootIndex(), generic[1]);
    ASSERT_TRUE(freshRow.isValid());
    EXPECT_EQ(freshRow.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(rows->flags(freshRow) & Qt::ItemIsUserCheckable);
    // A click on the used type changes nothing.
    EXPECT_TRUE(rows->setData(usedRow, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(wizard->model()->isSelected(used));
    // A click on the row ticks the fresh one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(freshRow).center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->model()->isSelected(generic[1])) << "a click on the row checks it";
    shoot("fixture_library_wizard_generic.png");
    press("backButton");
    // The card is brought up to date on the way back and counts the ticked type as unused, since
    // no fixture refers to it yet.
    EXPECT_EQ(start->deselectButton()->cardStyle.subtitle,
              QStringLiteral("1 unused type: %1").arg(engine()->fixtureLibrary()->findModelData(generic[1])->spec.name));
    EXPECT_TRUE(start->deselectButton()->isEnabled());
    EXPECT_FALSE(inProject(generic[1])) << "nothing changes before Commit";

    // Read after the fixture was placed, so that the difference is the work of Commit alone.
    const int before = steps();
    press("finishButton");
    // Whether the wizard is already destroyed or merely hidden at this point is left open.
    EXPECT_TRUE(wizard.isNull() || !wizard->isVisible());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_TRUE(inProject(generic[1]));
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Configure Fixture Library"));
    undo();
    // One undo takes back the added type. The used type came in through an earlier step, so it
    // remains.
    EXPECT_FALSE(inProject(generic[1]));
    EXPECT_TRUE(inProject(used));
}

// Commit without a change pushes nothing; Cancel drops the choice.
TEST_F(FixtureLibraryWizard, CommitWithoutAChangeAndCancelLeaveTheProject)
{
    open();
    const int before = steps();
    press("finishButton");
    EXPECT_EQ(steps(), before);
    // The next open() overwrites the pointer, so a wizard that was only hidden would be lost to
    // TearDown.
    delete wizard.data();

    open();
    wizard->model()->setSelected(generic[0], true);
    press("cancelButton");
    // Compared with the count from before both wizards, so neither Commit without a change nor
    // Cancel may add a step.
    EXPECT_EQ(steps(), before);
    EXPECT_FALSE(inProject(generic[0]));
}

// The search page shows nothing until a text is typed, and nothing again
// once it is emptied; leaving it clears the text.
TEST_F(FixtureLibraryWizard, TheSearchPageShowsOnlyWhatIsSearchedFor)
{
    open();
    wizard->startPage()->searchButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->currentPage(), wizard->searchPage());
    QTreeView *tree = wizard->searchPage()->tree();
    EXPECT_EQ(tree->model()->rowCount(), 0);
    const QString name = engine()->fixtureLibrary()->findModelData(generic[0])->spec.name;
    QTest::keyClicks(wizard->searchPage()->searchField(), name);
    QCoreApplication::processEvents();
    // Searched from the top of the model, because results stand under parent rows here and rowOf()
    // has to go down to them.
    const QModelIndex found = rowOf(tree->model(), {}, generic[0]);
    ASSERT_TRUE(found.isValid()) << name.toStdString();
    // A match under a closed parent would not be seen, so the search has to open it.
    EXPECT_TRUE(tree->isExpanded(found.parent()));
    EXPECT_TRUE(tree->model()->setData(found, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(wizard->model()->isSelected(generic[0]));
    shoot("fixture_library_wizard_search.png");
    wizard->searchPage()->searchField()->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->model()->rowCount(), 0);
    // Typed again because the field was just emptied; otherwise leaving the page would have
    // nothing to clear and the last check would prove nothing.
    QTest::keyClicks(wizard->searchPage()->searchField(), name);
    press("backButton");
    EXPECT_TRUE(wizard->searchPage()->searchField()->text().isEmpty());
}

// The online page over an index of three generic types: Next counts the
// checked ones, Back clears them; a download from a server that refuses
// selects nothing, clears the checks and reports the page complete.
TEST_F(FixtureLibraryWizard, OnlineChecksCountAndARefusedDownloadSelectsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString downloads = folder.filePath("downloads");
    QDir().mkpath(downloads + "/fixtures");
    // The project may hold no stored features; the default ones are used then.
    const auto stored = Archive::ObjectPtr<GuiFeatures>(Archive::getObject(0, GuiFeatures::OBJECT_ID, 0));
    const GuiFeatures features = stored ? *stored : GuiFeatures();
    // Taken from the same features the page is given below, so the rows belong to a class the page
    // shows.
    const int kind = LumekFixtureLibraryProxyModel::classesFor(features).value(0);
    // The one arg() call fills all three %1 marks, since QString replaces each occurrence of the
    // lowest number.
    const QString rows = QStringLiteral("[(0, 900, 0, 'Far Wash', 'a.txt', 1, 1, %1, ''),"
                                       " (0, 901, 0, 'Far Spot', 'b.txt', 1, 1, %1, ''),"
                                       " (0, 902, 0, 'Far Flood', 'c.txt', 1, 1, %1, '')]")
                             .arg(kind);
    // The index is written before the online library is made, so it is on disk when the library
    // looks for it.
    ASSERT_TRUE(LibraryTestSupport::onlineTestBuildIndex(downloads + "/fixtures/fixture_index.sqlite", false,
                                                          rows.toLatin1().constData()));
    // The port is a free one with nothing listening, so requests are refused at once instead of
    // waiting for a timeout.
    OnlineFixtureLibrary online(QStringLiteral("http://127.0.0.1:%1").arg(LibraryTestSupport::onlineTestFreePort()),
                                folder.filePath("system"), folder.filePath("user"), downloads);
    // Waits for the requests for the list files, one per file, to end, so none of them runs into
    // the steps below.
    LibraryTestSupport::onlineTestSettle(online, int(OnlineFixtureLibrary::listFiles().size()));
    FixtureLibrary *library = engine()->fixtureLibrary();
    OnlineFixtureLibraryModel onlineModel(library, &online);
    // Both pages hold a pointer to this one list: the checks fill it and the download empties it.
    // It is declared before the frame, so it outlives the pages the frame owns.
    QList<FixtureModelKey> downloadList;
    Model model(engine());
    HelperWidget frame(engine()->gui());
    auto *page = new FixtureModelHelperOnlinePage(&frame, &onlineModel, features, &downloadList);
    auto *download = new FixtureModelHelperOnlineDownloadPage(&frame, &onlineModel, &downloadList, library, &online,
                                                              &model);
    // Called by hand because no wizard is running the page. The text listener is connected after
    // it, so nextText holds only what later changes send.
    page->retranslateUi();
    QString nextText;
    QObject::connect(page, &HelperPage::nextButtonTextChanged, [&](const QString &text) { nextText = text; });

    std::vector<QModelIndex> fixtures;
    // The model has two levels, manufacturers above fixtures, so the fixtures are gathered from
    // under each top row.
    for (int m = 0; m < onlineModel.rowCount(); ++m)
        for (int r = 0; r < onlineModel.rowCount(onlineModel.index(m, 0)); ++r)
            fixtures.push_back(onlineModel.index(r, 0, onlineModel.index(m, 0)));
    ASSERT_EQ(fixtures.size(), 3u) << "the index's rows";
    EXPECT_FALSE(page->isComplete());
    for (const QModelIndex &row : fixtures)
        onlineModel.setData(row, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(downloadList.size(), 3);
    EXPECT_EQ(nextText, QStringLiteral("Download 3 fixtures"));
    EXPECT_TRUE(page->isComplete());
    onlineModel.setData(fixtures[1], Qt::Unchecked, Qt::CheckStateRole);
    // Unchecking one of the three takes it out of the shared list as well.
    EXPECT_EQ(downloadList.size(), 2);
    // Leaving by Back empties the list and the check marks together: from two fixtures chosen to
    // none, with the number gone from the button's text.
    ASSERT_TRUE(page->canLeave(HelperLeave::Back));
    EXPECT_TRUE(downloadList.isEmpty());
    EXPECT_EQ(nextText, QStringLiteral("Download fixtures"));
    EXPECT_EQ(fixtures[0].data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Next keeps the checks; the download finds no server.
    onlineModel.setData(fixtures[0], Qt::Checked, Qt::CheckStateRole);
    // The direction decides: Next leaves the one checked fixture in the list for the download page
    // to read.
    ASSERT_TRUE(page->canLeave(HelperLeave::Next));
    EXPECT_EQ(downloadList.size(), 1);
    ProgressHandler progress(nullptr, nullptr, nullptr);
    // Called directly with a progress handler that has nothing attached, so no dialog opens.
    download->downloadAll(progress);
    // A type is selected only once its definition has arrived, so a failed download cannot put an
    // unknown type into the project.
    EXPECT_TRUE(model.entries().empty()) << "nothing downloaded, nothing selected";
    EXPECT_TRUE(downloadList.isEmpty());
    EXPECT_EQ(fixtures[0].data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

// The painter panel's library button opens the wizard through its launch
// action; Cancel closes and destroys it.
TEST_F(FixtureLibraryWizard, OpensFromThePaintersLibraryAction)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    // The wizard runs an event loop of its own inside trigger(), so code after that call cannot
    // press Cancel while it is open. The timer fires inside that loop and does it instead.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *opened = engine()->gui()->findChild<FixtureModelHelper *>();
        // Ticks before the wizard is on the screen are passed over, and seen keeps a later tick
        // from pressing Cancel twice.
        if (!opened || !opened->isVisible() || seen)
            return;
        seen = true;
        poll.stop();
        EXPECT_EQ(opened->currentPage(), opened->startPage());
        opened->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    poll.start();
    QAction *configure = engine()->helperLaunchActions()->action(1);
    ASSERT_NE(configure, nullptr);
    // The action is fetched by number, so its text confirms that it is the library one.
    EXPECT_EQ(configure->iconText(), QStringLiteral("Configure fixture library..."));
    configure->trigger();
    // Covers a launch that opens the wizard after trigger() has returned: events run until it was
    // seen or 30 seconds are over.
    for (QDeadlineTimer until(30000); !seen && !until.hasExpired();)
        QTest::qWait(10);
    EXPECT_TRUE(seen);
    // Even with 0 ms qWait() handles pending events and deferred deletions, which the next check
    // needs.
    QTest::qWait(0);
    EXPECT_EQ(engine()->gui()->findChild<FixtureModelHelper *>(), nullptr) << "destroyed after its loop";
}

// The download page against a server that answers: the checked type's
// definition is fetched into the downloads folder, taken into the library
// and selected, and the checks are cleared.
TEST_F(FixtureLibraryWizard, AnOnlineTypeFetchedFromTheServerIsSelected)
{
    // The server's files and the client's lie in separate folders, so a definition found under
    // downloads must have come over the connection.
    QTemporaryDir serverRoot, folder;
    ASSERT_TRUE(serverRoot.isValid() && folder.isValid());
    LibraryTestSupport::OnlineLibraryPeer peer(serverRoot.path());
    ASSERT_TRUE(peer.accepting()) << "nginx comes from scripts/install-deps.sh";
    const QString system = folder.filePath("system"), user = folder.filePath("user"),
                  downloads = folder.filePath("downloads");
    QDir().mkpath(system + "/fixtures");
    // Gives number 42 its name before load() reads the list. The key (42, 3, 0) below then belongs
    // to Acme Lighting, and its files go into the folder acme_lighting.
    LibraryTestSupport::OnlineLibraryPeer::put(system + "/fixtures/manufacturers.txt", "Acme Lighting = 42\n");
    LibraryTestSupport::OnlineLibraryPeer::put(system + "/fixtures/functions.txt", LibraryTestSupport::FUNCTIONS);
    // A library of the test's own, so the fetched type does not enter the one the application
    // uses.
    FixtureLibrary library(system, user, downloads);
    library.load(nullptr);
    OnlineFixtureLibrary online(peer.address(), system, user, downloads);
    LibraryTestSupport::onlineTestSettle(online, int(OnlineFixtureLibrary::listFiles().size()));
    OnlineFixtureLibraryModel onlineModel(&library, &online);
    // Filled directly, as a check on the online page and Next would leave it.
    QList<FixtureModelKey> downloadList{FixtureModelKey(42, 3, 0)};
    Model model(engine());
    HelperWidget frame(engine()->gui());
    auto *download = new FixtureModelHelperOnlineDownloadPage(&frame, &onlineModel, &downloadList, &library, &online,
                                                              &model);
    ProgressHandler progress(nullptr, nullptr, nullptr);
    download->downloadAll(progress);
    QFile fetched(downloads + "/fixtures/acme_lighting/spot.txt");
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly)) << "stored in the downloads folder";
    // Compares the whole content, so a cut or altered download fails here.
    EXPECT_EQ(fetched.readAll(), LibraryTestSupport::definition("Spot", 42, 3));
    ASSERT_NE(library.findModelData(FixtureModelKey(42, 3, 0)), nullptr) << "taken into the library";
    EXPECT_TRUE(model.isSelected(FixtureModelKey(42, 3, 0))) << "the fetched type is selected";
    EXPECT_TRUE(downloadList.isEmpty());
    // The server's own log shows that the definition was requested from it, which the file on disk
    // alone does not prove.
    EXPECT_TRUE(peer.log().contains("/fixture_library/v4/fixtures/acme_lighting/spot.txt []"))
        << peer.log().join('\n').toStdString();
}
