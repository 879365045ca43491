// The About wizard from the main menu's "About": logos at their heights,
// the version with its revision, the build line, the three document cards;
// the release notes card and page exist only with "readme.html" beside the
// program or one folder above.

#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/about/about_helper.h"
#include "orbisk/shell/about_documents.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/svg_view.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"
#include "orbisk/helpers/helper_rich_text_view.h"

#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/util/running_version.h"
#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Gives the texts in the order of the page's cards, leaving out hidden ones. isVisible is also
// false while a parent is hidden, so the list means something only while the wizard is on screen.
QStringList visibleCardTexts(const AboutPage *page)
{
    QStringList texts;
    for (const CardButton *card : page->cards())
        if (card->isVisible())
            texts << card->text();
    return texts;
}

} // namespace

TEST(BuildStamps, AreTheCompilersTextsAndTheRevision)
{
    // The compiler pads a day below 10 with a space, so " 7" has to match as well as "17".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 0-9]\\d \\d{4}$")).match(buildDate()).hasMatch())
        << buildDate().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$")).match(buildTime()).hasMatch())
        << buildTime().toStdString();
    // Exactly seven lower-case hex digits or the word "unknown"; a longer hash or an added suffix
    // fails here.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9a-f]{7}|unknown)$")).match(buildRevision()).hasMatch());
    EXPECT_EQ(CreatorBlock::compiledOn(), buildDate());
}

TEST(AboutWizard, FromTheMainMenu)
{
    LumekApp &app = ShellTest::app();
    LumekGui *gui = app.engine()->gui();
    gui->resize(1200, 800);
    gui->show();
    QAction *about = app.fileAction(TarnixApp::AboutAction);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("About"));
    // The trigger and the checks are separate callbacks because the checks need the wizard that
    // the trigger brings up.
    EXPECT_TRUE(ShellTest::runWizardWhenShown<AboutHelper>(gui, [about] { about->trigger(); }, [&](AboutHelper *wizard) {
        EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("About Tirnel Orbisk"));
        EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), QStringLiteral("Close"));
        AboutPage *page = wizard->aboutPage();
        EXPECT_EQ(page->appLogo()->height(), int(dpiScaled(100)));
        EXPECT_EQ(page->vendorLogo()->height(), int(dpiScaled(30)));
        EXPECT_TRUE(page->appLogo()->renderer().isValid());
        EXPECT_TRUE(page->vendorLogo()->renderer().isValid());
        EXPECT_EQ(page->versionLabel()->text(),
                  runningSoftwareVersion().toString(true) + QStringLiteral(" (Revision %1)").arg(buildRevision()));
        EXPECT_EQ(page->buildLabel()->text(), QStringLiteral("Built on %1 %2").arg(buildTime(), buildDate()));
        EXPECT_TRUE(page->copyrightLabel()->text().contains(buildDate().right(4)));
        // The build tree lays both notes pages beside the test program.
        EXPECT_EQ(visibleCardTexts(page),
                  (QStringList{"Read the release notes", QStringLiteral("What's new in %1").arg(AboutDocuments::shortVersion()),
                               "View licences"}));
        EXPECT_TRUE(page->socialButtons().isEmpty()) << "no page addresses configured";
        EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("about_page.png")));

        // The licences load on first display, with the build's year.
        EXPECT_FALSE(wizard->licenceDocument()->isLoaded());
        // All three cards are visible here, so the indexes follow the list checked above: 2 is the
        // licences and 0 the release notes.
        QTest::mouseClick(page->cards().at(2), Qt::LeftButton);
        auto *licences = qobject_cast<HelperDocumentPage *>(wizard->currentPage());
        // A failed ASSERT returns from this callback only; the test function goes on and still
        // hides the window.
        ASSERT_NE(licences, nullptr);
        EXPECT_TRUE(wizard->licenceDocument()->isLoaded());
        EXPECT_FALSE(licences->view()->textBrowser()->document()->isEmpty());
        EXPECT_TRUE(ShellTest::frameButton(wizard, "backButton")->isVisible());
        EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("about_licences.png")));
        // A palette change reloads the licences already shown.
        const QString before = wizard->licenceDocument()->document()->toHtml();
        wizard->updatePalette();
        EXPECT_TRUE(wizard->licenceDocument()->isLoaded());
        // No colour was changed in between, so the reload has to give the same HTML; a reload that
        // added to the old text instead of replacing it would show here.
        EXPECT_EQ(wizard->licenceDocument()->document()->toHtml(), before);
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "backButton"));
        EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(page));

        QTest::mouseClick(page->cards().at(0), Qt::LeftButton);
        auto *notes = qobject_cast<HelperDocumentPage *>(wizard->currentPage());
        ASSERT_NE(notes, nullptr);
        // Each document has a page of its own rather than one page that is refilled.
        EXPECT_NE(notes, licences);
        // The wizard is finished from the document page, without going back to the first page.
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
    }));
    gui->hide();
}

// Run from a program folder of its own: nothing beside or above it, then the
// read-me above it, then beside it.
TEST(AboutWizard, ReleaseNotesOnlyWhenTheReadMeIsInstalled)
{
    // One test body plays two parts. The parent process makes an empty folder tree, runs this same
    // test from it in a child process and returns; the child, for which inFolderChild is true,
    // goes on to the real checks below.
    if (!ShellTest::inFolderChild()) {
        QTemporaryDir root;
        // Two levels deep, so that the folder above the program is also new and empty, and a
        // read-me written there stays inside the temporary root and goes with it.
        const QString bin = root.filePath(QStringLiteral("above/bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QString output;
        EXPECT_EQ(ShellTest::runTestFromFolder(bin, QStringLiteral("AboutWizard.ReleaseNotesOnly*"), &output), 0)
            << output.toStdString();
        // A filter that matches no test also ends with exit code 0, so the output has to show that
        // one test did run and pass.
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    LumekApp &app = ShellTest::app();
    LumekGui *gui = app.engine()->gui();
    gui->resize(1200, 800);
    gui->show();
    QAction *about = app.fileAction(TarnixApp::AboutAction);
    EXPECT_TRUE(ShellTest::runWizardWhenShown<AboutHelper>(gui, [about] { about->trigger(); }, [&](AboutHelper *wizard) {
        EXPECT_EQ(visibleCardTexts(wizard->aboutPage()), QStringList{"View licences"});
        // A missing document has no page at all, not merely a hidden card.
        EXPECT_EQ(wizard->findChildren<HelperDocumentPage *>().size(), 1) << "the licences only";
    }));
    gui->hide();
    const QString program = QCoreApplication::applicationDirPath();
    const QString above = QDir(program).absoluteFilePath(QStringLiteral(".."));
    // The order matters: the file written above is still there in the second round, so the path
    // check then shows that the read-me beside the program is preferred to the one above it.
    for (const QString &base : {above, program}) {
        SCOPED_TRACE(base.toStdString());
        QFile readMe(base + QStringLiteral("/readme.html"));
        ASSERT_TRUE(readMe.open(QIODevice::WriteOnly));
        readMe.write("<html><body><h1>Release notes</h1></body></html>");
        // Closing flushes the text to disk before AboutDocuments looks for the file and reads it.
        readMe.close();
        // A new database for each round, so that the count of 1 below stands for this round's
        // announcement alone.
        AnnouncementDatabase database(nullptr);
        AboutDocuments documents(&database);
        EXPECT_TRUE(documents.hasReleaseNotes());
        EXPECT_FALSE(documents.hasWhatsNew());
        // The path written may run through ".." and temporary folders may be links, so both sides
        // are made canonical before they are compared.
        EXPECT_EQ(QFileInfo(documents.readMePath()).canonicalFilePath(), QFileInfo(readMe).canonicalFilePath());
        EXPECT_EQ(database.count(), 1) << "the release notes are announced";
        EXPECT_EQ(documents.releaseNotes()->document()->toPlainText(), QStringLiteral("Release notes"));
    }
    QFile::remove(program + QStringLiteral("/readme.html"));
    QFile::remove(above + QStringLiteral("/readme.html"));
    // With both files gone, newly built documents find no release notes and announce nothing,
    // which shows that the announcement counted above came from the read-me.
    AnnouncementDatabase database(nullptr);
    AboutDocuments documents(&database);
    EXPECT_FALSE(documents.hasReleaseNotes());
    EXPECT_EQ(database.count(), 0);
}
