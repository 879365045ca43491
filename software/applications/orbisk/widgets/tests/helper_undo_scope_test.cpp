// The wizard's undo scope over a real project database under the real undo
// manager: Finish leaves one step that undoes the whole wizard, Cancel and
// Back put the database back as it was, a paused page scope does neither,
// a failing revert reaches the edit hooks; the broken invariants are fatal.

#include "orbisk/property_models/tests/shell_project_fixture.h"
#include "orbisk/widgets/tests/helper_test_wizard.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/shell/lumek_gui.h"

#include "lx_objects/tag.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/tarnix_app/edit_undo_command.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QBuffer>
#include <QPushButton>
#include <QTest>
#include <QUndoGroup>

#include <gtest/gtest.h>

#include <map>

namespace {

using HelperTest::execWith;
using HelperTest::NumberedPage;
using HelperTest::TestWizard;
using Snapshot = std::map<std::pair<Archive::ArrayId, Archive::ObjectId>, QByteArray>;

// An edit of the project as any editor pushes one: its first run edits,
// later runs replay what it recorded.
class TagEdit : public ArchiveCommand
{
public:
    TagEdit(std::function<void()> edit, const QString &text) : ArchiveCommand(text), m_edit(std::move(edit))
    {}

protected:
    void doRedo() override
    {
        if (state() != New) {
            replayUndoData(m_undo);
            return;
        }
        m_edit();
        keepUndoData(m_undo);
    }
    void doUndo() override { replayUndoData(m_undo); }

private:
    std::function<void()> m_edit;
    Archive::EditUndoData m_undo;
};

class WizardUndo : public ShellProject
{
protected:
    void SetUp() override
    {
        ShellProject::SetUp();
        // The frame's first show needs its window shown.
        engine()->gui()->show();
        QCoreApplication::processEvents();
        commit([&] {
            kept = addTag(QStringLiteral("kept"));
            changed = addTag(QStringLiteral("before"));
            removed = addTag(QStringLiteral("doomed"));
        });
        before = snapshot();
        stepsBefore = stack()->count();
    }

    void TearDown() override
    {
        engine()->gui()->hide();
        ShellProject::TearDown();
    }
    Archive::ObjectId addTag(const QString &text)
    {
        auto *tag = new Tag;
        tag->text = text;
        return add(Tag::ARRAY_ID, tag);
    }
    // Every object of every array, as the database would write it.
    Snapshot snapshot() const
    {
        Snapshot all;
        Archive::Database &database = Archive::Database::find(db);
        for (Archive::ArrayId array : database.creationOrder()) {
            for (auto objects = Archive::objects(array, db); objects.next();) {
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                {
                    BinaryOutStream out(database.version());
                    out.setDevice(&buffer);
                    out << quint32(objects.current()->typeCode());
                    objects.current()->write(out);
                }
                all[{array, objects.current()->objectId()}] = buffer.data();
            }
        }
        return all;
    }
    bool push(const char *text, std::function<void()> edit)
    {
        return engine()->undoManager()->push(std::make_unique<TagEdit>(std::move(edit), QLatin1String(text)));
    }
    void setText(Archive::ObjectId id, const QString &text) { Archive::editObject<Tag>(id, db)->text = text; }
    void removeTag(Archive::ObjectId id)
    {
        Archive::removeObject(Tag::ARRAY_ID, Archive::editObject(Tag::ARRAY_ID, id, db), db);
    }
    QString tagText(Archive::ObjectId id) const
    {
        const auto tag = Archive::getObject<Tag>(id, db);
        return tag ? tag->text : QStringLiteral("<none>");
    }
    // The edits of a whole wizard: each of the first two pages adds, changes
    // and removes within its own command.
    void editOnPage(int page)
    {
        if (page == 0) {
            EXPECT_TRUE(push("page 0", [&] {
                added = addTag(QStringLiteral("added"));
                setText(changed, QStringLiteral("after"));
            }));
        } else {
            EXPECT_TRUE(push("page 1", [&] {
                removeTag(removed);
                setText(added, QStringLiteral("added, renamed"));
            }));
        }
    }
    QUndoStack *activeStack() const { return engine()->undoManager()->group()->activeStack(); }

    Archive::ObjectId kept = 0, changed = 0, removed = 0, added = 0;
    Snapshot before;
    int stepsBefore = 0;
};

} // namespace

// The wizard's pages with and without scopes of their own; Finish leaves
// one step with the wizard's text, and undoing it restores the database as
// before the wizard; redo brings the wizard's result back.
TEST_F(WizardUndo, FinishLeavesOneStepThatUndoesAndRedoesTheWholeWizard)
{
    for (const bool pageScopes : {false, true}) {
        SCOPED_TRACE(pageScopes ? "pages with scopes" : "pages without scopes");
        TestWizard wizard(engine(), 3, pageScopes ? std::vector<int>{0, 1} : std::vector<int>{});
        Snapshot finished;
        const int result = execWith(wizard, [&] {
            EXPECT_EQ(wizard.current(), 0);
            EXPECT_NE(activeStack(), stack()) << "the wizard's commands land on its own stack";
            editOnPage(0);
            EXPECT_TRUE(wizard.setCurrentPage(1));
            editOnPage(1);
            EXPECT_EQ(tagText(added), QStringLiteral("added, renamed"));
            wizard.accept();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(activeStack(), stack()) << "the project's stack is active again";
        ASSERT_EQ(stack()->count(), stepsBefore + 1);
        const auto *step = dynamic_cast<const EditUndoCommand *>(stack()->command(stack()->count() - 1));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->text(), QStringLiteral("Run the test wizard"));
        EXPECT_EQ(tagText(removed), QStringLiteral("<none>"));
        EXPECT_EQ(tagText(changed), QStringLiteral("after"));
        finished = snapshot();

        engine()->undoManager()->undo();
        EXPECT_EQ(snapshot(), before) << "undone, the database is as before the wizard";
        engine()->undoManager()->redo();
        EXPECT_EQ(snapshot(), finished);
        engine()->undoManager()->undo();
        stack()->clear();
        stepsBefore = 0;
    }
}

TEST_F(WizardUndo, FinishWithoutEditsLeavesNoStep)
{
    TestWizard wizard(engine(), 2, {0});
    EXPECT_EQ(execWith(wizard,
                       [&] {
                           EXPECT_TRUE(wizard.setCurrentPage(1));
                           wizard.accept();
                       }),
              QDialog::Accepted);
    EXPECT_EQ(stack()->count(), stepsBefore);
    EXPECT_EQ(activeStack(), stack());
    EXPECT_EQ(snapshot(), before);
}

// Cancel, by the button, Escape or the wizard's reject, after the pages
// committed their steps onto the wizard's stack: the database is as before
// and the project's history is untouched.
TEST_F(WizardUndo, CancelRestoresTheDatabaseAndLeavesTheHistoryAsItWas)
{
    TestWizard wizard(engine(), 3, {0, 1});
    QUndoStack *wizardStack = nullptr;
    const int result = execWith(wizard, [&] {
        wizardStack = wizard.undoManager()->stack();
        editOnPage(0);
        EXPECT_TRUE(wizard.setCurrentPage(1));
        EXPECT_EQ(wizardStack->count(), 1) << "page 0's step went onto the wizard's stack";
        editOnPage(1);
        wizard.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(stack()->count(), stepsBefore);
    EXPECT_EQ(activeStack(), stack());
    EXPECT_EQ(wizardStack->count(), 0) << "its steps were dropped unrun";
}

// Back from a page with its own scope takes back that page's edits only;
// Next commits them as one step onto the wizard's stack.
TEST_F(WizardUndo, BackRevertsOnlyThatPagesEditsAndNextCommitsThem)
{
    TestWizard wizard(engine(), 3, {1});
    execWith(wizard, [&] {
        QUndoStack *wizardStack = activeStack();
        editOnPage(0);
        const Snapshot afterPage0 = snapshot();
        EXPECT_TRUE(wizard.setCurrentPage(1));
        EXPECT_NE(activeStack(), wizardStack) << "page 1 has its own stack";
        EXPECT_TRUE(wizard.pages[1]->undoManager()->hasUndoableChanges() == false);
        editOnPage(1);
        EXPECT_TRUE(wizard.pages[1]->undoManager()->hasUndoableChanges());
        QTest::mouseClick(wizard.findChild<QPushButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        EXPECT_EQ(wizard.current(), 0);
        EXPECT_EQ(snapshot(), afterPage0) << "page 0's edits stay, page 1's are gone";
        EXPECT_EQ(activeStack(), wizardStack);
        EXPECT_EQ(wizardStack->count(), 1);

        EXPECT_TRUE(wizard.setCurrentPage(1));
        editOnPage(1);
        EXPECT_TRUE(wizard.setCurrentPage(2));
        EXPECT_EQ(activeStack(), wizardStack);
        ASSERT_EQ(wizardStack->count(), 2) << "page 1's edits are one step on the wizard's stack";
        EXPECT_NE(dynamic_cast<const EditUndoCommand *>(wizardStack->command(1)), nullptr);
        engine()->undoManager()->undo();
        EXPECT_EQ(snapshot(), afterPage0) << "undoing that step inside the wizard";
        wizard.reject();
    });
    EXPECT_EQ(snapshot(), before);
}

// Home from a page with its own scope takes its edits back and leaves its
// scope closed, so the page opens cleanly when entered again (also at once,
// as the first page).
TEST_F(WizardUndo, HomeTakesBackAPagesEditsAndReopensItCleanly)
{
    TestWizard wizard(engine(), 3, {0, 1});
    for (NumberedPage *page : {wizard.pages[0], wizard.pages[1]})
        page->setButtonMask(page->buttonMask() | HelperButton::Home);
    execWith(wizard, [&] {
        QUndoStack *wizardStack = activeStack();
        QPushButton *home = wizard.findChild<QPushButton *>(QStringLiteral("homeButton"));
        editOnPage(0);
        QTest::mouseClick(home, Qt::LeftButton);
        EXPECT_EQ(wizard.current(), 0);
        EXPECT_EQ(wizard.pages[0]->undoManager()->stateValue(), HelperUndoManager::Active);
        EXPECT_EQ(snapshot(), before) << "Home on the first page";
        EXPECT_TRUE(wizard.setCurrentPage(1));
        EXPECT_TRUE(push("page 1", [&] { removeTag(removed); }));
        QTest::mouseClick(home, Qt::LeftButton);
        EXPECT_EQ(wizard.current(), 0);
        EXPECT_EQ(wizard.pages[1]->undoManager()->stateValue(), HelperUndoManager::Inactive);
        EXPECT_EQ(wizardStack->count(), 0) << "page 0 committed nothing: its first visit was taken back";
        EXPECT_TRUE(wizard.setCurrentPage(1));
        EXPECT_EQ(wizard.pages[1]->undoManager()->stateValue(), HelperUndoManager::Active);
        wizard.reject();
    });
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(activeStack(), stack());
}

// A paused page scope is neither committed nor reverted when its page is
// left and is not reopened when the page is entered again: the sub-page's
// edits are recorded in it.
TEST_F(WizardUndo, APausedPageScopeNeitherCommitsNorReverts)
{
    TestWizard wizard(engine(), 3, {0});
    execWith(wizard, [&] {
        HelperUndoManager *scope = wizard.pages[0]->undoManager();
        QUndoStack *pageStack = activeStack();
        editOnPage(0);
        wizard.pages[0]->setUndoPaused(true);
        EXPECT_TRUE(wizard.setCurrentPage(1));
        EXPECT_EQ(scope->stateValue(), HelperUndoManager::Paused);
        EXPECT_EQ(activeStack(), pageStack) << "the sub-page's commands land in the paused scope";
        editOnPage(1);
        EXPECT_TRUE(wizard.returnToPage(0));
        EXPECT_EQ(tagText(added), QStringLiteral("added, renamed")) << "nothing was reverted";
        EXPECT_EQ(pageStack->count(), 2);
        scope->resume();
        EXPECT_TRUE(wizard.setCurrentPage(2)) << "resumed, Next commits both pages' edits";
        EXPECT_EQ(activeStack()->count(), 1);
        wizard.reject();
    });
    EXPECT_EQ(snapshot(), before);
}

// A revert that throws reaches the archive-error hook with an empty text and
// goes no further; the scope is left inactive, its stack empty.
TEST_F(WizardUndo, ARevertThatThrowsReachesTheEditHooksOnly)
{
    std::vector<int> codes;
    int others = 0;
    auto keptArchive = EditHooks::archiveError();
    auto keptOther = EditHooks::otherError();
    EditHooks::archiveError() = [&](const QString &text, const Archive::archive_exception &error) {
        EXPECT_TRUE(text.isEmpty());
        codes.push_back(error.code());
    };
    EditHooks::otherError() = [&](const QString &) { ++others; };
    {
        HelperUndoManager scope(engine());
        scope.open();
        EXPECT_TRUE(push("edit", [&] { setText(changed, QStringLiteral("after")); }));
        // An open transaction of the thread makes the revert's own fail.
        Archive::EditTransaction blocking(db);
        EXPECT_NO_THROW(scope.close(HelperLeave::Cancel));
        EXPECT_EQ(scope.stateValue(), HelperUndoManager::Inactive);
        EXPECT_EQ(scope.stack()->count(), 0);
        blocking.abandon();
    }
    EditHooks::archiveError() = keptArchive;
    EditHooks::otherError() = keptOther;
    EXPECT_EQ(codes.size(), 1u);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(activeStack(), stack());
    // The failed revert left the edit in place; it is taken back here.
    commit([&] { setText(changed, QStringLiteral("before")); });
}

// hasUndoableChanges: only while the scope is open, current and has a step.
TEST_F(WizardUndo, UndoableChangesOnlyWhileOpenCurrentAndFilled)
{
    HelperUndoManager outer(engine());
    EXPECT_FALSE(outer.hasUndoableChanges());
    outer.open();
    EXPECT_FALSE(outer.hasUndoableChanges());
    EXPECT_TRUE(push("edit", [&] { setText(changed, QStringLiteral("after")); }));
    EXPECT_TRUE(outer.hasUndoableChanges());
    {
        HelperUndoManager inner(engine());
        inner.open();
        EXPECT_FALSE(outer.hasUndoableChanges()) << "not current under an inner scope";
        // Destroyed open and current: rolled back.
    }
    EXPECT_TRUE(outer.hasUndoableChanges());
    outer.close(HelperLeave::Back);
    EXPECT_FALSE(outer.hasUndoableChanges());
    EXPECT_EQ(snapshot(), before);
}

// Death tests run before all others: this fixture leaves the window as it
// found it (hidden) for the tests that follow.
class WizardUndoDeathTest : public ShellProject
{
};

// The broken invariants end the program with the scope's own texts.
TEST_F(WizardUndoDeathTest, BrokenInvariantsAreFatal)
{
    // The child starts afresh: a fork of this process, whose pool threads
    // may hold the allocator's lock, can hang in its first allocation.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char *file = ".*helper_undo_manager";
    EXPECT_DEATH(
        {
            HelperUndoManager scope(engine());
            scope.open();
            scope.open();
        },
        std::string("Error Assert: '!isActive\\(\\)' is FALSE at line [0-9]+ in file") + file);
    EXPECT_DEATH(
        {
            HelperUndoManager scope(engine());
            scope.close(HelperLeave::Next);
        },
        std::string("Assert: 'isCurrentStack\\(\\)' is FALSE") + ".*" + file);
    EXPECT_DEATH(
        {
            HelperUndoManager outer(engine());
            outer.open();
            HelperUndoManager inner(engine());
            inner.open();
            outer.close(HelperLeave::Finish);
        },
        "Assert: 'isCurrentStack\\(\\)' is FALSE");
    EXPECT_DEATH(
        {
            auto outer = std::make_unique<HelperUndoManager>(engine());
            outer->open();
            HelperUndoManager inner(engine());
            inner.open();
            outer.reset();
        },
        "Assert: '!state.isActive\\(\\)' is FALSE");
    EXPECT_DEATH(
        {
            TestWizard wizard(engine(), 1, {}, true);
            wizard.startAnswer = false;
            EXPECT_EQ(wizard.exec(), 0);
            wizard.exec();
        },
        "Assert: '!isActive\\(\\)' is FALSE");
}
