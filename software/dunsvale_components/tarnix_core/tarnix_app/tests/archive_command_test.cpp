/*
 * Runs undoable commands against a small database and compares three things: the committed items,
 * a log the commands write, and the calls the edit hooks recorded. The fixture makes a fresh
 * database current for each test, because commands defined here pass 0 as the database and still
 * have to reach it. Commands run either directly or through a QUndoStack, whose push performs the
 * first redo. Object ids start at 0 in a fresh database, and expected strings such as "0:11 "
 * depend on that.
 */
#include "command_test_support.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/tarnix_app/edit_undo_command.h"
#include "tarnix_core/tarnix_app/generic_command.h"
#include "tarnix_core/tarnix_app/renumber_objects_command.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace {

using CommandTestSupport::EditHookRecorder;
using CommandTestSupport::push;

// The same code has to be returned by typeCode() and given to the registration, since it ties a
// stored object to its type.
constexpr uint32_t CmdItemCode = 60581;
constexpr Archive::ArrayId CmdItemArray = 3;

// A stored object with a value, a second value and a user number.
struct CmdItem : Archive::ObjectBase
{
    explicit CmdItem(int32_t value = 0) : value(value) {}
    // Goes through the copy constructor, so a field added to the struct is cloned without further
    // work, unlike in write and read.
    Archive::ObjectBase *clone() const override { return new CmdItem(*this); }
    uint32_t typeCode() const override { return CmdItemCode; }
    // Writes value, other and number in the order read takes them back. A new field must be added
    // to both functions at the same position, or the later fields are read from the wrong bytes.
    void write(OutStream &stream) const override { stream << value << other << number; }
    void read(InStream &stream) override { stream >> value >> other >> number; }
    void setValue(int32_t v) { value = v; }
    void setOther(int32_t v) { other = v; }
    int32_t value;
    int32_t other = 0;
    uint32_t number = 0;
};

// A namespace-scope object, so the type is registered by its constructor before a test can create
// a database.
const Archive::Registration cmdItemRegistration(CmdItemCode, "CommandTestItem",
                                                &Archive::Registry::objectFactoryFor<CmdItem>);

// The table is passed on without a count; the EndOfTable row marks where it stops and has to stay
// last.
const Archive::ArrayDefinition CmdItemTable[] = {
    {CmdItemArray, 0x80000000u, QStringLiteral("item"), 20},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

} // namespace

// Ties the type to its array, which lets calls such as objects<CmdItem>(db) do without an array
// id. The unnamed namespace is closed around it because a specialization has to be declared in a
// namespace that encloses the template. It must also come before the first use that would
// instantiate the template for CmdItem.
template <> struct Archive::ArrayOf<CmdItem>
{
    static constexpr ArrayId value = CmdItemArray;
};

namespace {

// Gives each test its own database, undo stack and hook recorder. Googletest builds a new fixture
// object per test, so ids, steps and counts do not carry over.
class CommandBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = Archive::createDatabase(projectDatabaseSettings(), CmdItemTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
    }
    // The order matters: commands go first, while the database they edited still exists, then a
    // transaction still open is abandoned, then the database is deleted. The current database is
    // reset last so that it does not name a deleted one. Locals of the test body, such as its log,
    // are already gone here, so a command's destructor must not touch them.
    void TearDown() override
    {
        stack.clear();
        Archive::Database::find(db).abandonEditTransaction();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }

    // Adds an item in a transaction of its own and returns the id it was given: 0 for the first
    // item of a fresh database, 1 for the second. It cannot be called while the same thread has a
    // transaction open.
    Archive::ObjectId addItem(int32_t value)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> item(new CmdItem(value), 0, 0);
        // Starts out invalid and is filled in by addObject, which takes it as an in-out argument.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(CmdItemArray, id, item, db);
        edit.commit();
        return id;
    }
    // id:value pairs of the committed items.
    std::string items() const
    {
        // Each pair is followed by a space, the last one too, so one item with id 0 and value 13
        // gives "0:13 " and an empty array gives an empty string.
        std::string text;
        auto cursor = Archive::objects<CmdItem>(db);
        while (cursor.next())
            text += std::to_string(cursor->objectId()) + ":" + std::to_string(cursor->value) + " ";
        return text;
    }

    uint32_t db = 0;
    QUndoStack stack;
    // Declared last, so it is destroyed first and puts back the hooks that were installed before
    // the test.
    EditHookRecorder hooks;
};

// Logs each stage of the pipeline with the state it reads, and fails where
// told to.
class CmdLoggingCommand : public ArchiveCommand
{
public:
    // Step covers both redo and undo, so a command told to fail there fails in either direction.
    // Nowhere is never passed to stage(), which makes it the value for a command that runs
    // through.
    enum Stage
    {
        Nowhere,
        Before,
        Step,
        After,
        Finished
    };

    CmdLoggingCommand(std::string &log, Stage failAt = Nowhere, bool archiveError = false)
        : ArchiveCommand(QStringLiteral("Rename")), m_log(log), m_failAt(failAt), m_archiveError(archiveError)
    {}

    // The default of 0 is the id of the first item added, so tests with a single item need not set
    // it.
    Archive::ObjectId target = 0;

protected:
    void doRedo() override { step("redo"); }
    void doUndo() override { step("undo"); }
    void beforeEdit() override { stage(Before, "before"); }
    void afterEdit() override { stage(After, "after"); }
    void editFailed() override { m_log += "failed "; }
    void editFinished() override { stage(Finished, "finished"); }

private:
    // Logs before it fails, so the stage that throws still appears in the log. The number is the
    // state during the run, which is that of the run before: 0 for a new command, 1 after a redo,
    // 2 after an undo.
    void stage(Stage which, const char *name)
    {
        m_log += std::string(name) + std::to_string(state()) + " ";
        if (which == m_failAt)
            fail();
    }
    // Adds 1 in both directions, so the value counts the committed runs instead of returning to
    // its start: redo, undo and redo take 10 to 13. The edit comes before the possible failure, so
    // a throw at Step leaves a changed object for the transaction to roll back.
    void step(const char *name)
    {
        const auto item = Archive::editObject<CmdItem>(target, 0);
        item->value += 1;
        stage(Step, name);
    }
    // Throws one of two kinds of exception because the two are reported through different hooks.
    // Code 19 is what the tests expect to find in the recorded archive error.
    void fail()
    {
        if (m_archiveError)
            throw Archive::archive_exception(19, 7, CmdItemArray, 0);
        throw std::runtime_error("step failed");
    }

    // A reference to the test's string, so the string must outlive each run of the command.
    std::string &m_log;
    Stage m_failAt;
    bool m_archiveError;
};

// The state changes only once a run is over, which is why all four stages of the first undo log 1,
// the value left by the redo.
TEST_F(CommandBase, ThePipelineRunsItsStagesInOrderAndStateTellsThePreviousRun)
{
    addItem(10);
    std::string log;
    auto command = std::make_unique<CmdLoggingCommand>(log);
    // The stack takes ownership in the push; this pointer stays usable as long as the stack keeps
    // the command.
    CmdLoggingCommand *raw = command.get();
    ASSERT_TRUE(push(stack, std::move(command)));
    EXPECT_EQ(raw->state(), ArchiveCommand::Redone);
    stack.undo();
    EXPECT_EQ(raw->state(), ArchiveCommand::Undone);
    stack.redo();
    EXPECT_EQ(raw->state(), ArchiveCommand::Redone);
    EXPECT_EQ(log, "before0 redo0 after0 finished0 "
                   "before1 undo1 after1 finished1 "
                   "before2 redo2 after2 finished2 ");
    // One success for each of the three runs. The commit made by addItem does not count, so the
    // hook follows commands and not transactions.
    EXPECT_EQ(hooks.successes, 3);
    EXPECT_EQ(items(), "0:13 ");
}

// Walks a failure through each stage. Before the commit the value stays 10 and the command becomes
// obsolete; from the commit on it is 11 and the command is kept. In each case redo swallows the
// exception, makes one report and still ends as Redone.
TEST_F(CommandBase, AFailureAnywhereIsReportedOnceAndLeavesUndoAndRedoNormally)
{
    const struct
    {
        const char *what;
        CmdLoggingCommand::Stage failAt;
        bool archiveError;
        // A throw in Before skips the redo step, and a throw in Step skips the after stage. The
        // finished stage is reached in all cases, and a throw from it is reported without a
        // "failed" entry.
        const char *log;
        // What the first redo leaves committed.
        const char *items;
    } cases[] = {
        {"archive error in the step", CmdLoggingCommand::Step, true, "before0 redo0 failed finished0 ",
         "0:10 "},
        {"other error in the step", CmdLoggingCommand::Step, false, "before0 redo0 failed finished0 ",
         "0:10 "},
        {"after the commit the change stays", CmdLoggingCommand::After, false,
         "before0 redo0 after0 failed finished0 ", "0:11 "},
        {"before the transaction", CmdLoggingCommand::Before, true, "before0 failed finished0 ", "0:10 "},
        {"after everything", CmdLoggingCommand::Finished, false, "before0 redo0 after0 finished0 ", "0:11 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Googletest has already called SetUp, so each pass first takes down the existing database
        // and then builds a new one. That brings the item back to id 0 and value 10, and leaves
        // one database for the final TearDown.
        TearDown();
        SetUp();
        addItem(10);
        // Takes over from the fixture's recorder for this pass, so its counts start at zero; its
        // destructor hands the hooks back.
        EditHookRecorder recorder;
        std::string log;
        CmdLoggingCommand command(log, c.failAt, c.archiveError);
        EXPECT_NO_THROW(command.redo());
        EXPECT_EQ(command.state(), ArchiveCommand::Redone);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(items(), c.items);
        const size_t reports = recorder.archiveErrors.size() + recorder.otherErrors.size();
        EXPECT_EQ(reports, 1u);
        if (c.archiveError) {
            ASSERT_EQ(recorder.archiveErrors.size(), 1u);
            // The label is the command's text followed by " command".
            EXPECT_EQ(recorder.archiveErrors[0].label, QStringLiteral("Rename command"));
            EXPECT_EQ(recorder.archiveErrors[0].code, 19);
        } else {
            ASSERT_EQ(recorder.otherErrors.size(), 1u);
            EXPECT_EQ(recorder.otherErrors[0], QStringLiteral("Rename command"));
        }
        // Only a failure before the commit drops the first run.
        const bool changed = std::string(c.items) == "0:11 ";
        EXPECT_EQ(command.isObsolete(), !changed && c.failAt != CmdLoggingCommand::Finished);
        // The command is still set to fail at the same stage, yet undo must not throw and has to
        // end in the Undone state.
        EXPECT_NO_THROW(command.undo());
        EXPECT_EQ(command.state(), ArchiveCommand::Undone);
    }
}

TEST_F(CommandBase, WithoutHandlersAFailureStillEndsTheRun)
{
    // Empty handlers must be skipped, since calling an empty std::function would itself throw. The
    // fixture's recorder restores the earlier hooks, so the test need not.
    EditHooks::success() = nullptr;
    EditHooks::archiveError() = nullptr;
    EditHooks::otherError() = nullptr;
    addItem(10);
    std::string log;
    CmdLoggingCommand command(log, CmdLoggingCommand::Step, true);
    EXPECT_NO_THROW(command.redo());
    EXPECT_EQ(log, "before0 redo0 failed finished0 ");
}

TEST_F(CommandBase, AFirstRunThatFailedIsDroppedByTheStack)
{
    addItem(10);
    std::string log;
    // The push helper returns true because the command was allowed to execute. The failed redo
    // then marks it obsolete, and QUndoStack deletes an obsolete command instead of keeping it, so
    // the count stays 0.
    ASSERT_TRUE(push(stack, std::make_unique<CmdLoggingCommand>(log, CmdLoggingCommand::Step)));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(items(), "0:10 ");
}

// Run before its push, the first run is the only one the push makes: the
// stack's own call adds nothing, and undo and redo run as ever. A first run
// that changed nothing says so and leaves the command unpushed.
TEST_F(CommandBase, ARunBeforeThePushIsItsFirstRun)
{
    addItem(10);
    std::string log;
    auto command = std::make_unique<CmdLoggingCommand>(log);
    ASSERT_TRUE(command->runBeforePush());
    EXPECT_EQ(log, "before0 redo0 after0 finished0 ");
    // QUndoStack::push calls redo itself; the value staying at 11 shows that this call is
    // swallowed once after runBeforePush.
    stack.push(command.release());
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(items(), "0:11 ");
    stack.undo();
    stack.redo();
    EXPECT_EQ(log, "before0 redo0 after0 finished0 "
                   "before1 undo1 after1 finished1 "
                   "before2 redo2 after2 finished2 ");
    EXPECT_EQ(items(), "0:13 ");

    // Both failures happen before the commit, so nothing is stored and the value stays 13.
    for (const CmdLoggingCommand::Stage failAt : {CmdLoggingCommand::Before, CmdLoggingCommand::Step}) {
        SCOPED_TRACE(int(failAt));
        CmdLoggingCommand failing(log, failAt);
        EXPECT_FALSE(failing.runBeforePush());
        EXPECT_TRUE(failing.isObsolete());
    }
    EXPECT_EQ(items(), "0:13 ");
    CmdLoggingCommand afterCommit(log, CmdLoggingCommand::After);
    EXPECT_TRUE(afterCommit.runBeforePush()) << "a change that stayed is a step";
}

// Record and replay: the first redo adds an item and counts the operation.
class CmdAddItemCommand : public ArchiveCommand
{
public:
    explicit CmdAddItemCommand(int &operations, bool failFirst = false)
        : ArchiveCommand(QStringLiteral("Add Item")), m_operations(operations), m_failFirst(failFirst)
    {}

protected:
    // Only a new command does the work; later redos replay the kept data, which brings the item
    // back under the same id and leaves the operation count at 1.
    void doRedo() override
    {
        if (state() != New) {
            replayUndoData(m_undo);
            return;
        }
        ++m_operations;
        Archive::ObjectPtr<Archive::ObjectBase> item(new CmdItem(42), 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(CmdItemArray, id, item, 0);
        // Throws after the add but before the undo data is kept, so the added item is rolled back
        // and m_undo stays empty.
        if (m_failFirst)
            throw std::runtime_error("no");
        keepUndoData(m_undo);
    }
    void doUndo() override { replayUndoData(m_undo); }

private:
    int &m_operations;
    bool m_failFirst;
    // Serves both directions: undo and redo replay this one field, so each replay has to leave it
    // ready for the opposite one.
    Archive::EditUndoData m_undo;
};

TEST_F(CommandBase, RecordAndReplayPutsBackWhatTheFirstRunMadeWithoutRepeatingIt)
{
    addItem(1);
    int operations = 0;
    ASSERT_TRUE(push(stack, std::make_unique<CmdAddItemCommand>(operations)));
    EXPECT_EQ(items(), "0:1 1:42 ");
    stack.undo();
    EXPECT_EQ(items(), "0:1 ");
    stack.redo();
    EXPECT_EQ(items(), "0:1 1:42 ");
    stack.undo();
    stack.redo();
    EXPECT_EQ(operations, 1);
    EXPECT_EQ(items(), "0:1 1:42 ");
}

// The failed run still moves the state on from New, so the second redo does not try the operation
// again: the counter and the number of reports both stay at 1.
TEST_F(CommandBase, UndoAndRedoOfAFailedFirstRunChangeNothing)
{
    addItem(1);
    int operations = 0;
    CmdAddItemCommand command(operations, true);
    command.redo();
    EXPECT_EQ(hooks.otherErrors.size(), 1u);
    EXPECT_EQ(items(), "0:1 ");
    command.undo();
    command.redo();
    EXPECT_EQ(items(), "0:1 ");
    EXPECT_EQ(hooks.otherErrors.size(), 1u);
    EXPECT_EQ(operations, 1);
}

// An ArchiveCommand opens a transaction of its own, so it cannot run where one may not be opened.
// The refusal arrives as a reported archive error and not as an exception, and the item keeps its
// value of 1.
TEST_F(CommandBase, EditsFromInsideATransactionOrAChangeSignalAreArchiveErrors)
{
    const Archive::ObjectId id = addItem(1);
    std::string log;
    {
        // A second transaction on the same thread: error 13.
        Archive::EditTransaction open(db);
        CmdLoggingCommand command(log);
        command.target = id;
        command.redo();
    }
    ASSERT_EQ(hooks.archiveErrors.size(), 1u);
    EXPECT_EQ(hooks.archiveErrors[0].code, 13);

    // Pushed from a change-signal callback: error 15.
    Archive::ArrayTransponder transponder(CmdItemArray, db);
    bool pushed = false;
    transponder.callback = [&](const Archive::ArrayChangeSignal &) {
        // Lets the command run for the first signal only, so exactly one further error is
        // recorded.
        if (pushed)
            return;
        pushed = true;
        CmdLoggingCommand inner(log);
        inner.target = id;
        inner.redo();
    };
    // Committing this item sends the change signal, so the inner command runs in the middle of the
    // commit. The new item is stored all the same.
    addItem(2);
    ASSERT_TRUE(pushed);
    ASSERT_EQ(hooks.archiveErrors.size(), 2u);
    EXPECT_EQ(hooks.archiveErrors[1].code, 15);
    EXPECT_EQ(items(), "0:1 1:2 ");
}

// Three separate transactions are recorded: item 0 goes from 1 to 5, item 1 is added, and item 0
// goes from 5 to 6. One undo has to pass over the 5 and return to "0:1 ".
TEST_F(CommandBase, AnEditUndoCommandTakesARecordedPassAsOneStep)
{
    const Archive::ObjectId first = addItem(1);
    Archive::startRecordingEdits(db);
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<CmdItem>(first, db)->value = 5;
        edit.commit();
    }
    addItem(9);
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<CmdItem>(first, db)->value = 6;
        edit.commit();
    }
    // The edits are already committed when the command is built, so its first redo must not replay
    // them.
    auto command =
        std::make_unique<EditUndoCommand>(Archive::stopRecordingEdits(db), QStringLiteral("Edit Scene"));
    int afterEdits = 0, replays = 0;
    command->afterEditCallback = [&](const Archive::EditUndoData &) { ++afterEdits; };
    command->beforeReplayCallback = [&](const Archive::EditUndoData &data) {
        EXPECT_FALSE(data.isEmpty());
        ++replays;
    };
    ASSERT_TRUE(push(stack, std::move(command)));
    // The first redo changes nothing but reports a successful edit.
    EXPECT_EQ(items(), "0:6 1:9 ");
    EXPECT_EQ(afterEdits, 1);
    EXPECT_EQ(replays, 0);
    EXPECT_EQ(hooks.successes, 1);
    stack.undo();
    EXPECT_EQ(items(), "0:1 ");
    stack.redo();
    EXPECT_EQ(items(), "0:6 1:9 ");
    // The push, the undo and the redo each count as an edit, giving 3, while only the last two
    // replay data, giving 2.
    EXPECT_EQ(afterEdits, 3);
    EXPECT_EQ(replays, 2);

    // A pass that changed nothing is refused.
    Archive::startRecordingEdits(db);
    EXPECT_FALSE(push(stack, std::make_unique<EditUndoCommand>(Archive::stopRecordingEdits(db))));
    EXPECT_EQ(stack.count(), 1);
}

// A tool command whose child does the work.
class CmdToolCommand : public GenericCommand
{
public:
    CmdToolCommand(std::vector<std::string> &log, bool allowed)
        : GenericCommand(QStringLiteral("Tool")), m_allowed(allowed)
    {
        // The lambdas hold a reference to the caller's vector, so it must be alive whenever the
        // command runs.
        setChild(makeGenericCommand([&log] { log.push_back("redo"); }, [&log] { log.push_back("undo"); },
                                    QString(), this));
    }
    // Asked by the push helper before the stack sees the command; a false answer means the child
    // never runs.
    bool canExecute() override { return m_allowed; }

private:
    bool m_allowed;
};

// The refused command leaves no trace in the log, and the success hook stays silent because no
// archive edit is made.
TEST_F(CommandBase, AGenericCommandRunsItsChildAndNoPipeline)
{
    std::vector<std::string> log;
    EXPECT_FALSE(push(stack, std::make_unique<CmdToolCommand>(log, false)));
    ASSERT_TRUE(push(stack, std::make_unique<CmdToolCommand>(log, true)));
    stack.undo();
    stack.redo();
    EXPECT_EQ(log, (std::vector<std::string>{"redo", "undo", "redo"}));
    EXPECT_EQ(hooks.successes, 0);
    // A failing callable is the tool's own business: nothing reports it.
    QUndoStack tool;
    tool.push(makeGenericCommand([] {}, [] { throw std::runtime_error("x"); }));
    EXPECT_THROW(tool.undo(), std::runtime_error);
    EXPECT_TRUE(hooks.otherErrors.empty());
}

// Declared but never defined: commandIdOf needs only the type itself to give each its own id.
struct CmdMergeTagA;
struct CmdMergeTagB;

TEST_F(CommandBase, MergeIdsAreDistinctAndStable)
{
    const int a = commandIdOf<CmdMergeTagA>();
    const int b = commandIdOf<CmdMergeTagB>();
    EXPECT_NE(a, b);
    // QUndoCommand uses -1 for a command that does not merge, so a generated id must not take that
    // value.
    EXPECT_NE(a, -1);
    EXPECT_NE(b, -1);
    EXPECT_EQ(commandIdOf<CmdMergeTagA>(), a);
    std::string log;
    EXPECT_EQ(CmdLoggingCommand(log).id(), -1);
}

using CmdSetValue = SetPropertyCommand<CmdItem, int32_t, int32_t>;

// Picks the getter that reads the field the setter writes. The two must match, because the command
// reads the old value to decide whether anything would change and to know what undo puts back.
std::unique_ptr<CmdSetValue> cmdSetValue(std::vector<Archive::ObjectId> ids, int32_t value, bool mergeable,
                                         int key, CmdSetValue::Setter setter = &CmdItem::setValue)
{
    auto getter = setter == &CmdItem::setValue
                      ? CmdSetValue::Getter([](const CmdItem &i) { return i.value; })
                      : CmdSetValue::Getter([](const CmdItem &i) { return i.other; });
    return std::make_unique<CmdSetValue>(QStringLiteral("Set Value"), std::move(ids), value, setter, getter,
                                         mergeable, key);
}

// A merge needs the same objects in the same order, the same setter, the same key and mergeable
// commands. In the first case 1 and 2 become 5 and then 9 in a single step, and one undo must
// return to 1 and 2, not to 5.
TEST_F(CommandBase, SetPropertySwapsAndMergesOnlyWhatUndoesToTheStateBeforeBoth)
{
    const Archive::ObjectId a = addItem(1), b = addItem(2);
    // Nothing would change: refused.
    EXPECT_FALSE(push(stack, cmdSetValue({a}, 1, true, 7)));

    const struct
    {
        const char *what;
        std::vector<Archive::ObjectId> secondIds;
        bool mergeable;
        int secondKey;
        bool otherSetter;
        int steps;
    } cases[] = {
        {"same objects, setter and key", {a, b}, true, 7, false, 1},
        {"another key", {a, b}, true, 8, false, 2},
        {"objects in another order", {b, a}, true, 7, false, 2},
        {"another setter", {a, b}, true, 7, true, 2},
        {"not mergeable", {a, b}, false, 7, false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        stack.clear();
        stack.resetClean();
        const std::string before = items();
        // The clean index is at 0: the first push moves away from it.
        ASSERT_TRUE(push(stack, cmdSetValue({a, b}, 5, c.mergeable, 7)));
        ASSERT_TRUE(push(stack, cmdSetValue(c.secondIds, 9, c.mergeable, c.secondKey,
                                            c.otherSetter ? &CmdItem::setOther : &CmdItem::setValue)));
        EXPECT_EQ(stack.count(), c.steps);
        // Undoes however many steps the case produced, so merged and separate pairs are held to
        // the same starting state.
        while (stack.canUndo())
            stack.undo();
        EXPECT_EQ(items(), before);
        while (stack.canRedo())
            stack.redo();
        stack.clear();
        // Back to 1 and 2 for the next case.
        Archive::EditTransaction edit(db);
        Archive::editObject<CmdItem>(a, db)->value = 1;
        Archive::editObject<CmdItem>(b, db)->value = 2;
        Archive::editObject<CmdItem>(a, db)->other = 0;
        Archive::editObject<CmdItem>(b, db)->other = 0;
        edit.commit();
    }

    // At the clean index the stack does not merge.
    stack.clear();
    ASSERT_TRUE(push(stack, cmdSetValue({a}, 5, true, 7)));
    stack.setClean();
    // Object, setter and key all match the command before, so only the clean mark keeps the two
    // apart and the marked state with value 5 reachable.
    ASSERT_TRUE(push(stack, cmdSetValue({a}, 6, true, 7)));
    EXPECT_EQ(stack.count(), 2);
}

class CmdRenumber : public RenumberObjectsCommand<CmdItem>
{
public:
    CmdRenumber(Archive::ObjectId id, quint32 number, std::vector<std::string> &log)
        : RenumberObjectsCommand<CmdItem>(
              QStringLiteral("Renumber"), {{id, number}}, [](const CmdItem &i) { return quint32(i.number); },
              [](CmdItem &i, quint32 n) { i.number = n; }),
          m_log(log)
    {}

protected:
    // Called for each number that changes, on undo and redo as well as on the first run, with the
    // number before and after.
    void renumbered(CmdItem &, quint32 from, quint32 to) override
    {
        m_log.push_back(std::to_string(from) + ">" + std::to_string(to));
    }

private:
    std::vector<std::string> &m_log;
};

// Renumbering 0 to 0 is refused and logs nothing. The steps 0 to 4 and 4 to 6 merge into one from
// 0 to 6, so undo logs "6>0" without stopping at 4.
TEST_F(CommandBase, RenumberingMergesOnOneObjectTakingTheNewerNumber)
{
    const Archive::ObjectId a = addItem(1);
    std::vector<std::string> log;
    EXPECT_FALSE(push(stack, std::make_unique<CmdRenumber>(a, 0, log)));
    ASSERT_TRUE(push(stack, std::make_unique<CmdRenumber>(a, 4, log)));
    ASSERT_TRUE(push(stack, std::make_unique<CmdRenumber>(a, 6, log)));
    EXPECT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(Archive::getObject<CmdItem>(a, db)->number, 0u);
    stack.redo();
    EXPECT_EQ(Archive::getObject<CmdItem>(a, db)->number, 6u);
    EXPECT_EQ(log, (std::vector<std::string>{"0>4", "4>6", "6>0", "0>6"}));
}

} // namespace
