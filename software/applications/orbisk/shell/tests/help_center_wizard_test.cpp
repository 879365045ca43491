// The help centre and the walkthroughs wizards: a topic's article with the
// home page behind it, the browser's history on the frame's buttons, missing
// help never blank, a walkthrough started only once the wizard has closed,
// and the reset question.

#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/help_center.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/helpers/help/help_center_helper.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/support_widget.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Each test gets its own small help tree of two pages that link to each other, while the
// application, engine and main window are shared by the tests and outlive the fixture.
class HelpCenterWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::app();
        gui()->resize(1200, 800);
        gui()->show();
        // The folders have to exist before the first write, because QFile creates a missing file
        // but not a missing directory.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("help/Topics")));
        // The link escapes the space as %20 while the file below is written with a plain space;
        // the two meet once the URL is decoded.
        write(QStringLiteral("Default.htm"), "<html><body><h1>Help</h1><p><a href=\"Topics/Scene%20Tagging.htm\">"
                                             "Scene tagging</a></p></body></html>");
        write(QStringLiteral("Topics/Scene Tagging.htm"),
              "<html><body><h1>Scene Tagging</h1><p><a href=\"../Default.htm\">Back to the start</a></p></body></html>");
    }
    // The window belongs to the engine, so it is hidden and not destroyed.
    void TearDown() override { gui()->hide(); }
    LumekAppEngine *engine() const { return ShellTest::app().engine(); }
    LumekGui *gui() const { return engine()->gui(); }
    // Takes a name relative to the help folder. A failed ASSERT here leaves only this function, so
    // SetUp goes on with the failure recorded. The file is closed when the function returns, so
    // the text is on disk before a browser loads it.
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(folder.filePath(QStringLiteral("help/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The name is relative to the temporary folder, hence the leading "help/" at the callers. The
    // file need not exist, which the missing page test relies on.
    QUrl page(const char *name) const { return QUrl::fromLocalFile(folder.filePath(QLatin1String(name))); }
    // The h1 is the first block of both pages, so the first line of the plain text tells which one
    // is loaded: "Scene Tagging\nBack to the start" gives "Scene Tagging". It is a std::string so
    // that a failure prints readable text.
    static std::string heading(const QTextBrowser *browser)
    {
        return browser->document()->toPlainText().section(QLatin1Char('\n'), 0, 0).toStdString();
    }
    QTemporaryDir folder;
};

// Collects the engine's log lines for the length of a scope. The log keeps a pointer to the list,
// so the destructor takes it out again before the list itself is destroyed; the scope must
// therefore outlive the code that logs into it.
struct LogScope
{
    LogScope() { EngineLog::install(&log); }
    ~LogScope() { EngineLog::install(nullptr); }
    // Compares the beginning only, since the walkthrough's id follows the name on the same line.
    bool started() const
    {
        return std::any_of(log.begin(), log.end(),
                           [](const QString &line) { return line.startsWith(QLatin1String("WalkthroughExecutor::start")); });
    }
    QStringList log;
};

} // namespace

// Through HelpCenter::showTopic, as the wizards' help does: the article in
// front, Back disabled until a link is followed, Home to the home page.
TEST_F(HelpCenterWizard, ATopicOpensItsArticleWithTheHomePageBehind)
{
    const QUrl topic = page("help/Topics/Scene Tagging.htm");
    HelpCenter::setWindowRunner(nullptr);
    // The topic table names installed pages; this one is the test's own.
    EXPECT_TRUE(ShellTest::runWizardWhenShown<HelpCenterHelper>(
        gui(), [&] { WizardLauncher::exec(engine(), QStringLiteral("HelpCenterHelper"), {topic}); },
        [&](HelpCenterHelper *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Help Center"));
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->articlePage()));
            QTextBrowser *browser = wizard->articlePage()->browser();
            EXPECT_EQ(heading(browser), "Scene Tagging");
            EXPECT_FALSE(ShellTest::frameButton(wizard, "backButton")->isEnabled())
                << "the home page behind was never shown and the browser has no history";
            EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), QStringLiteral("Close"));
            EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("help_article.png")));

            // Stands for a click on the article's link. The relative address is resolved against
            // the current page in Topics, so it leads to help/Default.htm, and the browser gains
            // its first history entry.
            browser->setSource(QUrl(QStringLiteral("../Default.htm")));
            EXPECT_EQ(heading(browser), "Help");
            EXPECT_TRUE(ShellTest::frameButton(wizard, "backButton")->isEnabled());
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "backButton"));
            EXPECT_EQ(heading(browser), "Scene Tagging") << "Back follows the browser's history";
            EXPECT_TRUE(ShellTest::frameButton(wizard, "nextButton")->isVisible());
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "nextButton"));
            EXPECT_EQ(heading(browser), "Help");

            // Home leaves the article page altogether, where Back and Next above only moved the
            // browser within it.
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "homeButton"));
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->homePage()));
            QStringList cards;
            for (CardButton *card : wizard->homePage()->cards())
                cards << card->text();
            // The order counts as well as the texts, because the clicks on cards pick them by
            // index: 0 for the documentation, 1 for the walkthroughs.
            EXPECT_EQ(cards, (QStringList{"Browse the documentation", "Walkthroughs"}));
            EXPECT_TRUE(wizard->homePage()->mailLabel()->text().contains(
                QStringLiteral("href=\"mailto:%1\"").arg(SupportWidget::feedbackAddress())));
            EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("help_home.png")));

            // The documentation opens the installed help's home page anew.
            QTest::mouseClick(wizard->homePage()->cards().at(0), Qt::LeftButton);
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->articlePage()));
            EXPECT_EQ(browser->source(), HelpCenter::defaultPageUrl());
            // The visits made above are gone from the history, so Back cannot lead from the
            // installed help into the earlier article.
            EXPECT_FALSE(browser->isBackwardAvailable());
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "finishButton"));
        }));

    // The help service itself, with no page for the topic: the home page.
    EXPECT_TRUE(ShellTest::runWizardWhenShown<HelpCenterHelper>(
        gui(), [&] { engine()->helpCenter()->showTopic(QStringLiteral("no such topic")); },
        [&](HelpCenterHelper *wizard) {
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->homePage()));
            EXPECT_EQ(wizard->articlePage()->source(), HelpCenter::defaultPageUrl()) << "loaded on start";
        }));
}

// Help that is not installed: the home page in front, never a blank article.
TEST_F(HelpCenterWizard, MissingHelpIsSaid)
{
    // SetUp never writes this page, so the URL is well formed but has no file behind it.
    const QUrl missing = page("help/Topics/Missing.htm");
    EXPECT_TRUE(ShellTest::runWizardWhenShown<HelpCenterHelper>(
        gui(), [&] { WizardLauncher::exec(engine(), QStringLiteral("HelpCenterHelper"), {missing}); },
        [&](HelpCenterHelper *wizard) {
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->homePage()));
            // The wizard opened on its home page, so the article page is given the missing address
            // directly to see its own message. That text names the path with the platform's
            // separators, hence the conversion before the comparison.
            wizard->articlePage()->setSource(missing);
            const QString text = wizard->articlePage()->browser()->toPlainText();
            EXPECT_TRUE(text.contains(QLatin1String("could not be found"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(missing.toLocalFile()))) << text.toStdString();
        }));
}

// From the Home tab's "Walkthroughs": a row closes the wizard as accepted and
// the walkthrough starts after the wizard has gone.
TEST_F(HelpCenterWizard, AWalkthroughStartsAfterTheWizardHasClosed)
{
    ASSERT_TRUE(ShellTest::app().newProject());
    auto *support = gui()->findChild<SupportWidget *>();
    ASSERT_NE(support, nullptr);
    auto *button = support->findChild<QPushButton *>(QStringLiteral("walkthroughsButton"));
    ASSERT_NE(button, nullptr);
    LogScope log;
    // Starts as true so that the check below fails if the wizard's callback never runs; for the
    // same reason the chosen id starts out null.
    bool startedInside = true;
    QUuid chosen;
    EXPECT_TRUE(ShellTest::runWizardWhenShown<WalkthroughsHelper>(
        gui(), [&] { button->click(); },
        [&](WalkthroughsHelper *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Walkthroughs"));
            QListView *view = wizard->page()->view();
            EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("walkthroughs_page.png")));
            // Takes the first row that is enabled and stops there, because the click ends the
            // wizard. If no row is enabled, the id stays null and the ASSERT after the run reports
            // it.
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, 0);
                if (!(index.flags() & Qt::ItemIsEnabled))
                    continue;
                // The id is read before the click, while the wizard and its model are certain to
                // be there.
                chosen = index.data(Qt::UserRole + 1).toUuid();
                // Item views take mouse events on their viewport, and visualRect gives its
                // rectangle in the viewport's coordinates.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
                break;
            }
            // Sampled right after the click and still inside the wizard's callback, so a start
            // made directly by the click would be caught.
            startedInside = log.started();
        }));
    ASSERT_FALSE(chosen.isNull()) << "a new project offers a walkthrough";
    EXPECT_FALSE(startedInside) << "queued until the wizard's loop ended";
    // Keeps the event loop running for up to ten seconds, which gives the queued start its chance
    // to run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.started(); }, 10000));
    EXPECT_TRUE(log.log.contains(QStringLiteral("WalkthroughExecutor::start ") + chosen.toString(QUuid::WithBraces)));
    // The executor belongs to the shared engine, so the walkthrough is ended before its project is
    // closed and the next test begins.
    engine()->walkthroughExecutor()->finish();
    ShellTest::closeProjectUnsaved();
}

// Declining the reset question leaves the seen flags; Reset clears them.
TEST_F(HelpCenterWizard, ResetAsksFirst)
{
    VersionedSettings &settings = *engine()->versionedSettings();
    const QUuid walkthrough = LumekAppEngine::firstProjectWalkthrough();
    for (const char *answer : {"Cancel", "Reset"}) {
        SCOPED_TRACE(answer);
        // Set anew in each round, so both answers begin with a walkthrough that counts as seen.
        setWalkthroughSeen(settings, walkthrough);
        // A fresh reply for each round, so a title left from the first question cannot satisfy the
        // check in the second.
        ShellTest::OverlayReply reply;
        EXPECT_TRUE(ShellTest::runWizardWhenShown<HelpCenterHelper>(
            gui(), [&] { WizardLauncher::exec(engine(), QStringLiteral("HelpCenterHelper")); },
            [&](HelpCenterHelper *wizard) {
                QTest::mouseClick(wizard->homePage()->cards().at(1), Qt::LeftButton);
                ASSERT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->walkthroughsPage()));
                // Armed before the click, so the answer is already waiting when the question
                // opens.
                reply.arm(wizard, QLatin1String(answer));
                QTest::mouseClick(wizard->walkthroughsPage()->resetButton(), Qt::LeftButton);
            }));
        EXPECT_EQ(reply.title, QStringLiteral("Do you want to reset all of the walkthrough triggers?"));
        // The right side is the expected flag: true for "Cancel", where the walkthrough stays
        // seen, and false for "Reset".
        EXPECT_EQ(walkthroughSeen(settings, walkthrough), QLatin1String(answer) == QLatin1String("Cancel"));
    }
}
