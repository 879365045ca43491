// The Control tab's tag chips and the clock strip of the running program,
// used by hand while the project is simulated: a click on a chip switches
// the tag and what the spaces play, the strip's editor jumps the day, and
// the highlight follows what the engine reports.

#include "real_x_drag.h"
#include "scheduled_tags_fixture.h"


#include "tarnix_widgets/popover_widget.h"

#include <QApplication>
#include <QTest>

namespace scheduled_days {

// Clicks the tag chips and the clock strip of the program's window and compares the result with
// what the two spaces play, the active tag and the chips shown as active. The first two tests set
// the clock and then start playing, so they begin from one known state, the closed scenes at 25
// and 0. The changes that follow come from the hand or from the schedule, and the later of the two
// wins. The third test repeats the road with a real pointer and real keys. Chip state is polled,
// because it follows the engine's report and not the click itself.
class TagsAndClockByHand : public TagChipsInTheControlTab
{
protected:
    // Reads one pixel an eighth in from the left and a quarter down, away from the chip's centre:
    // a chip at (10, 20) sized 80 by 40 is read at (20, 30). The index has to be in view, since
    // the rectangle of a hidden item may be empty. The rectangle is in logical and the image in
    // device pixels, which agree at a pixel ratio of 1.
    QColor fillOf(const QModelIndex &index) const
    {
        const QImage image = chips->viewport()->grab().toImage();
        const QRect r = chips->visualRect(index);
        return image.pixelColor(r.left() + r.width() / 8, r.top() + r.height() / 4);
    }

    // A picture that can't be saved fails the test without ending it. A name used twice overwrites
    // the earlier picture.
    void shotOf(const char *name)
    {
        EXPECT_TRUE(engine()->gui()->grab().save(QDir::tempPath() + QStringLiteral("/tags_by_hand_%1.png").arg(name)));
    }
};

// Alternates between the two chips so that each step starts from the opposite scene, and puts
// clicks that must change nothing in between.
TEST_F(TagsAndClockByHand, AClickedChipSwitchesTheTagAndTheSpacesScenes)
{
    setClock(QDate(2026, 3, 23), QTime(8, 0));
    play();
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closed at eight");
    const QModelIndex openChip = chipOf(open), closedChip = chipOf(closed);
    ASSERT_TRUE(openChip.isValid() && closedChip.isValid());
    // Taken from the Active group, so the comparison doesn't depend on whether the window has the
    // focus at this moment.
    const QColor highlight = chips->palette().color(QPalette::Active, QPalette::Highlight);
    ASSERT_TRUE(within([&] { return shownActiveTags() == std::vector<ObjectId>{closed}; }));
    shotOf("closed");

    click(openChip);
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "Open clicked");
    EXPECT_EQ(activeTag(), open);
    EXPECT_TRUE(within([&] { return shownActiveTags() == std::vector<ObjectId>{open}; }));
    // Runs the event loop a little longer, so changes still queued are handled before single
    // pixels are compared.
    QTest::qWait(100);
    EXPECT_EQ(fillOf(openChip), highlight);
    EXPECT_NE(fillOf(closedChip), highlight);
    shotOf("open_clicked");

    // Closed is the inactive tag here, so a right click that switched by mistake would show as 25
    // and 0.
    click(closedChip, Qt::RightButton);
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "Closed right-clicked");
    // The set's header is the parent index of its chips, and a click on it must not pick a tag.
    click(openChip.parent());
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "the set's header clicked");

    click(closedChip);
    expectPlaying({hallClosed, 25, foyerOff, 0}, "Closed clicked");
    EXPECT_TRUE(within([&] { return shownActiveTags() == std::vector<ObjectId>{closed}; }));

    // The scheduled opening at nine still takes over from the hand.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(clockWidget()->increaseButton(), Qt::LeftButton);
    // The next step counts on this rate: at 60 the simulated minute from 8:59 to nine takes one
    // real second, at 1 it would take sixty.
    ASSERT_EQ(clock()->rate(), 60u);
    // Set after the click on Closed, so the scheduled opening still lies ahead and is the later of
    // the two changes.
    setClock(QDate(2026, 3, 23), QTime(8, 59));
    pass(2000);
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "the opening at nine after Closed by hand");
    EXPECT_TRUE(within([&] { return shownActiveTags() == std::vector<ObjectId>{open}; }));
}

// Follows one editor through both of its endings, first committed and then abandoned, and compares
// the clock and the strip's label after each.
TEST_F(TagsAndClockByHand, TheStripsEditorJumpsTheDayByMouseAndKeyboard)
{
    setClock(QDate(2026, 3, 23), QTime(8, 0));
    play();
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closed at eight");
    SimulatedAbsoluteTimeWidget *strip = clockWidget();
    ASSERT_TRUE(strip->isVisible());
    SimulatedDateTimeEdit *editor = strip->editor();

    QTest::mouseClick(strip->dateTimeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The clicks below need the editor on screen, so the test ends here if it doesn't open.
    ASSERT_TRUE(within([&] { return editor->isVisible(); }));
    EXPECT_EQ(editor->calendar()->selection().selectedDate(), QDate(2026, 3, 23));
    // A click on the 25th, then the time typed in.
    Scheduling::CalendarWidget *calendar = editor->calendar();
    const Scheduling::ViewTransform &transform = calendar->page().viewTransform();
    const QPoint cell = calendar->page().layout().cellOf(QDate(2026, 3, 25));
    // The day's column and row become a unit square, which the page's transform scales to pixels
    // before the origin is added. With a scale of 40 by 30, cell (2, 3) would span (80, 90) to
    // (120, 120), and the click would go to (100, 105) plus the origin.
    const QRectF r = transform.transform.mapRect(QRectF(cell, QSizeF(1, 1))).translated(transform.contentOrigin());
    QTest::mouseClick(calendar->pageView(), Qt::LeftButton, {}, r.center().toPoint());
    EXPECT_EQ(calendar->selection().selectedDate(), QDate(2026, 3, 25));
    QTimeEdit *time = editor->timeEdit();
    // Up steps the section that is current, so the hour is chosen first; two steps then lead from
    // 8 to 10.
    time->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(time, Qt::Key_Up);
    QTest::keyClick(time, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(time->time().hour(), 10);
    EXPECT_TRUE(editor->window()->grab().save(QDir::tempPath() + QStringLiteral("/tags_by_hand_editor.png")));
    QTest::mouseClick(editor->commitButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(clock()->dateTime().date(), QDate(2026, 3, 25));
    // The clock runs on after the jump, so the hour is compared and not the full time.
    EXPECT_EQ(clock()->dateTime().time().hour(), 10);
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "jumped to ten on the 25th");
    EXPECT_EQ(strip->dateTimeButton()->text(), clock()->dateTime().toString(strip->displayFormat()));

    // Back before the opening; then the editor abandoned by a click outside.
    setClock(QDate(2026, 3, 25), QTime(7, 0));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "jumped back to seven");
    QTest::mouseClick(strip->dateTimeButton(), Qt::LeftButton);
    ASSERT_TRUE(within([&] { return editor->isVisible(); }));
    // Changes the selection without committing it. The clock must still show the 25th afterwards,
    // which proves that closing the editor this way drops the choice.
    calendar->selection().setSelectedDate(QDate(2026, 3, 27));
    QTest::mouseClick(engine()->gui()->contextWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(within([&] { return !editor->isVisible(); })) << "a click elsewhere closes the editor";
    EXPECT_EQ(clock()->dateTime().date(), QDate(2026, 3, 25));
    EXPECT_EQ(strip->dateTimeButton()->text(), clock()->dateTime().toString(strip->displayFormat()));

    // At the top rate the label keeps its four digits and the sign whole.
    for (int i = 0; i < 12; ++i)
        QTest::mouseClick(strip->increaseButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(clock()->rate(), 3600u);
    QLabel *rate = strip->rateLabel();
    EXPECT_EQ(rate->text(), QStringLiteral("Rate: 3600") + QChar(0x00D7));
    // A label narrower than its text would cut off the last sign, so its width is measured against
    // the text in the label's own font.
    EXPECT_GE(rate->width(), rate->fontMetrics().horizontalAdvance(rate->text()));
    shotOf("strip");
}

namespace {

constexpr const char *RealClockMarker = "TIRNEL_CLOCK_STRIP_CHILD";

} // namespace

// On a real X server, as a person works it: a click on the strip's date
// opens the editor with the keyboard in its time, the arrow keys set the
// hour, a click on Commit jumps the day; then a click on a tag's chip.
TEST_F(TagsAndClockByHand, OnARealServerTheEditorTakesTheKeyboardAndAChipTheClick)
{
    // The body below runs where runsInChild returns true; elsewhere the test ends here.
    if (!RealXDrag::runsInChild(RealClockMarker, QStringLiteral("1600x1000x24")))
        return;
    LumekGui *gui = engine()->gui();
    gui->hide();
    ASSERT_TRUE(RealXDrag::showAt(gui, QPoint(0, 0)));
    // Real key presses go to the active window, so it is activated before the keyboard is used.
    gui->activateWindow();
    setClock(QDate(2026, 3, 23), QTime(8, 0));
    play();
    QTest::qWait(300);
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closed at eight");
    SimulatedAbsoluteTimeWidget *strip = clockWidget();
    SimulatedDateTimeEdit *editor = strip->editor();
    QToolButton *button = strip->dateTimeButton();
    {
        // The block ends the pointer run before the next one starts, and finish() has to report
        // success before the result is looked at.
        RealXDrag::PointerRun pointer(RealXDrag::clickSteps(button, button->rect().center()));
        EXPECT_TRUE(pointer.finish());
    }
    ASSERT_TRUE(within([&] { return editor->isVisible(); })) << "the click opens the editor";
    QTest::qWait(200);
    QWidget *focus = QApplication::focusWidget();
    // A time edit holds an inner line edit, so the focus may be on either of the two.
    EXPECT_TRUE(focus == editor->timeEdit() || (focus && focus->parentWidget() == editor->timeEdit()))
        << "the keyboard goes to the time: " << (focus ? focus->metaObject()->className() : "nothing");
    {
        // The first pause keeps the two presses apart, the second leaves time for the last one to
        // arrive. No section is chosen here, so the hour must already be current when the editor
        // opens.
        RealXDrag::PointerRun keys(QStringList{QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("sleep"),
                                               QStringLiteral("0.2"), QStringLiteral("key"), QStringLiteral("Up"),
                                               QStringLiteral("sleep"), QStringLiteral("0.3")});
        EXPECT_TRUE(keys.finish());
    }
    EXPECT_EQ(editor->timeEdit()->time(), QTime(10, 0)) << "the hour stepped twice";
    QToolButton *commit = editor->commitButton();
    {
        RealXDrag::PointerRun pointer(RealXDrag::clickSteps(commit, commit->rect().center()));
        EXPECT_TRUE(pointer.finish());
    }
    EXPECT_TRUE(within([&] { return !editor->isVisible(); })) << "Commit closes the editor";
    EXPECT_EQ(clock()->dateTime().time().hour(), 10);
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "jumped to ten");

    const QModelIndex closedChip = chipOf(closed);
    ASSERT_TRUE(closedChip.isValid());
    {
        // The chip's rectangle is in viewport coordinates, so the viewport is the widget to click,
        // not the view around it.
        RealXDrag::PointerRun pointer(
            RealXDrag::clickSteps(chips->viewport(), chips->visualRect(closedChip).center()));
        EXPECT_TRUE(pointer.finish());
    }
    // At ten the schedule has the spaces open, yet the chip clicked by hand takes over.
    expectPlaying({hallClosed, 25, foyerOff, 0}, "Closed clicked");
    EXPECT_TRUE(within([&] { return shownActiveTags() == std::vector<ObjectId>{closed}; }));
    EXPECT_TRUE(gui->grab().save(QDir::tempPath() + QStringLiteral("/tags_by_hand_x.png")));
}

} // namespace scheduled_days
