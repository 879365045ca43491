// The scene tagging wizard over a real project: the index of scene tags
// against the archive after every command, the check states over a
// selection, and the wizard opened from its launch actions, clicked, hovered,
// finished, cancelled and undone.

#include "scheduled_tags_fixture.h"
#include "wizard_run.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/help_center.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/scene_tagging/display_data_cache.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_helper.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_models.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_widget.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/models/scene_tagging_delegate.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lumek_style/lumek_style.h"

#include <QComboBox>
#include <QListView>
#include <QSignalSpy>

namespace scheduled_days {

namespace {

using SceneTagging::TagInstance;

// Tests scene tagging at three depths over one project: the tag index alone, the display cache
// with its selection, and the whole wizard driven by Qt mouse events. build() makes scenes and
// tags, then empties the undo stack and the selection, so a test counts only its own steps.
// recount(), sceneBits() and usage() read the archive and the UsageTracker directly, a separate
// record for the index and for undo to match. runFromAction() runs a test's steps while the wizard
// is open. Two more fixtures change the project: one has no tags, the other plays a schedule whose
// recalled scenes depend on a tag given in the wizard.
class SceneTaggingWizard : public ScheduledTimelinesAndTags
{
protected:
    // The hall with Stage, Bar and Lobby and its Off scene; the foyer with
    // Door; the tag sets "Opening" (Closed, Open) and "Mood" (Calm, Lively,
    // Late).
    void build() override
    {
        // The order counts: a scene needs the id of its space, setTag() needs both the scene and
        // the tag to exist, and the two clearing steps come last so that they also remove whatever
        // the building left behind.
        addHallAndFoyer();
        // The list test expects Stage, Bar, Lobby, Door, which is also the order of creation. Door
        // is alone in the foyer, so choosing it together with a hall scene gives a selection that
        // spans two spaces.
        stage = addScene(hall, hallDimmer, 100, QPointF(150, 150));
        bar = addScene(hall, hallDimmer, 50, QPointF(250, 150));
        lobby = addScene(hall, hallDimmer, 25, QPointF(350, 150));
        door = addScene(foyer, foyerDimmer, 100, QPointF(1100, 150));
        addOpeningTags();
        addMoodTags();
        // Stage alone starts with Open, so a selection of Stage and other scenes reads partial for
        // that tag before the first click.
        setTag(stage, open);
        // Later tests expect exactly one step on the project stack after Finish and none after a
        // discarded change; a step left from the building would break both counts.
        engine()->undoManager()->projectStack()->clear();
        clearProjectSelection();
    }
    // Empties scenes and spaces together, because the TagScenes launch can start from either: a
    // space left selected by one table row would decide the starting space of the next. The events
    // are processed before returning, so what follows the selection has caught up.
    void clearProjectSelection()
    {
        for (Archive::ArrayId array : {Scene::ARRAY_ID, Space::ARRAY_ID})
            engine()->selectionManager()->clearSelection(array);
        QCoreApplication::processEvents();
    }

    void addMoodTags()
    {
        // The set, its three tags and the tracker's entries are committed together, so the project
        // is not left with a set whose tags are only partly registered.
        Archive::EditTransaction edit(db);
        auto *set = new CustomTagSet;
        set->id = UserObjectId(90, QStringLiteral("Mood"));
        moodSet = addObject(TagSet::ARRAY_ID, set);
        // The tracker is told of the set here and of each tag below. usage() reads its answers
        // back, so an object added to the archive alone would not be enough for these tests.
        UsageTracker::addTagSet(*set, db);
        // Each tuple carries a number, a name and the address of the member that receives the id,
        // so one pass fills calm, lively and late.
        for (auto [number, name, tag] : {std::tuple{91, "Calm", &calm}, std::tuple{92, "Lively", &lively},
                                         std::tuple{93, "Late", &late}}) {
            auto *t = new Tag;
            t->id = UserObjectId(quint32(number), QString::fromLatin1(name));
            *tag = addObject(Tag::ARRAY_ID, t);
            // A tag joins its set by id, so it has to be in the archive first; addObject() is what
            // yields that id.
            Archive::editObject<TagSet>(moodSet, db)->insertTag(qint32(*tag), -1);
            UsageTracker::addTag(*t, moodSet, db);
        }
        edit.commit();
        QCoreApplication::processEvents();
    }

    // Builds the bit set that commands and index queries work with. The length is SceneBits in
    // each case, so two results differ only by their scenes, and an id must be below that length.
    // An empty list gives a set with no bit on, which stands for no scenes at all.
    static bitvector scenes(std::initializer_list<ObjectId> ids)
    {
        bitvector bits(SceneTagging::SceneBits);
        for (ObjectId id : ids)
            bits.set(id);
        return bits;
    }

    // Every scene's tags as the archive holds them.
    std::set<TagInstance> recount() const
    {
        std::set<TagInstance> links;
        // Walks the bits of each scene's own tag field, jumping from one set bit to the next, and
        // turns each into a pair: a scene Stage with Open alone gives just {stage, open}. Neither
        // the index under test nor the UsageTracker is asked, so a mistake in them cannot hide
        // here.
        for (auto it = Archive::objects<Scene>(db); it.next();)
            for (size_t bit = it.current()->tags.find_first(); bit != bitvector::npos;
                 bit = it.current()->tags.find_next(bit))
                links.insert({it.current()->objectId(), ObjectId(bit)});
        return links;
    }
    // Copies the tag bits of all scenes in the archive, untagged and Off scenes included, so
    // comparing two such maps also shows a change to a scene the test never meant to touch.
    std::map<ObjectId, bitvector> sceneBits() const
    {
        std::map<ObjectId, bitvector> bits;
        for (auto it = Archive::objects<Scene>(db); it.next();)
            bits[it.current()->objectId()] = it.current()->tags;
        return bits;
    }
    // The opposite direction to sceneBits(): from a tag to its scenes, as the UsageTracker has it.
    // It is a record of its own, so undo and redo are checked against both.
    std::map<ObjectId, bitvector> usage() const
    {
        std::map<ObjectId, bitvector> bits;
        for (ObjectId tag : {closed, open, calm, lively, late})
            bits[tag] = UsageTracker::scenesWithTag(tag, db);
        return bits;
    }

    // Opens the wizard by a launch action and runs the steps inside its loop.
    void runFromAction(int action, const std::function<void(SceneTaggingHelper *)> &steps)
    {
        // The wizard opens over the window, as the program shows it.
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
        const bool ran = ShellTest::runWizardWhenShown<HelperWidget>(
            engine()->gui(), [&] { engine()->helperLaunchActions()->action(action)->trigger(); },
            [&](HelperWidget *shown) {
                // The runner hands over the base type. Any other wizard would make the cast null,
                // and the ASSERT then leaves this lambda before the steps can use it.
                auto *wizard = dynamic_cast<SceneTaggingHelper *>(shown);
                ASSERT_NE(wizard, nullptr);
                steps(wizard);
            });
        // A failed ASSERT inside the lambda returns from the lambda only, so this line is still
        // reached and reports separately whether a wizard was run.
        EXPECT_TRUE(ran);
    }

    // The index is fetched anew for each use and not kept, since a QModelIndex is only good until
    // its model changes, and a click here changes tags.
    static QModelIndex tagRow(SceneTaggingHelper *wizard, ObjectId tag)
    {
        return wizard->engine()->models()->tagIndex(tag);
    }
    // Clicks where the view lays the tag out, in the coordinates of its viewport. A tag that is
    // not laid out has an invalid rectangle and stops here instead of clicking at a meaningless
    // point. The events are processed so that check states and buttons are up to date when the
    // caller reads them.
    static void pressTag(SceneTaggingHelper *wizard, ObjectId tag)
    {
        TagsView *view = wizard->tagsView();
        const QRect chip = view->visualRect(tagRow(wizard, tag));
        ASSERT_TRUE(chip.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, chip.center());
        QCoreApplication::processEvents();
    }
    // An invalid index, or a row without this role, gives an empty QVariant, which converts to 0,
    // the value of Qt::Unchecked. An Unchecked result therefore does not by itself prove that the
    // row exists.
    static Qt::CheckState checkOf(const QModelIndex &index)
    {
        return Qt::CheckState(index.data(SceneTaggingDelegate::CheckStateRole).toInt());
    }
    // Reads the model attached to the view, so filtering and sorting are included, and returns a
    // vector so that tests can check the order as well as the content.
    static std::vector<ObjectId> listed(SceneTaggingHelper *wizard)
    {
        std::vector<ObjectId> ids;
        QAbstractItemModel *model = wizard->sceneView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids.push_back(model->index(row, 0).data(257).toUInt());
        return ids;
    }
    // A set, because the order in which rows were selected says nothing; tests compare it directly
    // with the scenes they chose.
    static std::set<ObjectId> selectedInList(SceneTaggingHelper *wizard)
    {
        std::set<ObjectId> ids;
        for (const QModelIndex &index : wizard->sceneView()->selectionModel()->selectedIndexes())
            ids.insert(index.data(257).toUInt());
        return ids;
    }

    // The ids stay 0 until build() adds the objects. A derived fixture that builds less leaves the
    // others at 0, as SceneTaggingWithoutTags does with all but stage.
    ObjectId stage = 0, bar = 0, lobby = 0, door = 0;
    ObjectId moodSet = 0, calm = 0, lively = 0, late = 0;
};

} // namespace

// The index follows each change of a scene: what went first, then what came,
// in ascending tag order, and after every command, undo and redo it holds
// exactly what the archive holds.
TEST_F(SceneTaggingWizard, TheIndexFollowsEveryChangeOfTheScenes)
{
    // The index is built on a finished project, so the first comparison checks what it loads, and
    // the later ones check how it follows changes made after that.
    SceneTagging::Data index(engine());
    EXPECT_EQ(index.links(), recount());
    std::vector<std::pair<char, TagInstance>> seen;
    QObject::connect(&index, &SceneTagging::Data::tagAdded, [&](TagInstance t) { seen.push_back({'+', t}); });
    QObject::connect(&index, &SceneTagging::Data::tagRemoved, [&](TagInstance t) { seen.push_back({'-', t}); });

    // Stage loses Open and gains Late and Calm in one edit.
    {
        // One transaction, so the index meets a removal and two additions as a single change and
        // has to put them in order itself. Late is set before Calm on purpose of the check below,
        // which wants ascending ids whatever the order of the calls.
        Archive::EditTransaction edit(db);
        auto scene = Archive::editObject<Scene>(stage, db);
        scene->setTag(qint32(open), false);
        scene->setTag(qint32(late), true);
        scene->setTag(qint32(calm), true);
        edit.commit();
    }
    QCoreApplication::processEvents();
    // The archive hands out the ids, so min and max spell the ascending order without assuming
    // which tag is lower. With calm at 4 and late at 6 the expected sequence is minus Open, plus
    // 4, plus 6.
    const std::vector<std::pair<char, TagInstance>> expected = {
        {'-', {stage, open}}, {'+', {stage, std::min(calm, late)}}, {'+', {stage, std::max(calm, late)}}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(index.links(), recount());

    // By now no scene in any of these groups has the tag paired with it: Stage has just lost Open,
    // and neither Bar nor Door has Calm. Each command therefore gives its tag to the whole group.
    const auto steps = {std::pair{scenes({stage, bar, lobby}), lively}, std::pair{scenes({bar, door}), calm},
                        std::pair{scenes({stage, door}), open}};
    int pushed = 0;
    for (const auto &[set, tag] : steps) {
        ASSERT_TRUE(push(std::make_unique<ToggleSceneTagCommand>(set, qint32(tag))));
        ++pushed;
        EXPECT_EQ(index.links(), recount()) << "after command " << pushed;
    }
    // Undoes only the commands. The edit made directly in the archive was not pushed, so Stage
    // still has Late and Calm at the end of this loop.
    for (int i = 0; i < pushed; ++i) {
        undo();
        EXPECT_EQ(index.links(), recount()) << "after undo " << i;
    }
    for (int i = 0; i < pushed; ++i) {
        redo();
        EXPECT_EQ(index.links(), recount()) << "after redo " << i;
    }
    // The redo loop has put all three commands back. Stage, Bar and Lobby count for Mood through
    // Lively, Door only through Calm, and an unknown set id yields an empty set of scenes.
    EXPECT_EQ(index.scenesWithTag(lively), scenes({stage, bar, lobby}));
    EXPECT_EQ(index.scenesWithTagSet(moodSet), scenes({stage, bar, lobby, door}));
    EXPECT_EQ(index.scenesWithTagSet(999), scenes({}));
    EXPECT_TRUE(index.tagsOfScene(door).test(calm));
}

// A scene whose stored bits name tags the project no longer has, or ids past
// what the tag array holds, reads without a crash and lists no tag row.
TEST_F(SceneTaggingWizard, BitsOfTagsThatAreGoneListNoRow)
{
    {
        Archive::EditTransaction edit(db);
        auto scene = Archive::editObject<Scene>(bar, db);
        // With 400 bits the last valid position is 399, so both bits set next are within the
        // scene's own field, even though no tag answers to them.
        scene->tags.resize(400);
        scene->tags.set(150);
        scene->tags.set(399);
        edit.commit();
    }
    QCoreApplication::processEvents();
    SceneTaggingHelperEngine helper(Scene::ARRAY_ID, engine());
    // The index keeps bit 150 as stored but always at its own length, TagBits, however long the
    // scene's field is. Leaving out tags that do not exist is the work of the models, which give
    // no row for them.
    EXPECT_TRUE(helper.displayCache()->data()->tagsOfScene(bar).test(150));
    EXPECT_EQ(helper.displayCache()->data()->tagsOfScene(bar).size(), SceneTagging::TagBits);
    EXPECT_FALSE(helper.models()->tagIndex(150).isValid());
    EXPECT_FALSE(helper.models()->tagIndex(399).isValid());
    const QModelIndex row = helper.models()->sceneIndex(bar);
    ASSERT_TRUE(row.isValid());
    // The value is not looked at: the role has to go through the scene's bits, including those
    // without a tag, and what counts is that the call returns.
    row.data(SceneTaggingDelegate::SceneTagsRole);
}

// Check states over the selection: nothing selected reads unchecked; a tag
// on some of the selected scenes partial; a tag set counts any of its tags.
TEST_F(SceneTaggingWizard, CheckStatesFollowTheSelectedScenes)
{
    setTag(bar, open);
    setTag(door, calm);
    DisplayDataCache cache(engine());
    QSignalSpy selections(&cache, &DisplayDataCache::sceneSelectionChanged);
    EXPECT_EQ(cache.tagCheckState(open), Qt::Unchecked);
    // Open is on Stage and Bar, Calm on Door. So Open reads checked for {stage, bar}, partial for
    // {stage, bar, lobby} with two out of three, and unchecked for {lobby}; Calm is on one of the
    // two in the last row.
    const struct
    {
        std::vector<ObjectId> selected;
        ObjectId tag;
        Qt::CheckState tagState;
    } rows[] = {
        {{stage}, open, Qt::Checked},
        {{stage, bar}, open, Qt::Checked},
        {{stage, bar, lobby}, open, Qt::PartiallyChecked},
        {{lobby}, open, Qt::Unchecked},
        {{lobby, door}, calm, Qt::PartiallyChecked},
    };
    for (const auto &row : rows) {
        // Clears all four scenes first, because setSceneSelected() only adds or removes one, and
        // the choice of the previous row would otherwise leak into this one.
        for (ObjectId scene : {stage, bar, lobby, door})
            cache.setSceneSelected(scene, false);
        for (ObjectId scene : row.selected)
            cache.setSceneSelected(scene, true);
        EXPECT_EQ(cache.tagCheckState(row.tag), row.tagState) << row.selected.size();
    }
    // Lobby and Door are still selected from the last row, so selecting Door again changes nothing
    // and must stay silent.
    selections.clear();
    cache.setSceneSelected(door, true);
    EXPECT_EQ(selections.count(), 0) << "selecting a selected scene";
    // Of Lobby and Door only Door has a Mood tag, one of two, hence partial. With Lobby out, the
    // one scene left has it and the same query reads checked.
    EXPECT_EQ(cache.checkState(cache.data()->scenesWithTagSet(moodSet)), Qt::PartiallyChecked);
    cache.setSceneSelected(lobby, false);
    EXPECT_EQ(cache.checkState(cache.data()->scenesWithTagSet(moodSet)), Qt::Checked);

    // Three calls give two signals, because hovering the same tag twice is no change. The argument
    // of the second signal is the tag that was left, calm, and not the new invalid value.
    QSignalSpy hovers(&cache, &DisplayDataCache::hoveredTagChanged);
    cache.setHoveredTag(calm);
    cache.setHoveredTag(calm);
    cache.setHoveredTag(Archive::INVALID_OBJECT);
    ASSERT_EQ(hovers.count(), 2);
    EXPECT_EQ(hovers.at(1).at(0).value<Archive::ObjectId>(), calm);
}

// Each of the three launches starts on the space the project selection
// points to, with the selected scenes chosen in the list.
TEST_F(SceneTaggingWizard, EachLaunchStartsOnTheSpaceOfTheSelection)
{
    const struct
    {
        const char *name;
        int action;
        std::vector<ObjectId> scenes, spaces;
        ObjectId expectedSpace;
    } rows[] = {
        {"scenes of one space", HelperLaunchActions::TagSelectedScenes, {bar, stage}, {}, hall},
        {"scenes of two spaces", HelperLaunchActions::TagSelectedScenes, {bar, door}, {}, none},
        {"one space", HelperLaunchActions::TagSelectedSpaces, {}, {foyer}, foyer},
        {"two spaces", HelperLaunchActions::TagSelectedSpaces, {}, {hall, foyer}, none},
        {"either, a scene", HelperLaunchActions::TagScenes, {door}, {}, foyer},
        {"either, a space", HelperLaunchActions::TagScenes, {}, {hall}, hall},
        {"either, nothing", HelperLaunchActions::TagScenes, {}, {}, none},
    };
    LumekSelectionManager *selection = engine()->selectionManager();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        clearProjectSelection();
        // The ids of the spaces index this set, so they have to stay below 30.
        bitvector spaceBits(30);
        for (ObjectId space : row.spaces)
            spaceBits.set(space);
        if (!row.spaces.empty())
            selection->selectSpaces(spaceBits, SelectionManager::Replace);
        if (!row.scenes.empty()) {
            bitvector sceneBits(SceneTagging::SceneBits);
            for (ObjectId scene : row.scenes)
                sceneBits.set(scene);
            selection->selectScenes(sceneBits, SelectionManager::Replace);
        }
        QCoreApplication::processEvents();
        // The steps run inside the wizard's loop for each table row; row is captured by reference,
        // which holds because runFromAction() returns before the loop moves on.
        runFromAction(row.action, [&](SceneTaggingHelper *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Tag Scenes"));
            SceneTaggingModels *models = wizard->engine()->models();
            EXPECT_EQ(models->spaceId(), row.expectedSpace);
            auto *combo = wizard->page()->taggingWidget()->spaceCombo();
            EXPECT_EQ(combo->currentData(257).toUInt(), row.expectedSpace);
            const std::set<ObjectId> chosen(row.scenes.begin(), row.scenes.end());
            EXPECT_EQ(selectedInList(wizard), chosen);
            // Passes both when the button is absent and when it is there but disabled; the &&
            // keeps isEnabled() from being called on a null pointer.
            EXPECT_FALSE(ShellTest::frameButton(wizard, "finishButton") &&
                         ShellTest::frameButton(wizard, "finishButton")->isEnabled())
                << "Finish before a change";
        });
    }
}

// The list never holds an Off scene, sorts by space order, then number, and
// the combo's "All" row lists every space.
TEST_F(SceneTaggingWizard, TheListLeavesOutTheOffScenesAndKeepsTheSpaceOrder)
{
    // Built directly, without a launch action. The project selection is empty after build(), so
    // the list starts with the scenes of all spaces.
    SceneTaggingHelper wizard(engine(), Space::ARRAY_ID);
    const std::vector<ObjectId> all = listed(&wizard);
    EXPECT_EQ(std::count(all.begin(), all.end(), hallOff), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), foyerOff), 0);
    EXPECT_EQ(all, (std::vector<ObjectId>{stage, bar, lobby, door}));
    // The space is changed through the models and not through the combo, so the check that follows
    // shows the combo taking over a choice it did not make.
    wizard.engine()->models()->setSpace(foyer);
    EXPECT_EQ(listed(&wizard), std::vector<ObjectId>{door});
    auto *combo = wizard.page()->taggingWidget()->spaceCombo();
    EXPECT_EQ(combo->currentData(257).toUInt(), foyer);
    EXPECT_EQ(combo->count(), engine()->spaceModel()->rowCount() + 1) << "the spaces and All";
}

// Three selected scenes, one with Open: a click gives it to the other two,
// the next takes it from all three; undo inside the wizard disables Finish
// again; Finish leaves one project step whose undo and redo are exact.
TEST_F(SceneTaggingWizard, ATagClickGivesAPartialTagToAllThenTakesItFromAll)
{
    engine()->gui()->resize(1280, 800);
    engine()->gui()->show();
    engine()->selectionManager()->selectScenes(scenes({stage, bar, lobby}), SelectionManager::Replace);
    QCoreApplication::processEvents();
    // Taken before the wizard opens. Both the undo inside the page and the one in the project have
    // to lead back to exactly these bits.
    const auto bitsBefore = sceneBits();
    const auto usageBefore = usage();
    std::map<ObjectId, bitvector> bitsAfter, usageAfter;
    runFromAction(HelperLaunchActions::TagSelectedScenes, [&](SceneTaggingHelper *wizard) {
        QPushButton *finish = ShellTest::frameButton(wizard, "finishButton");
        ASSERT_NE(finish, nullptr);
        EXPECT_EQ(finish->text(), QStringLiteral("Commit"));
        EXPECT_FALSE(finish->isEnabled());
        // One of the three chosen scenes has Open, so the tag is partial, and so is its parent
        // row, the tag set, which counts a scene with any of its tags.
        EXPECT_EQ(checkOf(tagRow(wizard, open)), Qt::PartiallyChecked);
        EXPECT_EQ(checkOf(tagRow(wizard, open).parent()), Qt::PartiallyChecked);

        pressTag(wizard, open);
        EXPECT_EQ(wizard->engine()->displayCache()->data()->scenesWithTag(open), scenes({stage, bar, lobby}));
        EXPECT_EQ(checkOf(tagRow(wizard, open)), Qt::Checked);
        EXPECT_TRUE(finish->isEnabled());

        // The second click also takes Open from Stage, which had it from the start. Undo therefore
        // cannot simply strip the tag from all three; it has to give it back to Stage alone.
        pressTag(wizard, open);
        EXPECT_EQ(wizard->engine()->displayCache()->data()->scenesWithTag(open), scenes({}));
        EXPECT_EQ(checkOf(tagRow(wizard, open)), Qt::Unchecked);

        // Both undone inside the page's scope: nothing left to keep.
        QUndoStack *stack = wizard->page()->undoManager()->stack();
        stack->undo();
        stack->undo();
        QCoreApplication::processEvents();
        EXPECT_FALSE(finish->isEnabled());
        EXPECT_EQ(sceneBits(), bitsBefore);

        pressTag(wizard, lively);
        pressTag(wizard, open);
        // Recorded before Finish, while the wizard is still open, so that redo is compared with
        // what the user saw and not with the result of closing.
        bitsAfter = sceneBits();
        usageAfter = usage();
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
    });
    for (ObjectId scene : {stage, bar, lobby}) {
        EXPECT_TRUE(Archive::getObject<Scene>(scene, db)->hasTag(qint32(lively)));
        EXPECT_TRUE(Archive::getObject<Scene>(scene, db)->hasTag(qint32(open)));
    }
    EXPECT_FALSE(Archive::getObject<Scene>(door, db)->hasTag(qint32(lively)));
    QUndoStack *project = engine()->undoManager()->projectStack();
    // Two clicks were kept, Lively and Open, yet the project gains one step, so the single undo()
    // below has to reverse both.
    EXPECT_EQ(project->count(), 1);
    undo();
    EXPECT_EQ(sceneBits(), bitsBefore);
    EXPECT_EQ(usage(), usageBefore);
    redo();
    EXPECT_EQ(sceneBits(), bitsAfter);
    EXPECT_EQ(usage(), usageAfter);
    engine()->gui()->hide();
}

// Cancel after a change asks; declining keeps the wizard and the change,
// discarding rolls it back. Cancel without a change asks nothing.
TEST_F(SceneTaggingWizard, CancelAfterAChangeAsksFirst)
{
    engine()->gui()->resize(1280, 800);
    engine()->gui()->show();
    engine()->selectionManager()->selectScenes(scenes({door}), SelectionManager::Replace);
    QCoreApplication::processEvents();
    const auto bitsBefore = sceneBits();
    runFromAction(HelperLaunchActions::TagScenes, [&](SceneTaggingHelper *wizard) {
        ShellTest::OverlayAnswer none;
        pressTag(wizard, calm);
        // The click writes to the archive at once, before Finish. Cancel therefore has something
        // to roll back, and the check after the wizard has closed is not trivially true.
        EXPECT_TRUE(Archive::getObject<Scene>(door, db)->hasTag(qint32(calm)));

        ShellTest::OverlayAnswer keep;
        // Armed before the press, since the question appears as a result of it and the answer has
        // to be waiting; the test then polls until it has been given.
        keep.arm(wizard, QStringLiteral("Cancel"));
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
        QTRY_VERIFY_WITH_TIMEOUT(keep.answered, 30000);
        EXPECT_EQ(keep.title, QStringLiteral("Discard all changes made?"));
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_TRUE(Archive::getObject<Scene>(door, db)->hasTag(qint32(calm)));

        ShellTest::OverlayAnswer discard;
        discard.arm(wizard, QStringLiteral("Discard"));
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
        QTRY_VERIFY_WITH_TIMEOUT(discard.answered, 30000);
    });
    EXPECT_EQ(sceneBits(), bitsBefore);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), 0);

    // Same launch, but with no change made. No answer is armed, so a question would leave the
    // wizard open and the wait for it to disappear would fail.
    runFromAction(HelperLaunchActions::TagScenes, [&](SceneTaggingHelper *wizard) {
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "cancelButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!wizard->isVisible(), 30000);
    });
    engine()->gui()->hide();
}

// Hovering a tag marks exactly the listed scenes that carry it, in the
// Positive colour of the style; leaving it clears the marks. The page as it
// then looks is kept: three scenes chosen, one tag partial, one checked, one
// hovered.
TEST_F(SceneTaggingWizard, HoveringATagMarksTheScenesThatCarryIt)
{
    // With Open on Stage from build(), Calm is on all three scenes, Open on one of three and Late
    // on Bar alone, so the hover has exactly one scene to mark.
    setTag(bar, calm);
    setTag(stage, calm);
    setTag(lobby, calm);
    setTag(bar, late);
    engine()->gui()->resize(1280, 800);
    engine()->gui()->show();
    engine()->selectionManager()->selectScenes(scenes({stage, bar, lobby}), SelectionManager::Replace);
    QCoreApplication::processEvents();
    runFromAction(HelperLaunchActions::TagSelectedScenes, [&](SceneTaggingHelper *wizard) {
        EXPECT_EQ(checkOf(tagRow(wizard, calm)), Qt::Checked);
        EXPECT_EQ(checkOf(tagRow(wizard, open)), Qt::PartiallyChecked);
        TagsView *view = wizard->tagsView();
        const QRect chip = view->visualRect(tagRow(wizard, late));
        QTest::mouseMove(view->viewport(), chip.center());
        // A move event is also sent straight to the viewport, so the hover does not hang on how
        // the platform reports a simulated pointer.
        QMouseEvent move(QEvent::MouseMove, chip.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        QTRY_COMPARE_WITH_TIMEOUT(wizard->engine()->displayCache()->hoveredTag(), late, 30000);
        std::set<ObjectId> marked;
        QAbstractItemModel *list = wizard->sceneView()->model();
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->index(row, 0).data(SceneTaggingDelegate::HoverRelationRole).toBool())
                marked.insert(list->index(row, 0).data(257).toUInt());
        EXPECT_EQ(marked, std::set<ObjectId>{bar});
        EXPECT_TRUE(tagRow(wizard, late).data(SceneTaggingDelegate::HoverRelationRole).toBool());
        EXPECT_EQ(wizard->engine()->models()->sceneIndex(bar).data(SceneTaggingDelegate::SceneTagsRole).toString(),
                  QStringLiteral("Calm, Late"));

        // The marked scene's card is outlined in the Positive colour.
        QCoreApplication::processEvents();
        const QImage page = wizard->grab().toImage();
        EXPECT_TRUE(page.save(ShellTest::shotPath("scene_tagging_page_hovered.png")));
        const QRect card = wizard->sceneView()->visualRect(wizard->engine()->models()->sceneIndex(bar));
        const QPoint topLeft = wizard->sceneView()->viewport()->mapTo(wizard, card.topLeft());
        const QColor positive = LumekStyle::installedPalette().colour(LumekStyle::Positive);
        int outline = 0;
        for (int x = topLeft.x(); x < topLeft.x() + card.width(); ++x)
            for (int y = topLeft.y(); y < topLeft.y() + card.height(); ++y) {
                // The grabbed image can have more pixels than the widget has units, so positions
                // are scaled: in an image of 2560 pixels for a width of 1280, x = 100 is read at
                // 200.
                const QColor c = page.pixelColor(x * page.width() / wizard->width(), y * page.height() / wizard->height());
                // The three channel differences are added up, so 13 on each channel, 39 in all,
                // still counts as Positive while 14 on each, 42, does not.
                if (std::abs(c.red() - positive.red()) + std::abs(c.green() - positive.green()) +
                        std::abs(c.blue() - positive.blue()) < 40)
                    ++outline;
            }
        EXPECT_GT(outline, 20) << "Positive outline on the hovered tag's scene";

        QTest::mouseMove(wizard->sceneView()->viewport(), QPoint(2, 2));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view, &leave);
        QTRY_COMPARE_WITH_TIMEOUT(wizard->engine()->displayCache()->hoveredTag(), Archive::INVALID_OBJECT, 30000);
    });
    engine()->gui()->hide();
}

// Does not call the inherited build(), so there are no tag sets and no tags, and stage is the only
// scene id that is set.
class SceneTaggingWithoutTags : public SceneTaggingWizard
{
protected:
    void build() override
    {
        addHallAndFoyer();
        stage = addScene(hall, hallDimmer, 100, QPointF(150, 150));
    }
};

// A project without tags says so and shows no tag view.
TEST_F(SceneTaggingWithoutTags, ThePageSaysSoAndShowsNoTagView)
{
    SceneTaggingHelper wizard(engine(), Scene::ARRAY_ID);
    // The getter returns null here, so pressTag(), which uses the view directly, is not for this
    // fixture. The search for a child shows that no hidden view was made either.
    EXPECT_EQ(wizard.tagsView(), nullptr);
    EXPECT_EQ(wizard.findChild<TagsView *>(), nullptr);
    EXPECT_EQ(wizard.page()->taggingWidget()->promptLabel()->text(),
              QStringLiteral("No tags have been added to the project"));
    EXPECT_EQ(listed(&wizard), std::vector<ObjectId>{stage});
}

// With no scene chosen a click changes nothing (the toggle refuses an empty
// set, so nothing is pushed); F1 opens the page's help topic.
TEST_F(SceneTaggingWizard, AClickWithNoSceneChosenChangesNothingAndF1OpensItsTopic)
{
    SceneTaggingHelper wizard(engine(), Scene::ARRAY_ID);
    EXPECT_EQ(wizard.page()->taggingWidget()->promptLabel()->text(),
              QStringLiteral("Select tags when scenes should be active"));
    const auto before = sceneBits();
    EXPECT_TRUE(wizard.page()->taggingWidget()->scenesToToggle(open).none());
    // The engine is called with the empty set directly, which checks the refusal itself and not
    // just that a click finds no scene.
    wizard.engine()->toggleSceneTag(wizard.page()->taggingWidget()->scenesToToggle(open), open);
    QCoreApplication::processEvents();
    EXPECT_EQ(sceneBits(), before);
    std::vector<QUrl> pages;
    // The runner is set for the whole HelpCenter and refers to the local vector, so it is taken
    // out again right after the call, before pages goes out of scope.
    HelpCenter::setWindowRunner([&](const QUrl &page, const QUrl &) { pages.push_back(page); });
    EXPECT_TRUE(wizard.showHelp());
    HelpCenter::setWindowRunner(nullptr);
    EXPECT_EQ(pages, std::vector<QUrl>{HelpCenter::topicUrl(QStringLiteral("scene_tagging"))});
}

// What the wizard gives is what a tag switch recalls: the foyer has no scene
// for "Closed" until Welcome gets it on the page, after which closing time
// plays Welcome there; undone, closing plays the foyer's Off scene again.
class SceneTaggingAndTagSwitches : public ScheduledTags
{
protected:
    void build() override
    {
        // The inherited project comes first because Welcome needs its foyer. Clearing the stack
        // after that leaves the tagging step as the one the later undo() takes back.
        ScheduledTags::build();
        welcome = addScene(foyer, foyerDimmer, 40, QPointF(250, 400));
        engine()->undoManager()->projectStack()->clear();
    }
    ObjectId welcome = 0;
};

TEST_F(SceneTaggingAndTagSwitches, ATagGivenOnThePageChangesWhatClosingRecalls)
{
    engine()->gui()->resize(1280, 800);
    engine()->gui()->show();
    // A day of the opening without the hall's one-off events.
    const QDate day(2026, 3, 24);
    // Sets the clock, starts playing unless it already plays, and raises the rate to 60. At most
    // five presses are made, so a rate that stops rising fails the ASSERT instead of looping for
    // ever.
    const auto playAt = [&](const QTime &time) {
        setClock(day, time);
        if (simulation().stateMachine().state() != SimulatorState::Playing)
            play();
        for (int i = 0; i < 5 && clock()->rate() < 60u; ++i)
            clockWidget()->increaseAction()->trigger();
        ASSERT_EQ(clock()->rate(), 60u);
    };
    playAt(QTime(18, 0));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closed: the foyer has no scene for it");

    bitvector chosen(SceneTagging::SceneBits);
    chosen.set(welcome);
    engine()->selectionManager()->selectScenes(chosen, SelectionManager::Replace);
    QCoreApplication::processEvents();
    const bool ran = ShellTest::runWizardWhenShown<HelperWidget>(
        engine()->gui(),
        [&] { engine()->helperLaunchActions()->action(HelperLaunchActions::TagSelectedScenes)->trigger(); },
        [&](HelperWidget *shown) {
            auto *wizard = dynamic_cast<SceneTaggingHelper *>(shown);
            ASSERT_NE(wizard, nullptr);
            TagsView *view = wizard->tagsView();
            const QRect chip = view->visualRect(wizard->engine()->models()->tagIndex(closed));
            ASSERT_TRUE(chip.isValid());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, chip.center());
            QCoreApplication::processEvents();
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        });
    ASSERT_TRUE(ran);
    ASSERT_TRUE(Archive::getObject<Scene>(welcome, db)->hasTag(qint32(closed)));

    // Goes back to a moment when the venue is open, so that closing is then crossed by the running
    // clock and Welcome is recalled by a real change of tag.
    playAt(QTime(16, 58));
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "open before five");
    EXPECT_EQ(activeTag(), open);
    // Starting two minutes before five at rate 60, this has to carry the clock past 17:00.
    pass(3000);
    expectPlaying({hallClosed, 25, welcome, 40}, "closing recalls the newly tagged scene");
    EXPECT_EQ(activeTag(), closed);

    undo();
    ASSERT_FALSE(Archive::getObject<Scene>(welcome, db)->hasTag(qint32(closed)));
    // Passes through an open hour first, so that the state at 18:00 is recalled anew and not
    // simply left over from the earlier closing.
    playAt(QTime(10, 0));
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "open again");
    playAt(QTime(18, 0));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closing without the tag recalls the foyer's Off scene");
    EXPECT_EQ(activeTag(), closed);
    engine()->gui()->hide();
}

} // namespace scheduled_days
