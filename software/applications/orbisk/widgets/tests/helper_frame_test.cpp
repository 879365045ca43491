// The wizard frame over the real main window: its look and geometry, the
// navigation rules as a table of cases, the keys, the main window's close,
// the overlays inside it, and the fatal misuses of a custom Back.

#include "orbisk/shell/tests/shown_window_fixture.h"
#include "orbisk/widgets/tests/helper_test_wizard.h"

#include "orbisk/shell/future_variant.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using HelperTest::execWith;
using HelperTest::NumberedPage;
using HelperTest::TestWizard;

// Looks the button up by object name through all levels of children. An unknown name gives null,
// and the callers use the result unchecked, so the names here must match the frame's.
QPushButton *button(HelperWidget &wizard, const char *name)
{
    return wizard.findChild<QPushButton *>(QLatin1String(name));
}

// "Back Next* Cancel": the visible buttons in row order, a star on the
// disabled ones.
QString buttonState(HelperWidget &wizard)
{
    QStringList shown;
    // The order of this list fixes the order in the result, so it has to follow the row on screen.
    // Expected strings such as "Cancel Back* Next" depend on it.
    for (const char *name : {"cancelButton", "homeButton", "backButton", "nextButton", "finishButton"}) {
        QPushButton *b = button(wizard, name);
        // isVisibleTo asks whether the button would show if the wizard did, so the text does not
        // depend on the wizard itself being on screen.
        if (b->isVisibleTo(&wizard))
            shown << b->text() + (b->isEnabled() ? QString() : QStringLiteral("*"));
    }
    return shown.join(QLatin1Char(' '));
}

// One digit per checkpoint, run together without a separator, so every state has to stay a single
// digit. In the cases below 0 is a passed checkpoint, 1 the current one and 2 one still ahead:
// "012" is the second of three.
QString states(const HelperWidget &wizard)
{
    QString text;
    for (const HelperCheckpoint &checkpoint : wizard.checkpoints())
        text += QString::number(checkpoint.state);
    return text;
}

// The visible overlay over the wizard, if any.
LumekMessageOverlayDialog *shownOverlay(QWidget *host)
{
    // Looks at direct children alone, so an overlay parented deeper down is not found. With
    // several visible at once, the first in child order is returned, which need not be the
    // topmost.
    for (auto *overlay :
         host->findChildren<LumekMessageOverlayDialog *>(QString(), Qt::FindDirectChildrenOnly))
        if (overlay->isVisible())
            return overlay;
    return nullptr;
}

// Clicks the overlay's button with that text as soon as one shows (or runs
// the action instead); gives up after a bounded wait.
void whenOverlayShows(QWidget *host, std::function<void(LumekMessageOverlayDialog *)> action, int tries = 200)
{
    // Each try is a fresh 10 ms timer, so the default of 200 tries waits about two seconds. Call
    // this before the step that opens the overlay: that step blocks, and its nested event loop is
    // what fires the timer. The copies are needed because this function returns first, and host as
    // the context drops the timer if the host dies. Giving up reports no failure here.
    QTimer::singleShot(10, host, [host, action, tries] {
        if (LumekMessageOverlayDialog *overlay = shownOverlay(host))
            action(overlay);
        else if (tries > 0)
            whenOverlayShows(host, action, tries - 1);
    });
}

void clickOverlayButton(LumekMessageOverlayDialog *overlay, const QString &text)
{
    for (QAbstractButton *b : overlay->buttonBox()->buttons())
        if (b->text() == text) {
            // The click runs the overlay's handlers before it returns, and they may close the
            // overlay, so the loop ends here without touching its buttons again.
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no overlay button " << text.toStdString() << " on "
                  << overlay->header()->title().toStdString();
}

// Where a person's key goes: the focus widget of the active window.
QWidget *keyTarget()
{
    QWidget *focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr) << "the window has the focus";
    // The fallback gives QTest a real widget, so a lost focus shows up as a failed expectation and
    // not as a crash on null.
    return focus ? focus : LumekGui::mainWindow();
}

class HelperFrame : public ShellTest::ShownWindowTest
{
protected:
    // The base has to run first, since gui() is the window it shows. Without an active window,
    // keyTarget() would find no focus widget.
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        // Keys reach the active window only.
        QApplication::setActiveWindow(gui());
        settle();
    }
    // Builds a wizard that is not yet shown, so a test can set up pages, masks and handlers before
    // the first page is entered. The caller owns it. The tests address its pages by number from 0
    // to count - 1.
    std::unique_ptr<TestWizard> wizard(int count = 6)
    {
        return std::make_unique<TestWizard>(engine(), count, std::vector<int>{}, false);
    }
};

} // namespace

// The frame covers the main window as a sub-window, follows its resizes,
// draws the veil and centres the card by the margins and fraction; texts,
// object names, header font and tab order are the frame's.
TEST_F(HelperFrame, CoversTheWindowDrawsTheVeilAndCentresTheCard)
{
    auto w = wizard(3);
    w->setHeaderText(QStringLiteral("Test wizard"));
    EXPECT_EQ(w->parentWidget(), static_cast<QWidget *>(LumekGui::mainWindow()));
    // The mask cuts the flags down to the window type, so extra window hints do not upset the
    // comparison.
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::SubWindow);
    EXPECT_EQ(w->headerLabel()->font().pointSizeF(), 12.0);
    EXPECT_EQ(w->contentWidget()->objectName(), QStringLiteral("helperWidgetContent"));
    execWith(*w, [&] {
        // Lets pending resize and layout events run before geometry is measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(w->geometry(), gui()->rect());
        EXPECT_EQ(w->current(), 0) << "the smallest page number on the first show";
        EXPECT_EQ(buttonState(*w).toStdString(), "Cancel Back* Next Finish");
        const QRect card = w->contentWidget()->geometry();
        // Truncated to whole pixels before use. With a margin of 50, a window of 1400 by 900
        // leaves an inside of 1300 by 800, so the card must be 800 high and at least 650 wide.
        const int margin = int(dpiScaled(50));
        const QRect inside = w->rect().adjusted(margin, margin, -margin, -margin);
        EXPECT_EQ(card.top(), inside.top());
        EXPECT_EQ(card.height(), inside.height()) << "height fraction 1";
        EXPECT_GE(card.width(), inside.width() / 2) << "width fraction 0.5";
        // Whole pixels cannot centre an odd remainder exactly, hence the tolerance of one.
        EXPECT_NEAR(card.center().x(), inside.center().x(), 1);

        // The veil: black at alpha 64 outside the card.
        QImage image(w->size(), QImage::Format_ARGB32);
        // Starting from transparent leaves the frame's own painting as the sole source of alpha.
        // The empty render flags below matter for the same reason: the default ones would also
        // draw the window background and the children.
        image.fill(Qt::transparent);
        w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 0, 64));

        // Tab order: Cancel, Home, Back, the page, Next, Finish.
        EXPECT_EQ(button(*w, "cancelButton")->nextInFocusChain(), button(*w, "homeButton"));
        EXPECT_EQ(button(*w, "homeButton")->nextInFocusChain(), button(*w, "backButton"));
        EXPECT_EQ(button(*w, "backButton")->nextInFocusChain(), w->currentPage());
        EXPECT_EQ(w->focusWidget(), button(*w, "nextButton")) << "the first enabled of the fallback";

        EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("helper_frame_over_the_window.png")));
        const QSize before = gui()->size();
        gui()->resize(1000, 700);
        QCoreApplication::processEvents();
        // Guards the next check: had the window kept its old size, the frame would match it
        // without having followed anything.
        ASSERT_NE(gui()->size(), before);
        EXPECT_EQ(w->size(), gui()->size()) << "follows the window's size";
        gui()->resize(1400, 900);
        w->reject();
    });
}

// The navigation rules as cases: each runs on a fresh six-page wizard and
// ends with the history ("*" unshown), the current page, the buttons and,
// where set, the checkpoint states.
TEST_F(HelperFrame, NavigationFollowsTheHistory)
{
    struct Case
    {
        const char *name;
        // Runs before exec, while no page has been entered; steps runs with the wizard open.
        // Either may be null and is then skipped.
        std::function<void(TestWizard &)> prepare;
        std::function<void(TestWizard &)> steps;
        const char *history;
        const char *buttons;
        const char *checkpointStates;
    };
    // These click the real buttons, so a disabled or hidden one is not bypassed by calling the
    // wizard directly.
    const auto back = [](TestWizard &w) { QTest::mouseClick(button(w, "backButton"), Qt::LeftButton); };
    const auto next = [](TestWizard &w) { QTest::mouseClick(button(w, "nextButton"), Qt::LeftButton); };
    const auto clickCheckpoint = [](TestWizard &w, int row) {
        HelperCheckpointWidget *strip = w.checkpointWidget();
        // The middle of the row: with a row height of 30, row 4 is clicked at y = 135. Rows count
        // from 0 in checkpoint order and are not page numbers.
        const QPoint at(strip->width() / 2, int((row + 0.5) * strip->rowHeight()));
        QTest::mouseMove(strip, at);
        // Sent straight to the strip, so it has handled a move to this spot before the click,
        // however the platform delivers the cursor move above.
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &move);
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, at);
    };
    const Case cases[] = {
        {"Next walks forward, Back returns", nullptr,
         [&](TestWizard &w) {
             // The history grows to 0 1 2, and Back removes the entry it leaves, which gives "0
             // 1".
             next(w);
             next(w);
             back(w);
         },
         "0 1", "Cancel Back Next Finish", ""},
        {"Back is disabled on the oldest entry", nullptr, nullptr, "0", "Cancel Back* Next Finish", ""},
        {"setPageHistory 3, 3, 5 with 3 current appends only 5", nullptr,
         [](TestWizard &w) {
             EXPECT_TRUE(w.setCurrentPage(3));
             // The first 3 equals the current page and the second repeats it, so both are dropped
             // and 5 is appended. Repeating {5} then adds nothing and returns false.
             EXPECT_TRUE(w.setPageHistory({3, 3, 5}));
             EXPECT_FALSE(w.setPageHistory({5})) << "nothing left to append";
         },
         "0 3 5", "Cancel Back Next Finish", ""},
        {"setPageHistory leaves its entries unshown: Back skips them", nullptr,
         [&](TestWizard &w) {
             // Gives 0 2* 4: page 4 is entered, while 2 was never shown. Back drops 4, passes over
             // 2 and lands on 0.
             EXPECT_TRUE(w.setPageHistory({2, 4}));
             back(w);
         },
         "0", "Cancel Back* Next Finish", ""},
        {"Back over a NoBackTarget page",
         [](TestWizard &w) { w.pages[1]->setFlags(HelperPage::NoBackTarget); },
         [&](TestWizard &w) {
             // The history is 0 1 2. Back may not stop at page 1, so it goes on to 0 and both
             // later entries disappear.
             next(w);
             next(w);
             back(w);
         },
         "0", "Cancel Back* Next Finish", ""},
        {"returnToPage goes to the newest entry and refuses the current one", nullptr,
         [](TestWizard &w) {
             EXPECT_TRUE(w.setCurrentPage(1));
             EXPECT_TRUE(w.setCurrentPage(2));
             EXPECT_TRUE(w.setCurrentPage(1));
             // The history is now 0 1 2 1 3, with page 1 in it twice. Returning to the newest 1
             // cuts it to 0 1 2 1; taking the older one would leave 0 1.
             EXPECT_TRUE(w.setCurrentPage(3));
             EXPECT_FALSE(w.returnToPage(3));
             EXPECT_FALSE(w.returnToPage(5)) << "not in the history";
             EXPECT_TRUE(w.returnToPage(1));
         },
         "0 1 2 1", "Cancel Back Next Finish", ""},
        {"setCurrentPage to the current page or one the page refuses to leave",
         [](TestWizard &w) {
             // Refuses just the reason Next, so the rejection that ends the case still gets
             // through.
             w.pages[1]->leaveAnswer = [](HelperLeaveReason reason) { return reason != HelperLeave::Next; };
         },
         [](TestWizard &w) {
             EXPECT_FALSE(w.setCurrentPage(0));
             EXPECT_TRUE(w.setCurrentPage(1));
             // Page 1 refuses, so the call returns false and the history stays as it was.
             // setPageHistory asks the same question and fails the same way.
             EXPECT_FALSE(w.setCurrentPage(2));
             EXPECT_FALSE(w.setPageHistory({2, 3}));
         },
         "0 1", "Cancel Back Next Finish", ""},
        {"checkpoint jump B to E: C and D passed but unshown, Back skips them",
         [](TestWizard &w) {
             w.setCheckpoints({0, 1, 2, 3, 4});
         },
         [&](TestWizard &w) {
             next(w);
             EXPECT_EQ(states(w).toStdString(), "01222");
             // The jump adds pages 2 and 3 to the history as unshown entries, so all four earlier
             // checkpoints count as passed. Back then steps over them from 4 to 1, and the later
             // checkpoints are ahead again.
             clickCheckpoint(w, 4);
             EXPECT_EQ(w.history().toStdString(), "0 1 2* 3* 4");
             EXPECT_EQ(states(w).toStdString(), "00001");
             EXPECT_FALSE(w.setCurrentPage(1)) << "a passed checkpoint";
             back(w);
         },
         "0 1", "Cancel Back Next Finish", "01222"},
        {"a backward checkpoint click returns; the current one does nothing",
         [](TestWizard &w) {
             w.setCheckpoints({0, 2, 4});
         },
         [&](TestWizard &w) {
             next(w);
             next(w);
             EXPECT_EQ(states(w).toStdString(), "012");
             // Page 3 lies between the checkpoints at 2 and 4: the first two are passed, the last
             // is ahead and none is current, hence "002". The click on row 0 then returns to page
             // 0, giving "122".
             next(w);
             EXPECT_EQ(states(w).toStdString(), "002") << "between two checkpoints";
             clickCheckpoint(w, 0);
         },
         "0", "Cancel Back* Next Finish", "122"},
        {"CheckpointsLocked ignores clicks and disables the strip",
         [](TestWizard &w) {
             w.setCheckpoints({0, 1, 2});
             w.pages[1]->setFlags(HelperPage::CheckpointsLocked);
         },
         [&](TestWizard &w) {
             next(w);
             EXPECT_FALSE(w.checkpointWidget()->isEnabled());
             // One click backward and one forward: with the lock set, neither may change the
             // history or the states.
             clickCheckpoint(w, 0);
             clickCheckpoint(w, 2);
         },
         "0 1", "Cancel Back Next Finish", "012"},
        {"Home goes back to the first entry", [](TestWizard &w) { w.pages[2]->setButtonMask(31); },
         [&](TestWizard &w) {
             // Page 2's mask brings up Home, which the other pages hide. The click cuts 0 1 2 down
             // to 0, where Home is hidden again.
             next(w);
             next(w);
             QTest::mouseClick(button(w, "homeButton"), Qt::LeftButton);
         },
         "0", "Cancel Back* Next Finish", ""},
        {"customButtons 7 shows Back and Next beyond the mask, not Finish",
         [](TestWizard &w) {
             w.pages[0]->setButtonMask(HelperButton::Cancel);
             w.pages[0]->custom = 7;
         },
         nullptr, "0", "Cancel Back* Next", ""},
        {"custom Next on an incomplete page: Next enabled, Finish not",
         [](TestWizard &w) {
             w.pages[0]->complete = false;
             w.pages[0]->customNext = true;
         },
         [&](TestWizard &w) {
             // The page's own next step takes the place of the advance: it is logged and the
             // history stays at 0.
             next(w);
             EXPECT_TRUE(w.log.contains(QStringLiteral("next 0")));
         },
         "0", "Cancel Back* Next Finish*", ""},
        {"the wizard's mask rules Next and Finish", [](TestWizard &w) { w.mask = HelperButton::Finish; },
         nullptr, "0", "Cancel Back* Next* Finish", ""},
        {"an incomplete page disables both; its signal re-evaluates",
         [](TestWizard &w) { w.pages[0]->complete = false; },
         [](TestWizard &w) {
             EXPECT_EQ(buttonState(w).toStdString(), "Cancel Back* Next* Finish*");
             // Setting the field alone changes no button. The frame reads it again when the signal
             // arrives, so the emit is needed.
             w.pages[0]->complete = true;
             emit w.pages[0]->validityChanged();
         },
         "0", "Cancel Back* Next Finish", ""},
        {"the page's mask signal and its texts",
         [](TestWizard &w) { w.pages[0]->setFinishButtonText(QStringLiteral("Commit")); },
         [](TestWizard &w) {
             // Changes the mask while the page is showing, and the row must follow at once. The
             // new Next text does not appear in the result because this mask hides Next.
             w.pages[0]->setButtonMask(HelperButton::Cancel | HelperButton::Finish);
             w.pages[0]->setNextButtonText(QStringLiteral("Go on"));
         },
         "0", "Cancel Commit", ""},
        {"a next handler runs in place of the wizard's nextPage",
         [](TestWizard &w) { w.pages[0]->setNextHandler([&w] { w.setCurrentPage(4); }); },
         [&](TestWizard &w) {
             // The handler jumps straight to page 4, and the missing log entry shows that the
             // wizard was not asked for a following page.
             next(w);
             EXPECT_FALSE(w.log.contains(QStringLiteral("nextPage 0")));
         },
         "0 4", "Cancel Back Next Finish", ""},
        {"a page with no mapping: no current page, the stack stays", nullptr,
         [](TestWizard &w) {
             // Succeeds although no page belongs to 42. The entry is kept as unshown and the stack
             // goes on displaying page 0. With no current page, the next move has nobody to ask
             // for leave.
             EXPECT_TRUE(w.setCurrentPage(42));
             EXPECT_EQ(w.currentPage(), nullptr);
             EXPECT_EQ(w.pageStack()->currentWidget(), w.pages[0]);
             EXPECT_TRUE(w.setCurrentPage(1)) << "nothing to leave";
         },
         "0 42* 1", "Cancel Back Next Finish", ""},
    };
    for (const Case &c : cases) {
        // Names the case in the failures raised below, which would otherwise share the same line
        // numbers for the whole table.
        SCOPED_TRACE(c.name);
        auto w = wizard();
        if (c.prepare)
            c.prepare(*w);
        execWith(*w, [&] {
            if (c.steps)
                c.steps(*w);
            EXPECT_EQ(w->history().toStdString(), c.history);
            EXPECT_EQ(buttonState(*w).toStdString(), c.buttons);
            // Cases without checkpoints leave the text empty, and the test of its first character
            // skips them.
            if (*c.checkpointStates) {
                EXPECT_EQ(states(*w).toStdString(), c.checkpointStates);
            }
            // Ends the event loop that execWith is running in; without it the case would not
            // finish.
            w->reject();
        });
    }
}

// Each departure leaves the page with its reason, and the page's next
// entry runs its entered hook again; pageChanged follows each show.
TEST_F(HelperFrame, LeaveReasonsAndPageChanged)
{
    auto w = wizard(4);
    w->pages[1]->setButtonMask(31);
    std::vector<HelperPageId> changed;
    // Connected before exec so that the first show of page 0 is recorded too.
    QObject::connect(w.get(), &HelperWidget::pageChanged, [&](HelperPageId id) { changed.push_back(id); });
    // The second number in each leave entry of the log is the reason: 0 Back, 1 Next, 4 Home, and
    // 2 Finish, as the clicks below show in turn; the cancel cases further down log 3. A
    // programmatic setCurrentPage counts as Next.
    const int result = execWith(*w, [&] {
        EXPECT_TRUE(w->setCurrentPage(1));
        QTest::mouseClick(button(*w, "homeButton"), Qt::LeftButton);
        EXPECT_TRUE(w->setCurrentPage(2));
        QTest::mouseClick(button(*w, "backButton"), Qt::LeftButton);
        QTest::mouseClick(button(*w, "finishButton"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(w->log.join(QLatin1Char('|')).toStdString(),
              "start|enter 0|leave 0 1|enter 1|leave 1 4|enter 0|leave 0 1|enter 2|leave 2 0|enter "
              "0|finish|leave 0 2");
    // Page 0 appears three times: on the first show, after Home and after Back. Finish leaves the
    // page without showing another, so it adds no entry.
    EXPECT_EQ(changed, (std::vector<HelperPageId>{0, 1, 0, 2, 0}));
}

// Finish and Cancel: the page's handler first, then the wizard's answer,
// then the page; any refusal keeps the wizard open. A handler that accepts
// or rejects itself meets the outer call, which completes once.
TEST_F(HelperFrame, FinishAndCancelRunTheirStepsOnce)
{
    struct Case
    {
        const char *name;
        std::function<void(TestWizard &)> prepare;
        bool finishing;
        // The dialog result, 1 accepted or 0 rejected; a negative value means that the wizard must
        // still be open after the call.
        int result;
        const char *log;
    };
    const Case cases[] = {
        {"finish", nullptr, true, 1, "start|enter 0|finish|leave 0 2"},
        {"cancel", nullptr, false, 0, "start|enter 0|cancel|leave 0 3"},
        {"the page's finish handler refuses",
         [](TestWizard &w) { w.pages[0]->setFinishHandler([] { return false; }); }, true, -1,
         "start|enter 0"},
        {"the wizard's cancel refuses", [](TestWizard &w) { w.onCancel = [] { return false; }; }, false, -1,
         "start|enter 0|cancel"},
        {"the page refuses to be left with Finish",
         [](TestWizard &w) {
             // The page comes last in the order, so finish and the leave request are both in the
             // log even though the leave is refused.
             w.pages[0]->leaveAnswer = [](HelperLeaveReason reason) { return reason != HelperLeave::Finish; };
         },
         true, -1, "start|enter 0|finish|leave 0 2"},
        {"a finish handler that accepts",
         [](TestWizard &w) {
             // The inner accept comes back while the outer one is still running its steps. It must
             // not start them again, or the handler would call itself without end; the log shows
             // one finish and one leave.
             w.pages[0]->setFinishHandler([&w] {
                 w.accept();
                 return true;
             });
         },
         true, 1, "start|enter 0|finish|leave 0 2"},
        {"a cancel handler that rejects",
         [](TestWizard &w) {
             w.pages[0]->setCancelHandler([&w] {
                 w.reject();
                 return true;
             });
         },
         false, 0, "start|enter 0|cancel|leave 0 3"},
        {"finish sends the user back: that page is left with Finish",
         [](TestWizard &w) {
             // The case starts on page 1. The return happens inside the finish step, so page 1 is
             // left with reason 2 and not with 0 for Back. The false then keeps the wizard open on
             // page 0.
             w.onFinish = [&w] {
                 w.returnToPage(0);
                 return false;
             };
         },
         true, -1, "start|enter 0|leave 0 1|enter 1|finish|leave 1 2|enter 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = wizard(3);
        if (c.prepare)
            c.prepare(*w);
        // Picks the one case that needs page 1 as its start, by the beginning of its name.
        // Renaming that case in the table means changing this prefix too.
        const bool backFirst = std::string(c.name).rfind("finish sends", 0) == 0;
        bool stillOpen = false;
        const int result = execWith(*w, [&] {
            if (backFirst) {
                EXPECT_TRUE(w->setCurrentPage(1));
            }
            if (c.finishing)
                w->accept();
            else
                w->reject();
            stillOpen = !w->isHidden();
            // The qualified call skips the wizard's own cancel steps, which might refuse again and
            // would add entries to the log under test.
            if (stillOpen)
                w->QDialog::reject();
        });
        EXPECT_EQ(stillOpen, c.result < 0);
        // Where the wizard stayed open, the result comes from the forced rejection above and says
        // nothing about the case.
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(w->log.join(QLatin1Char('|')).toStdString(), c.log);
    }
}

// The keys: Return finishes only through a visible, enabled Finish, never
// Next; Escape cancels through a visible Cancel; F1 is taken only when the
// page or the wizard showed help.
TEST_F(HelperFrame, ReturnEscapeAndF1)
{
    {
        auto w = wizard(3);
        // Neither Finish nor Cancel is visible, so the two keys below have nothing to act through.
        w->pages[0]->setButtonMask(HelperButton::Next | HelperButton::Back);
        const int result = execWith(*w, [&] {
            QTest::keyClick(keyTarget(), Qt::Key_Return);
            QTest::keyClick(keyTarget(), Qt::Key_Escape);
            EXPECT_EQ(w->history().toStdString(), "0") << "Return with Finish hidden does not advance";
            EXPECT_FALSE(w->isHidden()) << "Escape with Cancel hidden";
            QTest::keyClick(keyTarget(), Qt::Key_F1);
            EXPECT_EQ(w->log.filter(QStringLiteral("help")).join(QLatin1Char('|')).toStdString(),
                      "help 0|wizard help");
            // F1 asks the page first and then the wizard. With only the wizard helping, both are
            // asked again; once the page helps, the wizard is left out, so the third press adds a
            // single "help 0".
            w->helps = true;
            QTest::keyClick(keyTarget(), Qt::Key_F1);
            w->pages[0]->helps = true;
            QTest::keyClick(keyTarget(), Qt::Key_F1);
            EXPECT_EQ(w->log.filter(QStringLiteral("help")).join(QLatin1Char('|')).toStdString(),
                      "help 0|wizard help|help 0|wizard help|help 0");
            // Swapping the mask on the open page makes Finish available, and the Return that did
            // nothing before now ends the dialog.
            w->pages[0]->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
            QTest::keyClick(keyTarget(), Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted);
    }
    {
        auto w = wizard(3);
        EXPECT_EQ(execWith(*w, [&] { QTest::keyClick(keyTarget(), Qt::Key_Escape); }), QDialog::Rejected);
        EXPECT_TRUE(w->log.contains(QStringLiteral("cancel")));
    }
}

// Closing the main window cancels the wizard; while cancel or the page
// refuses, both stay open.
TEST_F(HelperFrame, ClosingTheMainWindowCancelsTheWizard)
{
    auto w = wizard(2);
    bool refuse = true;
    // Captures the flag by reference, so the answer can change while the wizard is open.
    w->onCancel = [&] { return !refuse; };
    const int result = execWith(*w, [&] {
        // The event queue takes ownership of the posted event. The second processEvents lets
        // anything the first round set off run before the checks.
        QCoreApplication::postEvent(gui(), new QCloseEvent);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(gui()->isVisible());
        EXPECT_FALSE(w->isHidden()) << "cancel refused";
        refuse = false;
        // Nothing here rejects the wizard: the event is delivered after this body returns, and the
        // close alone has to end exec.
        QCoreApplication::postEvent(gui(), new QCloseEvent);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(gui()->isVisible()) << "the window stays open";
}

// When the start step refuses, exec returns 0 without showing the frame or entering a page, so the
// history stays empty. exec is called directly, since there is no open wizard to run steps in.
TEST_F(HelperFrame, StartReturningFalseEndsExecUnshown)
{
    auto w = wizard(2);
    w->startAnswer = false;
    bool shown = false;
    QTimer::singleShot(0, w.get(), [&] { shown = !w->isHidden(); });
    EXPECT_EQ(w->exec(), 0);
    // Gives the timer above its turn in case exec returned without running an event loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(w->pageHistory().empty());
}

// Inside the frame: the discard question answers by the button chosen and
// false when it goes without one; the keys reach the overlay on top; a
// non-blocking message returns at once and goes with its future; buttons
// without values answer invalid.
TEST_F(HelperFrame, OverlaysInsideTheFrame)
{
    auto w = wizard(2);
    // Cancel alone raises the question; other departures pass. The overlay's answer thus decides
    // whether the wizard closes.
    w->pages[0]->leaveAnswer = [&](HelperLeaveReason reason) {
        return reason != HelperLeave::Cancel || w->pages[0]->confirmDiscardChanges();
    };
    QString title, text;
    QStringList buttons;
    const int result = execWith(*w, [&] {
        // Armed before the click, because the click does not return until the overlay has been
        // answered.
        whenOverlayShows(w.get(), [&](LumekMessageOverlayDialog *overlay) {
            title = overlay->header()->title();
            text = overlay->header()->subtitle();
            for (QAbstractButton *b : overlay->buttonBox()->buttons())
                buttons << b->text();
            EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("helper_frame_discard_overlay.png")));
            clickOverlayButton(overlay, QStringLiteral("Cancel"));
        });
        QTest::mouseClick(button(*w, "cancelButton"), Qt::LeftButton);
        EXPECT_FALSE(w->isHidden()) << "Cancel in the overlay keeps the wizard";
        EXPECT_EQ(w->log.filter(QStringLiteral("leave")).size(), 1);

        // Escape goes to the overlay on top: its Cancel answers false.
        whenOverlayShows(w.get(),
                         [](LumekMessageOverlayDialog *) { QTest::keyClick(keyTarget(), Qt::Key_Escape); });
        // This Escape reaches the wizard and opens the question. The one armed above is sent while
        // this call is still waiting and goes to the overlay.
        QTest::keyClick(keyTarget(), Qt::Key_Escape);
        EXPECT_FALSE(w->isHidden());

        // An overlay deleted unanswered answers false.
        whenOverlayShows(w.get(), [](LumekMessageOverlayDialog *overlay) { overlay->deleteLater(); });
        EXPECT_FALSE(confirmDiscardChanges(w.get()));

        // Invalid values answer invalid, whichever button.
        whenOverlayShows(w.get(),
                         [](LumekMessageOverlayDialog *overlay) { clickOverlayButton(overlay, "Two"); });
        EXPECT_FALSE(w->pages[0]
                         ->askQuestion(QStringLiteral("Pick"), QString(),
                                       {OverlayButton{QStringLiteral("One"), 2, QVariant()},
                                        OverlayButton{QStringLiteral("Two"), 0, QVariant()}})
                         .isValid());
        whenOverlayShows(w.get(),
                         [](LumekMessageOverlayDialog *overlay) { clickOverlayButton(overlay, "Two"); });
        // The answer is the value attached to the button clicked: "Two" stands at index 1 and has
        // 4 as its second field, but it answers 2.
        EXPECT_EQ(w->pages[0]->askQuestion(QStringLiteral("Pick"), QString(),
                                           {OverlayButton{QStringLiteral("One"), 2, 1},
                                            OverlayButton{QStringLiteral("Two"), 4, 2}}),
                  QVariant(2));

        // The asynchronous message: back at once; its answer arrives later.
        std::unique_ptr<FutureVariant> future = w->pages[0]->showMessageAsync(
            QStringLiteral("Note"), QStringLiteral("Later"), QStringLiteral("OK"));
        ASSERT_NE(future, nullptr);
        // The spy must exist before the click, as the signal is expected by the time the click
        // returns, with no event loop run in between.
        QSignalSpy ready(future.get(), &FutureVariant::variantReady);
        // A QPointer turns null when its object is deleted, which is how the checks below see who
        // keeps the overlay alive.
        QPointer<LumekMessageOverlayDialog> overlay = shownOverlay(w.get());
        ASSERT_TRUE(overlay);
        clickOverlayButton(overlay, QStringLiteral("OK"));
        ASSERT_EQ(ready.count(), 1);
        EXPECT_FALSE(ready.at(0).at(0).isValid());
        EXPECT_TRUE(overlay) << "kept while the future lives";
        future.reset();
        EXPECT_FALSE(overlay) << "dropping the future deletes the overlay";
        future = w->pages[0]->showMessageAsync(QStringLiteral("Note"), QString(), QStringLiteral("OK"));
        overlay = shownOverlay(w.get());
        future.reset();
        EXPECT_FALSE(overlay) << "unanswered, it goes with the future as well";

        // The last question is answered with Discard, so page 0 lets itself be left and the
        // pending cancel ends exec with Rejected.
        whenOverlayShows(w.get(), [](LumekMessageOverlayDialog *overlay) {
            clickOverlayButton(overlay, QStringLiteral("Discard"));
        });
        QTest::mouseClick(button(*w, "cancelButton"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(title, QStringLiteral("Discard all changes made?"));
    EXPECT_EQ(text, QStringLiteral("This cannot be undone."));
    EXPECT_EQ(buttons.join(QLatin1Char('|')).toStdString().find("Cancel") != std::string::npos, true);
    EXPECT_TRUE(buttons.contains(QStringLiteral("Discard")));
}

// A page whose wizard is gone shows nothing and answers as if discarded.
TEST_F(HelperFrame, APageWithoutItsWizardShowsNoOverlays)
{
    QStringList log;
    auto *holder = new QWidget;
    auto page = std::make_unique<NumberedPage>(0, log, nullptr, holder);
    // Detach before deleting the holder: it would otherwise delete the page as its child, and the
    // unique_ptr would delete it a second time.
    page->setParent(nullptr);
    delete holder;
    EXPECT_EQ(page->wizard(), nullptr);
    EXPECT_FALSE(page->isCurrentPage());
    // With nobody to ask, true lets the caller go ahead. None of these calls may wait for an
    // answer, since no overlay is there to give one.
    EXPECT_TRUE(page->confirmDiscardChanges());
    EXPECT_FALSE(page->askQuestion(QStringLiteral("?"), QString(), {}).isValid());
    EXPECT_EQ(page->showMessageAsync(QStringLiteral("?"), QString(), QStringLiteral("OK")), nullptr);
    page->showMessage(QStringLiteral("?"), QString(), QStringLiteral("OK"));
}

// A delete asked for while the frame's own loops run waits for them; the
// opener's pointer then sees the frame go.
TEST_F(HelperFrame, ADeferredDeleteWaitsForTheFramesLoops)
{
    // Held by a QPointer and not by an owner, because the frame is to delete itself through
    // deleteLater; an owner would delete it again.
    QPointer<TestWizard> w = new TestWizard(engine(), 2, {}, false);
    w->pages[0]->leaveAnswer = [&](HelperLeaveReason) {
        w->deleteLater();
        // Pushes deferred deletes through at once, from inside the leave step. The frame has to
        // survive this, as the next line still uses its page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w->pages[0]->confirmDiscardChanges();
    };
    // The frame is rejected once the overlay has been answered, not after a
    // fixed time: a slow machine would reject it before the overlay opened.
    whenOverlayShows(w.data(), [&](LumekMessageOverlayDialog *overlay) {
        // Tries once more while the overlay is waiting for its answer inside the frame's loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clickOverlayButton(overlay, QStringLiteral("Discard"));
        // Put off to the event loop so that the click's handlers finish before the frame is
        // closed. The 3000 tries allow the overlay about 30 seconds to appear.
        QTimer::singleShot(0, w.data(), [&] {
            ASSERT_TRUE(w) << "alive while its loop runs";
            w->QDialog::reject();
        });
    }, 3000);
    // Fires once exec is running: leaving page 0 asks for the delete and opens the overlay that
    // the callback above answers.
    QTimer::singleShot(0, w.data(), [&] { w->setCurrentPage(1); });
    w->exec();
    ASSERT_TRUE(w) << "alive until exec has returned";
    // Now the delete may happen. The rounds are bounded, so a frame that is never deleted fails
    // the check below and does not hang the test.
    for (int i = 0; i < 20 && w; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(w);
}

// Death tests run before all others: the window is shown in the dying
// child only, so the tests that follow find it as it was.
class HelperFrameDeathTest : public ::testing::Test
{
};

// A custom Back that moves the history or the current page is fatal.
TEST_F(HelperFrameDeathTest, ACustomBackThatNavigatesIsFatal)
{
    // The child starts afresh: a fork of this process, whose pool threads
    // may hold the allocator's lock, can hang in its first allocation.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the dying child and has to create its own project and window, as this suite has no
    // fixture to show one. The reject after the Back click is reached only if the assert did not
    // fire; it lets the child finish, so the missing death is reported.
    const auto run = [](std::function<void(TestWizard &)> action) {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        app.engine()->gui()->show();
        auto w = std::make_unique<TestWizard>(app.engine(), 3, std::vector<int>{}, false);
        w->pages[1]->customBackAction = [&] { action(*w); };
        execWith(*w, [&] {
            w->setCurrentPage(1);
            QTest::mouseClick(button(*w, "backButton"), Qt::LeftButton);
            w->reject();
        });
    };
    EXPECT_DEATH(run([](TestWizard &w) { w.setCurrentPage(2); }),
                 "Error Assert: 'oldHistorySize == pageHistory.size\\(\\)' is FALSE at line [0-9]+ in file "
                 ".*helper_widget");
    // From 0 1, returning to 0 and moving on to 2 gives 0 2: two entries as before, so the size
    // check passes and the check of the current page has to catch it. The single move above makes
    // three entries and trips the size check first.
    EXPECT_DEATH(run([](TestWizard &w) {
                     w.returnToPage(0);
                     w.setCurrentPage(2);
                 }),
                 "Assert: 'getCurrentPage\\(\\) == currentPage' is FALSE");
}
