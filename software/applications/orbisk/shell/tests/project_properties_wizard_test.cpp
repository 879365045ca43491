// The project properties wizard over a real project under the program's
// undo manager, opened as the menu opens it: each Commit one undo step,
// none without a change, Cancel restoring what is stored.
#include "engine_edit_steps.h"

#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/project_properties/project_properties_helper.h"
#include "orbisk/helpers/project_properties/project_properties_pages.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/switch_control.h"

#include "lx_objects/project_properties.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Drives the project properties wizard through its own pages and compares the stored profile,
// locale and undo stack before and after. A test calls open, then choose to go from the menu to a
// page, edits that page's widgets and ends with commit or the page's cancel handler. Both return
// to the menu, from which choose can be called again. What is stored is read back from the
// database, not from the widgets, so a page that merely looks right does not pass.
class ProjectPropertiesWizard : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        wasShown = engine()->gui()->isVisible();
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard goes first, while its project is still open. The QPointer is null in a test
        // that never called open, and deleting null does nothing.
        delete wizard.data();
        engine()->gui()->setVisible(wasShown);
        ShellTest::closeProjectUnsaved();
    }
    bool wasShown = false;
    void open()
    {
        wizard = new ProjectPropertiesHelper(engine());
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->menuPage());
    }
    void choose(ProjectPropertiesMenuPage::Option option)
    {
        // Cards are looked up by the option value they carry, so a test does not depend on their
        // order or caption.
        CardButton *card = wizard->menuPage()->findItem(QVariant::fromValue(option));
        ASSERT_NE(card, nullptr);
        card->click();
        QCoreApplication::processEvents();
    }
    bool commit()
    {
        HelperPage *page = wizard->currentPage();
        // Runs the page's finish handler directly instead of clicking the button. The page is
        // fetched first because the handler may change the current page. A false result means the
        // wizard stays open, which is what the profile and locale pages return here.
        const bool closed = page->finishHandler()();
        QCoreApplication::processEvents();
        return closed;
    }
    // Returns a copy read afresh on each call, so a profile kept from before an edit can be
    // compared with the one after an undo.
    static ProjectProfile stored()
    {
        return Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, uint32_t(0))->profile();
    }
    static LocaleData storedLocale()
    {
        return Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, uint32_t(0))->locale;
    }
    // QUndoStack's count still includes undone commands until a new one is pushed, so the tests
    // compare counts before they call undo, and check stored values after it.
    int steps() const { return engine()->undoManager()->projectStack()->count(); }
    void shoot(const char *name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath(name))) << name;
    }

    QPointer<ProjectPropertiesHelper> wizard;
};

TEST_F(ProjectPropertiesWizard, TheMenuActionOpensItAndCloseEndsIt)
{
    QAction *action = engine()->helperLaunchActions()->action(7);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Edit Project Properties..."));
    bool seen = false;
    const int before = steps();
    const ProjectProfile original = stored();
    // The menu action starts the registered runner once the menu is done:
    // the wizard shows on its menu; an author committed there and Close
    // leave one undo step.
    bool done = false;
    // The steps inside the wizard run from a timer, so they are reached from whichever event loop
    // is running once the action has opened it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : engine()->gui()->findChildren<QWidget *>()) {
            auto *shown = qobject_cast<ProjectPropertiesHelper *>(widget);
            if (!shown || !shown->isVisible() || done)
                continue;
            // Set before the clicks: they process events, and a further timeout must not start the
            // same steps again.
            done = true;
            poll.stop();
            // The result is kept in a flag and checked after the wait, outside the callback.
            seen = shown->currentPage() == shown->menuPage() &&
                   shown->menuPage()->finishText() == QStringLiteral("Close") &&
                   shown->menuPage()->buttonMask() == HelperButton::Finish;
            shown->menuPage()->findItem(QVariant::fromValue(ProjectPropertiesMenuPage::Profile))->click();
            QCoreApplication::processEvents();
            shown->profilePage()->propertyWidget()->authorEdit()->setText(QStringLiteral("Day shift"));
            // The same button serves both pages. This click commits the profile and returns to the
            // menu; the next one, on the menu, is Close.
            shown->findChild<QPushButton *>(QStringLiteral("finishButton"))->click();
            QCoreApplication::processEvents();
            seen = seen && shown->currentPage() == shown->menuPage();
            shown->findChild<QPushButton *>(QStringLiteral("finishButton"))->click();
            return;
        }
    });
    poll.start();
    action->trigger();
    // Waits in 20 ms slices so the timer can fire, and gives up after 30 seconds instead of
    // hanging.
    for (QDeadlineTimer until(30000); !done && !until.hasExpired();)
        QTest::qWait(20);
    EXPECT_TRUE(done) << "the action showed no wizard";
    EXPECT_TRUE(seen);
    // Its loop ends, and the wizard is gone, before the check.
    for (QDeadlineTimer until(10000);
         engine()->gui()->findChild<ProjectPropertiesHelper *>() && !until.hasExpired();)
        QTest::qWait(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored().author, QStringLiteral("Day shift"));
    EXPECT_EQ(steps(), before + 1);
    engine()->undoManager()->projectStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(), original);
}

TEST_F(ProjectPropertiesWizard, EachProfileCommitIsOneStepAndNoChangeIsNone)
{
    open();
    choose(ProjectPropertiesMenuPage::Profile);
    ASSERT_EQ(wizard->currentPage(), wizard->profilePage());
    EXPECT_EQ(wizard->profilePage()->finishText(), QStringLiteral("Commit"));
    // The page keeps this form between visits, so the pointer stays in use each time the page is
    // entered again.
    ProjectProfilePropertiesWidget *form = wizard->profilePage()->propertyWidget();
    const int before = steps();
    const ProjectProfile original = stored();

    // Nothing changed: Commit goes back to the menu and adds no step.
    EXPECT_FALSE(commit());
    EXPECT_EQ(wizard->currentPage(), wizard->menuPage());
    EXPECT_EQ(steps(), before);

    choose(ProjectPropertiesMenuPage::Profile);
    // The line breaks test how each field is stored: name and author get a space in place of the
    // break, while the notes keep theirs.
    form->nameEdit()->setText(QStringLiteral("Atrium\nNorth"));
    form->authorEdit()->setText(QStringLiteral("Night\nshift"));
    form->notesEdit()->setPlainText(QStringLiteral("Two rooms\nand a stair"));
    shoot("project_properties_profile.png");
    EXPECT_FALSE(commit());
    EXPECT_EQ(steps(), before + 1);
    // Command indexes start at 0, so the old count is the index of the new command: with 3 steps
    // before, the new one is at index 3.
    EXPECT_EQ(engine()->undoManager()->projectStack()->text(before), QStringLiteral("Set Project Profile"));
    const ProjectProfile now = stored();
    EXPECT_EQ(now.name, QStringLiteral("Atrium North"));
    EXPECT_EQ(now.author, QStringLiteral("Night shift"));
    EXPECT_EQ(now.notes, QStringLiteral("Two rooms\nand a stair"));

    // The same text again, line break and all, is no change.
    choose(ProjectPropertiesMenuPage::Profile);
    form->nameEdit()->setText(QStringLiteral("Atrium\nNorth"));
    EXPECT_FALSE(commit());
    EXPECT_EQ(steps(), before + 1);

    // Cancel after an edit shows the stored profile again.
    choose(ProjectPropertiesMenuPage::Profile);
    form->authorEdit()->setText(QStringLiteral("Someone else"));
    // setText does not emit editingFinished, so it is sent by hand, as leaving the field would do.
    emit form->authorEdit()->editingFinished();
    EXPECT_FALSE(wizard->profilePage()->cancelHandler()());
    EXPECT_EQ(form->authorEdit()->text(), QStringLiteral("Night shift"));
    EXPECT_EQ(steps(), before + 1);

    // Undo takes the commit back.
    engine()->undoManager()->projectStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(), original);
}

TEST_F(ProjectPropertiesWizard, TheLocalePageShowsWhatIsStoredAndCommitsAChange)
{
    open();
    choose(ProjectPropertiesMenuPage::Locale);
    ProjectLocaleEditPage *page = wizard->localePage();
    ASSERT_EQ(wizard->currentPage(), page);
    // The order matters as well as the count, since the steps below pick formats by index: 0 is
    // day first, 1 is month first.
    ASSERT_EQ(page->dateFormatCombo()->count(), 2);
    EXPECT_EQ(page->dateFormatCombo()->itemText(0), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(page->dateFormatCombo()->itemText(1), QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(page->dateFormatCombo()->currentText(), storedLocale().dateFormat);
    const int before = steps();

    page->dateFormatCombo()->setCurrentIndex(1);
    // Two fields change, yet the commit below must add a single step holding both.
    page->clockSwitch()->setChecked(true);
    EXPECT_FALSE(commit());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->text(before), QStringLiteral("Set Locale"));
    EXPECT_EQ(storedLocale().dateFormat, QStringLiteral("MM/dd/yyyy"));
    EXPECT_TRUE(storedLocale().twelveHourClock);

    // Entered again after a cancelled edit, it shows the stored locale.
    choose(ProjectPropertiesMenuPage::Locale);
    // Index 0 differs from the stored month-first format, so the page would show the wrong text on
    // the next visit if the cancelled choice survived.
    page->dateFormatCombo()->setCurrentIndex(0);
    EXPECT_FALSE(page->cancelHandler()());
    choose(ProjectPropertiesMenuPage::Locale);
    EXPECT_EQ(page->dateFormatCombo()->currentText(), QStringLiteral("MM/dd/yyyy"));
    EXPECT_FALSE(commit());
    EXPECT_EQ(steps(), before + 1);

    // A stored format the list does not offer selects nothing.
    engine()->undoManager()->projectStack()->undo();
    QCoreApplication::processEvents();
    {
        // Writes straight to the database because the combo box cannot produce this format. The
        // transaction is committed and closed before the page is entered and reads it.
        Archive::EditTransaction edit(0);
        Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, 0)->locale.dateFormat =
            QStringLiteral("yyyy-MM-dd");
        edit.commit();
    }
    choose(ProjectPropertiesMenuPage::Locale);
    // An index of -1 is QComboBox's empty selection, so the page does not pass off the first
    // format as the stored one.
    EXPECT_EQ(page->dateFormatCombo()->currentIndex(), -1);
}

} // namespace
