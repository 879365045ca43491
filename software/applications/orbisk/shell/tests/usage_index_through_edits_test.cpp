// The project's reverse index as the window relies on it, read through its
// questions (numbers taken, types in use, what lies in each space, the
// patch count) while fixtures, scenes and spaces are made, copied, combined,
// reassigned, renumbered and deleted during playback: undoing every step
// brings back the index the project started with, redoing them the index
// they made, and the same project saved and opened again, its index built
// afresh from the file, answers as the kept one did. Tab on the plan steps
// through the numbers as they are at that moment.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/station_commands.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/fixture_property_widget.h"

#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_patch_tally.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_gui/widgets/user_number_spin_box.h"

#include "lx_objects/station.h"
#include "lx_objects/station_records.h"

#include <sstream>

namespace editing_while_simulated {

namespace {

// Turns what the index answers into a list of text lines, so that two states of a project can be
// compared as plain vectors. The first test takes such a list before and after a run of edits and
// compares it again after undoing, redoing and reopening; the second drives the plan with key
// presses and reads the selection after each. The helpers read whichever database db names when
// they are called, so db has to follow the project when it is reopened.
class UsageIndexThroughEdits : public EditingWhileSimulated
{
protected:
    // One line per question asked of the index, so that a difference names
    // itself. Allocation cursors are left out: a freshly built index starts
    // them anew.
    std::vector<std::string> indexAnswers() const
    {
        std::vector<std::string> lines;
        // Writes the label even when the answer is empty, so a question always yields exactly one
        // line and lists taken at different moments can be compared by position.
        const auto line = [&](const std::string &what, const auto &write) {
            std::ostringstream out;
            out << what << ":";
            write(out);
            lines.push_back(out.str());
        };
        for (const quint32 kind : {2u, 5u, 6u, 14u, 45u, 48u, 50u}) {
            // Lists the numbers that are not free. With fixtures numbered 1 to 5 and kind 2, the
            // line ends in "1 2 3 4 5". Numbers from 201 to 65534 are not asked about, so an edit
            // that should show here has to use a number up to 200, or 65535.
            line("numbers taken of kind " + std::to_string(kind), [&](std::ostream &out) {
                for (quint32 n = 1; n <= 200; ++n)
                    if (!UsageTracker::isUserNumberFree(kind, n, Archive::INVALID_OBJECT, db))
                        out << ' ' << n;
                if (!UsageTracker::isUserNumberFree(kind, 65535, Archive::INVALID_OBJECT, db))
                    out << " 65535";
            });
        }
        for (const quint32 kind : {2u, 48u, 50u}) {
            line("walk by number of kind " + std::to_string(kind), [&](std::ostream &out) {
                // The walk starts from no object and writes object ids, so it shows the order of
                // the numbers and not just which are taken.
                const ObjectId first = UsageTracker::nextByUserNumber(kind, Archive::INVALID_OBJECT, db);
                ObjectId at = first;
                // Two hundred steps bound the walk, so an order that loops without coming back to
                // its first object ends in a differing line instead of a hanging test.
                for (int guard = 0; at != Archive::INVALID_OBJECT && guard < 200; ++guard) {
                    out << ' ' << at;
                    at = UsageTracker::nextByUserNumber(kind, at, db);
                    // The order is a ring: arriving at the first object again means that one lap
                    // is done, and stopping here keeps it from being written twice.
                    if (at == first)
                        break;
                }
            });
        }
        // The objects come from the archive and only the answers from the index, here and in the
        // space and fixture loops below. An object created or deleted therefore changes the number
        // of lines as well.
        for (auto it = Archive::objects<FixtureModel>(db); it.next();) {
            const FixtureModel &model = *it.current();
            line("type " + std::to_string(model.objectId()), [&](std::ostream &out) {
                out << " referenced " << UsageTracker::isReferenced(34, model.objectId(), db) << " by key "
                    << UsageTracker::fixtureModelForKey(model.spec.key.word(), db) << " group "
                    << qint32(UsageTracker::groupForKey(model.spec.key.word(), db));
            });
        }
        // Writes the positions of the set bits in ascending order, so the text depends on which
        // ids are in the set and not on the order in which they were put there.
        const auto ids = [](std::ostream &out, const bitvector &bits) {
            for (auto id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
                out << ' ' << id;
        };
        for (auto it = Archive::objects<Space>(db); it.next();) {
            const ObjectId space = it.current()->objectId();
            line("space " + std::to_string(space), [&](std::ostream &out) {
                out << " children";
                ids(out, UsageTracker::childSpaces(space, 0, db));
                out << " fixtures";
                ids(out, UsageTracker::fixturesInSpace(space, 0, db));
                out << " instances";
                ids(out, UsageTracker::fixtureInstancesInSpace(space, db));
                out << " scenes";
                ids(out, UsageTracker::scenesInSpace(space, db));
                out << " stations";
                ids(out, UsageTracker::stationsInSpace(space, db));
            });
        }
        for (auto it = Archive::objects<Fixture>(db); it.next();) {
            const ObjectId fixture = it.current()->objectId();
            line("fixture " + std::to_string(fixture), [&](std::ostream &out) {
                out << " number " << it.current()->userObjectId().number() << " space "
                    << qint32(UsageTracker::spaceOfFixture(fixture, db)) << " instances "
                    << UsageTracker::instanceCountOfFixture(fixture, db);
            });
        }
        line("patch count", [&](std::ostream &out) { out << ' ' << UsageTracker::controllerPatchTotal(0, db); });
        return lines;
    }

    static std::string differences(const std::vector<std::string> &expected, const std::vector<std::string> &seen)
    {
        std::string text;
        // Compares by position up to the longer list. One missing line shifts those after it:
        // expected a, b, c against seen a, c reports b against c, then c against "(none)". The
        // first difference is the one to read.
        for (size_t i = 0; i < std::max(expected.size(), seen.size()); ++i) {
            const std::string a = i < expected.size() ? expected[i] : "(none)";
            const std::string b = i < seen.size() ? seen[i] : "(none)";
            if (a != b)
                text += "\n  expected " + a + "\n  seen     " + b;
        }
        return text;
    }

    FixturePropertyWidget *fixturePage() const
    {
        return qobject_cast<FixturePropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::FixtureProperties));
    }
    // The number typed into the selected fixture's page and confirmed.
    void typeNumber(quint32 number)
    {
        // A missing page gives a null box. The assertion then leaves only this helper and the
        // calling test runs on, which is why callers check numberOf afterwards.
        UserNumberSpinBox *box = fixturePage() ? fixturePage()->numberBox() : nullptr;
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::MouseFocusReason);
        // Selects the old number so that the typed digits replace it instead of being added to it.
        box->selectAll();
        QTest::keyClicks(box, QString::number(number));
        QTest::keyClick(box, Qt::Key_Return);
        gui()->propertiesWidget()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    // Reads the number from the fixture object itself, so this check does not lean on the index
    // under test. The fixture must exist.
    quint32 numberOf(const Placed &p) const { return Archive::getObject<Fixture>(p.fixture, db)->userObjectId().number(); }
    // The size grows to fit the id: one(64, 3) has 64 bits, one(64, 70) has 71.
    static bitvector one(quint32 bits, quint32 id) { return bitvector(std::max(bits, id + 1), id); }
    int steps() const { return engine()->undoManager()->projectStack()->index(); }
};

// The edits are asserted, since later steps use the ids that earlier ones made. The three
// comparisons at the end are only expected, so a failure in one still lets the others report.
TEST_F(UsageIndexThroughEdits, UndoRedoAndReopeningAgreeWithTheKeptIndex)
{
    // A type the project holds but no fixture uses yet.
    const FixtureModelKey spotKey = addModel(62, QStringLiteral("Spot"), false);
    showTheWindow();
    play({hallScene, foyerScene});
    // Taken after the extra type is added and playback has begun, so that this setup belongs to
    // the state that undoing must bring back.
    const std::vector<std::string> atStart = indexAnswers();
    const int start = steps();

    const auto lower = addFixtures(dimmerKey, hall, {{100, 300}, {200, 300}, {300, 300}});
    ASSERT_EQ(lower.size(), 3u);
    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(one(ObjectLookups::FixtureBits, lower[1].fixture), engine())));
    // The deletion is taken back and made again, so it stays in force and counts as one step. The
    // second of the three fixtures is not used after this.
    undo();
    redo();
    auto copying = std::make_unique<CopyFixtureInstanceCommand>(one(ObjectLookups::InstanceBits, lower[0].instance),
                                                                quint32(hall), QPointF(0, 100), engine());
    // The pointer is taken before ownership moves into push, because the ids of the new instances
    // can only be read from the command once it has run.
    CopyFixtureInstanceCommand *copy = copying.get();
    ASSERT_TRUE(push(std::move(copying)));
    ASSERT_EQ(copy->instances().count(), 1u);
    const quint32 copiedInstance = quint32(copy->instances().find_first());
    ASSERT_TRUE(push(std::make_unique<CombineFixtureInstancesCommand>(one(ObjectLookups::InstanceBits, lower[2].instance),
                                                                      lower[0].fixture, engine())));
    // Gives the type that no fixture used a user, so its line in the answers is put to the test
    // too.
    ASSERT_TRUE(push(std::make_unique<ReassignFixtureInstanceCommand>(copiedInstance, spotKey, engine())));
    ASSERT_TRUE(push(std::make_unique<ChangeFixtureTypeCommand>(colourF.fixture, dimmerKey, engine())));
    selectFixtures({dimmerB});
    // The one number above 200 that indexAnswers asks about.
    typeNumber(65535);
    ASSERT_EQ(numberOf(dimmerB), 65535u);
    const ObjectId wing = drawWing();
    ASSERT_NE(wing, Archive::INVALID_OBJECT);
    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(one(ObjectLookups::SpaceBits, foyer), engine())));
    // The foyer has to come back, since a station is copied into it further down. The next push
    // drops the undone deletion from the stack, so it does not count among the steps made.
    undo();
    ASSERT_TRUE(push(std::make_unique<CopySceneCommand>(quint32(hallScene), SpaceLocation{quint32(hall), QPointF(250, 600)},
                                                        engine())));
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(one(4096, dynamicScene), engine())));
    ASSERT_TRUE(push(std::make_unique<SetSceneNumberCommand>(foyerScene, 90, QStringLiteral("Set Scene Number"))));
    // Hands back the new station's id, which the commands below need. The three stations made with
    // it meet different fates: the first is renumbered, the second deleted, the third moved to the
    // wing.
    const auto station = [&](std::unique_ptr<AbstractCreateStationCommand> command) {
        AbstractCreateStationCommand *made = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(made->stationId());
    };
    const ObjectId panel = station(std::make_unique<CreateStationCommand>(
        builtInStationModels().front().modelId, SpaceLocation{quint32(hall), QPointF(500, 500)}, engine()));
    const ObjectId spare = station(std::make_unique<CreateStationCommand>(
        builtInStationModels().front().modelId, SpaceLocation{quint32(hall), QPointF(600, 500)}, engine()));
    const ObjectId copied = station(
        std::make_unique<CopyStationCommand>(panel, SpaceLocation{quint32(foyer), QPointF(500, 500)}, engine()));
    ASSERT_NE(copied, Archive::INVALID_OBJECT);
    ASSERT_TRUE(push(std::make_unique<DeleteStationCommand>(one(64, spare), engine())));
    ASSERT_TRUE(push(std::make_unique<SetStationNumberCommand>(panel, 70, QStringLiteral("Set Station Number"))));
    ASSERT_TRUE(push(std::make_unique<SetStationSpaceLocationCommand>(one(64, copied), wing, engine())));
    PatchRecordContainer foyerPatch;
    foyerPatch.patchFixture(dimmerF.fixture, 0, quint32(universe), startOf[dimmerF.fixture]);
    ASSERT_TRUE(push(std::make_unique<UnpatchFixturesCommand>(foyerPatch, engine())));
    // Confirms that playback lasted through all the edits, as the test is about editing while it
    // runs.
    ASSERT_TRUE(simulating());

    const std::vector<std::string> edited = indexAnswers();
    // Without a visible change, the comparison after undoing would pass even if undo did nothing.
    ASSERT_NE(edited, atStart);
    // Counted from the stack and not by hand, as typing a number and drawing the wing push their
    // steps through the window.
    const int made = steps() - start;
    for (int i = 0; i < made; ++i)
        undo();
    EXPECT_EQ(indexAnswers(), atStart) << "every step undone:" << differences(atStart, indexAnswers());
    // Nothing may be pushed between the two loops, because a push would discard the steps waiting
    // to be redone.
    for (int i = 0; i < made; ++i)
        redo();
    EXPECT_EQ(indexAnswers(), edited) << "every step redone:" << differences(edited, indexAnswers());

    stop();
    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("index_kept.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    // The helpers would otherwise go on asking about the database that was current before the
    // project was closed.
    db = Archive::currentDatabaseId();
    // The lines hold object ids, so this also requires that ids survive saving and opening.
    EXPECT_EQ(indexAnswers(), edited) << "built afresh from the file:" << differences(edited, indexAnswers());
}

// Tab and Shift+Tab on the plan select the next and previous fixture or
// scene by number, round the ends, as the numbers stand after a renumber, a
// delete and its undo.
TEST_F(UsageIndexThroughEdits, TabOnThePlanStepsByTheNumbersAsTheyStand)
{
    showTheWindow();
    play({hallScene});
    const auto tab = [&](bool back) {
        // Focus is set before each key because typeNumber leaves it on the properties widget, and
        // the key has to reach the plan.
        LumekPlanView *view = gui()->planView();
        view->setFocus(Qt::MouseFocusReason);
        // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set.
        QTest::keyClick(view, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
    };
    // No selection and a selection of several both give the invalid id, which matches none of the
    // expected objects.
    const auto selected = [&](Archive::ArrayId kind) {
        const bitvector &bits = engine()->selectionManager()->selection(kind);
        return bits.count() == 1 ? ObjectId(bits.find_first()) : Archive::INVALID_OBJECT;
    };
    // Records the selection after each key, so the starting object appears only if the walk comes
    // round to it. Five keys from dimmer A over five fixtures end on dimmer A.
    const auto walk = [&](Archive::ArrayId kind, int keys, bool back) {
        std::vector<ObjectId> seen;
        for (int k = 0; k < keys; ++k) {
            tab(back);
            seen.push_back(selected(kind));
        }
        return seen;
    };

    // Fixtures 1 to 5 in the order built.
    selectFixtures({dimmerA});
    EXPECT_EQ(walk(2, 5, false),
              (std::vector<ObjectId>{dimmerB.fixture, colourA.fixture, dimmerF.fixture, colourF.fixture, dimmerA.fixture}));
    EXPECT_EQ(engine()->selectionManager()->selection(4).count(), 1u) << "the fixture's one instance with it";

    // Dimmer A renumbered to the top number: it follows colour F (5), and
    // the walk goes on round from the lowest.
    selectFixtures({dimmerA});
    typeNumber(65535);
    ASSERT_EQ(numberOf(dimmerA), 65535u);
    selectFixtures({colourF});
    // The order is now 2, 3, 4, 5, 65535: from colour F at 5 the next is dimmer A, and the one
    // after wraps to dimmer B at 2.
    EXPECT_EQ(walk(2, 2, false), (std::vector<ObjectId>{dimmerA.fixture, dimmerB.fixture})) << "renumbered";
    selectFixtures({dimmerB});
    EXPECT_EQ(walk(2, 1, true), (std::vector<ObjectId>{dimmerA.fixture})) << "back round the bottom";

    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(one(ObjectLookups::FixtureBits, colourA.fixture), engine())));
    selectFixtures({dimmerB});
    // With number 3 gone, the step from 2 lands on 4.
    EXPECT_EQ(walk(2, 1, false), (std::vector<ObjectId>{dimmerF.fixture})) << "the deleted fixture skipped";
    undo();
    selectFixtures({dimmerB});
    EXPECT_EQ(walk(2, 1, false), (std::vector<ObjectId>{colourA.fixture})) << "back after undo";
    // The undo above took back the deletion; this one takes back the renumbering beneath it on the
    // stack. Dimmer A is 1 again, so Tab from 5 wraps to it.
    undo();
    selectFixtures({colourF});
    EXPECT_EQ(walk(2, 1, false), (std::vector<ObjectId>{dimmerA.fixture})) << "the renumber undone";

    // Scenes: the hall's static 1, the foyer's 2, dynamic 3, timeline 4.
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(one(4096, foyerScene), engine())));
    engine()->selectionManager()->selectScene(hallScene, 5);
    QCoreApplication::processEvents();
    // Scene 2 is deleted, so the lap from 1 runs 3, 4 and back to 1.
    EXPECT_EQ(walk(48, 3, false), (std::vector<ObjectId>{dynamicScene, timelineScene, hallScene}));
    undo();
    // Carries on from the hall's scene, where the last walk ended: backwards from 1 comes 4, then
    // 3, and the next line reaches the restored 2.
    EXPECT_EQ(walk(48, 2, true), (std::vector<ObjectId>{timelineScene, dynamicScene}));
    EXPECT_EQ(walk(48, 1, true), (std::vector<ObjectId>{foyerScene})) << "back after undo";
}

} // namespace

} // namespace editing_while_simulated
