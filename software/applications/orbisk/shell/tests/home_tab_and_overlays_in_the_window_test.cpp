// The main window's Home tab and its overlays as a user meets them: the
// suggestion cards' own menu opened by a right click, its marks undone and
// redone through the window's undo actions and kept in the saved project;
// and questions shown over the window, answered, stacked, resized and met
// by the window closing under them.

#include "shell_test_support.h"
#include "engine_edit_steps.h"
#include "menu_run.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"
#include "orbisk/widgets/home_widget.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/lumek_progress_overlay_widget.h"
#include "orbisk/widgets/suggestions_widget.h"

#include "tarnix_core/io/archive_project.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ShellTest::MenuRun;

using ShellTest::shotPath;

const QUuid AddSpace(QStringLiteral("{9B40399F-475F-4274-A120-0D1C12F40739}"));
const QUuid AddScene(QStringLiteral("{43A1B26C-A128-483B-A7ED-911B59E360EB}"));

class InTheWindow : public ::testing::Test, public ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        QCoreApplication::processEvents();
        windowShown = gui()->isVisible();
        gui()->resize(1500, 900);
        gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        engine()->suggestionLibrary()->setIgnoredLocally(AddScene, false);
        if (!windowShown)
            gui()->hide();
        ShellTest::closeProjectUnsaved();
    }

    LumekGui *gui() const { return engine()->gui(); }
    HomeWidget *home() const
    {
        return static_cast<HomeWidget *>(
            gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::HomeTab));
    }
    QListView *cards() const { return home()->suggestionsWidget()->view(); }
    void showHome()
    {
        engine()->contextManager()->setContext(NoContext);
        QCoreApplication::processEvents();
        gui()->contextWidget()->selectionContext()->tabWidget()->setCurrentWidget(home());
        QCoreApplication::processEvents();
    }
    QModelIndex card(const QUuid &suggestion) const
    {
        const QAbstractItemModel *model = cards()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(SuggestionLibrary::UuidRole).toUuid() == suggestion)
                return model->index(row, 0);
        return QModelIndex();
    }
    int state(const QUuid &suggestion) const { return card(suggestion).data(SuggestionLibrary::StateRole).toInt(); }
    // A right click on the card and, when given, that entry of its menu.
    QString rightClick(const QUuid &suggestion, const QString &pick = QString())
    {
        cards()->scrollTo(card(suggestion));
        const QPoint at = cards()->visualRect(card(suggestion)).center();
        return menu.run([&] { emit cards()->customContextMenuRequested(at); }, pick);
    }
    void windowUndo()
    {
        engine()->undoManager()->undoAction()->trigger();
        QCoreApplication::processEvents();
    }
    void windowRedo()
    {
        engine()->undoManager()->redoAction()->trigger();
        QCoreApplication::processEvents();
    }

    bool windowShown = false;
    MenuRun menu;
};

} // namespace

// The marks of the card's menu, each as the window shows it: the card
// moves behind the open ones, the window's undo takes the project's marks
// back and redo brings them again, and the saved project keeps them.
TEST_F(InTheWindow, TheSuggestionMenuMarksUndoRedoAndStayInTheSavedProject)
{
    showHome();
    ASSERT_TRUE(home()->isVisible());
    ASSERT_EQ(cards()->model()->rowCount(), 7);
    EXPECT_EQ(state(AddSpace), 0);
    const int lastRow = cards()->model()->rowCount() - 1;

    EXPECT_EQ(rightClick(AddSpace, QStringLiteral("Ignore in this project")).toStdString(),
              "Ignore in all projects|Ignore in this project|Mark as done");
    EXPECT_EQ(state(AddSpace), 3);
    EXPECT_EQ(card(AddSpace).row(), lastRow) << "ignored cards go last";
    EXPECT_TRUE(engine()->undoManager()->undoAction()->isEnabled());
    windowUndo();
    EXPECT_EQ(state(AddSpace), 0);
    EXPECT_EQ(card(AddSpace).row(), 2) << "back at its place";
    windowRedo();
    EXPECT_EQ(state(AddSpace), 3);
    // The menu shows the mark it has.
    EXPECT_EQ(rightClick(AddSpace).toStdString(), "Ignore in all projects|Ignore in this project|Mark as done");
    menu.during = [](QMenu *open) { EXPECT_TRUE(open->actions().at(1)->isChecked()); };
    rightClick(AddSpace);
    menu.during = nullptr;

    EXPECT_TRUE(rightClick(AddScene, QStringLiteral("Mark as done")).startsWith("Ignore"));
    EXPECT_EQ(state(AddScene), 1);
    QImage shot = home()->grab().toImage();
    EXPECT_TRUE(shot.save(shotPath("orbisk_home_tab_marked.png")));

    // Saved and opened again: the project's marks are there, with no step
    // left to undo.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("marked.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    showHome();
    EXPECT_EQ(state(AddSpace), 3);
    EXPECT_EQ(state(AddScene), 1);
    EXPECT_FALSE(engine()->undoManager()->undoAction()->isEnabled());

    // Ignored in all projects: no undo step, and a new project ignores it too.
    const int steps = engine()->undoManager()->projectStack()->index();
    rightClick(AddScene, QStringLiteral("Ignore in all projects"));
    EXPECT_EQ(state(AddScene), 3);
    EXPECT_EQ(engine()->undoManager()->projectStack()->index(), steps);
    ShellTest::closeProjectUnsaved();
    ASSERT_TRUE(app.newProject());
    QCoreApplication::processEvents();
    showHome();
    EXPECT_EQ(state(AddScene), 3);
    EXPECT_EQ(state(AddSpace), 0) << "the project's own marks stay with it";
    rightClick(AddScene, QStringLiteral("Ignore in all projects"));
    EXPECT_EQ(state(AddScene), 0);
}

namespace {

// Runs steps from the event loop while a dialog waits, 20 ms apart, in
// their order.
void later(std::vector<std::function<void()>> steps)
{
    int delay = 0;
    for (std::function<void()> &step : steps) {
        delay += 20;
        QTimer::singleShot(delay, std::move(step));
    }
}

// Runs the step from the event loop once the card has the keyboard focus; a
// card that has not taken it within a generous bound fails the test and is
// answered, so that the wait for it ends rather than the test hanging.
void whenFocused(LumekOverlayDialog *card, std::function<void(QWidget *focus)> step)
{
    auto *poll = new QTimer(card);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, card, [card, poll, waited, step] {
        QWidget *focus = QApplication::focusWidget();
        const bool inside = focus && (focus == card || card->isAncestorOf(focus));
        if (!inside && waited->elapsed() < 20000)
            return;
        poll->stop();
        poll->deleteLater();
        if (inside) {
            step(focus);
            return;
        }
        ADD_FAILURE() << "the card never took the focus from the window: "
                      << (focus ? focus->metaObject()->className() : "no focus");
        card->reject();
    });
    poll->start(20);
}

} // namespace

// A question over the window: Escape and the window's closing answer it
// with its one rejecting button, the window stays; one asked from inside it
// covers only it and is answered first.
TEST_F(InTheWindow, QuestionsOverTheWindowAreAnsweredStackedAndHoldItOpen)
{
    auto ask = [this](QWidget *host) {
        auto *dialog = new LumekMessageOverlayDialog(overlayHostWindow(host));
        dialog->setTitle(QStringLiteral("Discard changes?"));
        dialog->setText(QStringLiteral("The scene has changes that are not kept."));
        dialog->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole, 0);
        dialog->addButton(QStringLiteral("Discard"), QDialogButtonBox::DestructiveRole, 1);
        return dialog;
    };
    std::unique_ptr<LumekMessageOverlayDialog> first(ask(gui()->planView()));
    ASSERT_EQ(first->parentWidget(), gui()) << "the window is the host";

    // Escape; the window's close; a resize while it is up; Discard.
    ASSERT_TRUE(ShellTest::activate(gui()));
    // Where the keys go: the card takes the focus from the window.
    whenFocused(first.get(), [&](QWidget *focus) {
        EXPECT_EQ(first->geometry(), gui()->rect());
        QTest::keyClick(focus, Qt::Key_Escape);
    });
    EXPECT_EQ(first->exec(), QVariant(0));
    later({[&] { EXPECT_FALSE(gui()->close()); }});
    EXPECT_EQ(first->exec(), QVariant(0));
    EXPECT_TRUE(gui()->isVisible()) << "the window stayed open";
    later({[&] { QTest::keyClick(first.get(), Qt::Key_Return); },
           [&] {
               EXPECT_TRUE(first->isVisible()) << "Return has no accepting button to press";
               gui()->resize(1300, 800);
           },
           [&] {
               EXPECT_EQ(first->size(), gui()->size());
               first->grab().save(shotPath("orbisk_question_over_the_window.png"));
               QTest::mouseClick(first->findChildren<QPushButton *>().at(1), Qt::LeftButton);
           }});
    EXPECT_EQ(first->exec(), QVariant(1));

    // Stacked: the second covers the first; the window's close answers the
    // top one only, Escape then the first.
    QVariant inner;
    QPointer<LumekMessageOverlayDialog> second;
    later({[&] {
        second = ask(first->frame());
        EXPECT_EQ(second->parentWidget(), first.get()) << "asked from inside the first, it covers the first";
        later({[&] { EXPECT_FALSE(gui()->close()); },
               [&] {
                   EXPECT_FALSE(second->isVisible());
                   EXPECT_TRUE(first->isVisible());
                   QTest::keyClick(first.get(), Qt::Key_Escape);
               }});
        inner = second->exec();
    }});
    EXPECT_EQ(first->exec(), QVariant(0));
    EXPECT_EQ(inner, QVariant(0));
    EXPECT_TRUE(gui()->isVisible());
}

// The window's progress card is gone once a project is saved, closed and
// open again: nothing is left over the window.
TEST_F(InTheWindow, TheProgressCardIsGoneOnceAProjectIsOpen)
{
    auto *progress = gui()->findChild<LumekProgressOverlayWidget *>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("progress.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    EXPECT_FALSE(progress->isVisible()) << "saved";
    ASSERT_TRUE(closeAndOpen(path));
    EXPECT_FALSE(progress->isVisible()) << "opened";
    EXPECT_TRUE(gui()->isEnabled());
}

// A click on a card whose walkthrough is there starts it over the window,
// once the view is done with the click.
TEST_F(InTheWindow, ACardClickStartsItsWalkthroughOverTheWindow)
{
    showHome();
    const QAbstractItemModel *model = cards()->model();
    QModelIndex guided;
    for (int row = 0; row < model->rowCount() && !guided.isValid(); ++row)
        if (!model->index(row, 0).data(SuggestionLibrary::WalkthroughRole).toUuid().isNull())
            guided = model->index(row, 0);
    ASSERT_TRUE(guided.isValid()) << "no card offers a walkthrough";
    WalkthroughExecutor *executor = engine()->walkthroughExecutor();
    ASSERT_EQ(executor->sequence(), nullptr);
    cards()->scrollTo(guided);
    QTest::mouseClick(cards()->viewport(), Qt::LeftButton, {}, cards()->visualRect(guided).center());
    EXPECT_EQ(executor->sequence(), nullptr) << "posted, not started inside the click";
    EXPECT_TRUE(ShellTest::within([&] { return executor->sequence() != nullptr; }, 2000));
    ASSERT_NE(gui()->walkthroughOverlay(), nullptr);
    EXPECT_TRUE(ShellTest::within([&] { return gui()->walkthroughOverlay()->isVisible(); }, 2000));
    gui()->grab().save(shotPath("orbisk_walkthrough_from_a_card.png"));
    executor->finish();
    QCoreApplication::processEvents();
    EXPECT_FALSE(gui()->walkthroughOverlay()->isVisible());
}

// Questions answered from the keyboard one after the other: once the top
// one is answered, the keys reach the question still up, whether the top one
// covered it or stood beside it over the window.
TEST_F(InTheWindow, TheKeysGoToTheQuestionStillUp)
{
    auto ask = [](QWidget *host) {
        auto *dialog = new LumekMessageOverlayDialog(overlayHostWindow(host));
        dialog->setTitle(QStringLiteral("Discard changes?"));
        dialog->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole, 0);
        dialog->addButton(QStringLiteral("Discard"), QDialogButtonBox::DestructiveRole, 1);
        return dialog;
    };
    ASSERT_TRUE(ShellTest::activate(gui()));
    std::unique_ptr<LumekMessageOverlayDialog> first(ask(gui()->planView()));
    // Escape where the keys go: on the focus, else on the active window.
    auto escape = [](const char *asked) {
        QWidget *focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr) << asked;
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key_Escape);
    };
    for (const bool covering : {true, false}) {
        QVariant top;
        later({[&] {
            std::unique_ptr<LumekMessageOverlayDialog> second(ask(covering ? static_cast<QWidget *>(first->frame()) : gui()->planView()));
            later({[&] { escape("the top question"); },
                   [&] {
                       EXPECT_TRUE(first->isVisible());
                       escape("the question beneath");
                   },
                   [&] {
                       // Unanswered, it is answered otherwise, and the test fails.
                       if (first->isVisible())
                           QTest::mouseClick(first->findChildren<QPushButton *>().at(1), Qt::LeftButton);
                   }});
            top = second->exec();
        }});
        EXPECT_EQ(first->exec(), QVariant(0)) << "covering " << covering;
        EXPECT_EQ(top, QVariant(0)) << "covering " << covering;
        // The round's last step has run before the next round asks again.
        QTest::qWait(100);
    }
}
