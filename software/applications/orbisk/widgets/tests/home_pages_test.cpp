// The home page as a new user meets it: the logos, the help buttons in grid
// order opening fixed addresses, the suggestions starting their walkthroughs
// and their menu, all over the run's one application.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/suggestion_delegates.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/home_widget.h"
#include "orbisk/widgets/suggestions_widget.h"
#include "orbisk/widgets/support_widget.h"
#include "orbisk/widgets/svg_view.h"
#include "orbisk/property_models/tests/url_catcher.h"

#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHoverEvent>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// QDir::mkpath also succeeds when the folder already exists, so a test can ask for a path without
// preparing anything. The callers leave the result of save() unchecked, so a picture that cannot
// be written fails no test.
QString homeShotPath(const char *name)
{
    const QString folder = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// Returns the full path, or an empty string when the file cannot be opened or is written short.
// The QFile is closed, and so flushed, when the function returns, which puts the bytes on disk
// before a view loads them.
QString writeSvg(const QTemporaryDir &folder, const char *name, const QByteArray &text)
{
    const QString path = folder.filePath(QLatin1String(name));
    QFile file(path);
    // write() returns the number of bytes taken, or -1 on an error, so one comparison covers both
    // a failed and a partial write.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

TEST(SvgViewTest, AMissingFileDrawsNothingAndAWideImageIsCentredAtItsAspect)
{
    QTemporaryDir folder;
    const QString wide = writeSvg(folder, "wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
<rect width="200" height="100" fill="#ff0000"/></svg>)");
    ASSERT_FALSE(wide.isEmpty());

    SvgView view;
    view.resize(100, 100);
    view.setFile(folder.filePath(QStringLiteral("missing.svg")));
    // Checked without running any events, so setFile() itself has to leave the pixmap null.
    EXPECT_TRUE(view.pixmap().isNull());
    view.resize(120, 80);
    QCoreApplication::sendPostedEvents();
    // Qt holds back the resize event of a hidden widget until it is shown, so this is where the
    // view has to handle a new size with no image loaded.
    view.show();
    EXPECT_TRUE(view.pixmap().isNull());

    view.resize(100, 100);
    view.setFile(wide);
    QCoreApplication::sendPostedEvents();
    // The smaller scale wins: min(100/200, 100/100) = 0.5, which turns 200 x 100 into 100 x 50.
    EXPECT_EQ(view.pixmap().size(), QSize(100, 50));
    const QImage shot = view.grab().toImage();
    // Centred in 100 rows, the 50 rows of the image leave about 25 empty ones above and below. Row
    // 50 is therefore red, while rows 10 and 90 lie in the bands.
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(50, 10), QColor(Qt::red)) << "above the image";
    EXPECT_NE(shot.pixelColor(50, 90), QColor(Qt::red)) << "below the image";
    // A wider widget than the image: the height decides.
    view.resize(300, 60);
    QCoreApplication::sendPostedEvents();
    // Here the scale is min(300/200, 60/100) = 0.6, hence 120 x 60.
    EXPECT_EQ(view.pixmap().size(), QSize(120, 60));
    // A file that no longer loads empties the view.
    view.setFile(writeSvg(folder, "broken.svg", "<svg"));
    // No events run between the call and this check, so the old pixmap has to go inside setFile()
    // and not in a later update.
    EXPECT_TRUE(view.pixmap().isNull());
    view.hide();
}

TEST(SupportLinks, OnlyAHostOrAnAddressComesFromTheSettings)
{
    // The setting supplies the host alone; the scheme and the path are fixed in the widget.
    EXPECT_EQ(SupportWidget::manualUrl(QStringLiteral("help.example.org")).toString(),
              "https://help.example.org/software_help/orbisk/Content/Home.htm");
    EXPECT_EQ(SupportWidget::supportPageUrl(QStringLiteral("www.example.org")).toString(),
              "https://www.example.org/support/orbisk/");
    EXPECT_EQ(SupportWidget::feedbackUrl(QStringLiteral("feedback@example.org")).toString(),
              "mailto:feedback@example.org");
    // Each entry departs from a bare host name: empty, another scheme, a path, a user part, a
    // port, a space, a leading hyphen, a query, dots alone or a fragment. The answer to each is an
    // empty URL, with no attempt to cut the text down to a usable host.
    for (const char *host : {"", "file:///etc/passwd", "example.org/other/page", "user@example.org",
                             "example.org:8080", "exa mple.org", "-example.org", "example.org?x=1", "..",
                             "javascript:alert(1)", "example.org#top", "/usr/bin/xterm"}) {
        // The checks below stand on the same lines for each entry, so the trace is what tells
        // which one failed.
        SCOPED_TRACE(host);
        EXPECT_TRUE(SupportWidget::manualUrl(QString::fromLatin1(host)).isEmpty());
        EXPECT_TRUE(SupportWidget::supportPageUrl(QString::fromLatin1(host)).isEmpty());
    }
    for (const char *address : {"", "nobody", "@example.org", "someone@", "a@b@example.org",
                                "someone@example.org?subject=hi", "someone@example.org&cc=x@y.org",
                                "some one@example.org", "someone@exa mple.org", "file:///x@example.org",
                                "someone@example.org/path"}) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(SupportWidget::feedbackUrl(QString::fromLatin1(address)).isEmpty());
    }
}

// Catches the walkthrough starts posted to the engine.
class WalkthroughCatcher : public QObject
{
public:
    // The filter is active for exactly the life of this object. The engine is kept as a plain
    // pointer and has to outlive the catcher, because the destructor still calls it.
    explicit WalkthroughCatcher(QObject *engine) : m_engine(engine) { engine->installEventFilter(this); }
    ~WalkthroughCatcher() override { m_engine->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type check is what makes the static_cast below valid; other events return false and
        // reach the engine as usual.
        if (event->type() != StartWalkthroughEvent::eventType())
            return false;
        started << static_cast<StartWalkthroughEvent *>(event)->walkthrough();
        // Returning true ends the delivery, so the engine does not receive the event and no
        // walkthrough starts during the test.
        return true;
    }
    // In order of arrival, with duplicates kept, so comparing the whole list also shows that a
    // start came only once.
    QList<QUuid> started;

private:
    QObject *m_engine;
};

// The application and the settings are references to objects that outlive a single test, so what
// SetUp or a test changes in them has to be put back before the next one. A new fixture object is
// made for each test, so the plain members start fresh.
class HomePages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The support widget's buttons depend on these three values, so they are in place before a
        // test builds one.
        settings.setValue(SupportWidget::HelpHostKey, QStringLiteral("help.example.org"));
        settings.setValue(SupportWidget::WebHostKey, QStringLiteral("www.example.org"));
        settings.setValue(SupportWidget::FeedbackAddressKey, QStringLiteral("feedback@example.org"));
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(app.newProject());
        QCoreApplication::processEvents();
        // The observer captures this fixture, so it must not stay installed beyond TearDown. It
        // records the wizard's name and returns 0 for each launch.
        WizardLauncher::setObserver([this](const WizardLauncher::Launch &launch) {
            launches << launch.wizard;
            return 0;
        });
    }
    void TearDown() override
    {
        // An empty function takes the place of the one holding a pointer to this fixture, which is
        // destroyed right after TearDown; a later launch would otherwise call into a dead object.
        WizardLauncher::setObserver({});
        for (const QString &key : {SupportWidget::HelpHostKey, SupportWidget::WebHostKey, SupportWidget::FeedbackAddressKey})
            settings.remove(key, false);
        // The tests may leave the project edited, and the close below is expected to succeed with
        // nothing saved, so the modified flag is cleared first.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    // Reads the grid row by row, left before right, and skips empty cells, so three buttons in two
    // rows give three texts. Each item found must hold a QPushButton, because the result of the
    // cast is used directly.
    static QStringList gridTexts(const SupportWidget &support)
    {
        QStringList texts;
        for (int row = 0; row < support.grid()->rowCount(); ++row)
            for (int column = 0; column < 2; ++column)
                if (QLayoutItem *item = support.grid()->itemAtPosition(row, column))
                    texts << qobject_cast<QPushButton *>(item->widget())->text();
        return texts;
    }
    LumekApp &app = ShellTest::app();
    VersionedSettings &settings = VersionedSettings::instance();
    QStringList launches;
};

TEST_F(HomePages, SupportButtonsInGridOrderOpenTheirAddressesAndStartTheWalkthroughs)
{
    SupportWidget support(app.engine());
    EXPECT_EQ(gridTexts(support),
              (QStringList{"Walkthroughs", "Online Manual", "Send Feedback", "Online Support"}));
    // The expected text comes from the same helper, so this pins the title, the empty shortcut and
    // the description, but not how the helper formats them.
    EXPECT_EQ(support.walkthroughsButton()->toolTip(),
              actionToolTip(QStringLiteral("Walkthroughs"), QKeySequence(),
                            QStringLiteral("Let Orbisk guide you through a task with step-by-step instructions")));
    // The walkthroughs button is not in this list, so an index here is one less than the place in
    // the grid: "Send Feedback" is third in the grid and has index 1. The size is asserted because
    // the next check indexes into the list.
    ASSERT_EQ(support.urlButtons().size(), 3u);
    EXPECT_EQ(support.urlButtons()[1]->toolTip(),
              actionToolTip(QStringLiteral("Send Feedback"), QKeySequence(),
                            QStringLiteral("Email us if you have feedback, questions or comments")));

    // Both schemes the buttons use are named: https for the manual and the support page, mailto
    // for the feedback. The catcher has to exist before the first click.
    UrlCatcher urls({QStringLiteral("https"), QStringLiteral("mailto")});
    for (SupportWidget::UrlButton *button : support.urlButtons())
        QTest::mouseClick(button, Qt::LeftButton);
    QStringList opened;
    for (const QUrl &url : urls.opened)
        opened << url.toString();
    EXPECT_EQ(opened, (QStringList{"https://help.example.org/software_help/orbisk/Content/Home.htm",
                                        "mailto:feedback@example.org", "https://www.example.org/support/orbisk/"}));
    QTest::mouseClick(support.walkthroughsButton(), Qt::LeftButton);
    // The list holds one entry after all four clicks, so the address buttons launched no wizard.
    EXPECT_EQ(launches, QStringList{"WalkthroughsHelper"});

    // An address that would carry a query gives no button; the next moves up.
    settings.setValue(SupportWidget::FeedbackAddressKey, QStringLiteral("feedback@example.org?body=x"));
    // A second widget is built because the address was changed after the first one had made its
    // buttons. TearDown removes the key, so the changed value does not stay.
    SupportWidget fewer(app.engine());
    EXPECT_EQ(gridTexts(fewer), (QStringList{"Walkthroughs", "Online Manual", "Online Support"}));
    // With three buttons, "Walkthroughs" and "Online Manual" fill row 0 and "Online Support" takes
    // cell (1, 0), where the feedback button was. Its index in urlButtons() drops from 2 to 1 as
    // well.
    EXPECT_EQ(fewer.grid()->itemAtPosition(1, 0)->widget(), fewer.urlButtons()[1]);
}

TEST_F(HomePages, ASuggestionClickStartsItsWalkthroughAndItsMenuIgnoresOrMarksIt)
{
    HomeWidget home(app.engine());
    home.resize(1000, 360);
    // The clicks below use visualRect(), which needs a view that has been laid out, so the page is
    // shown and the events run first.
    home.show();
    QCoreApplication::processEvents();
    QListView *view = home.suggestionsWidget()->view();
    QAbstractItemModel *model = view->model();
    ASSERT_GT(model->rowCount(), 1);

    // A click on a row with a walkthrough posts its start; the engine takes it.
    WalkthroughCatcher catcher(app.engine());
    // -1 stands for no row found. The loop ends at the first row whose walkthrough id is not null,
    // and the assertion after it keeps a negative row out of model->index().
    int guided = -1;
    for (int row = 0; row < model->rowCount() && guided < 0; ++row)
        if (!model->index(row, 0).data(SuggestionLibrary::WalkthroughRole).toUuid().isNull())
            guided = row;
    ASSERT_GE(guided, 0);
    const QModelIndex index = model->index(guided, 0);
    const QUuid walkthrough = index.data(SuggestionLibrary::WalkthroughRole).toUuid();
    // visualRect() is in viewport coordinates, so a card scrolled out of sight would put the click
    // outside the viewport.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    EXPECT_TRUE(catcher.started.isEmpty()) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(catcher.started, QList<QUuid>{walkthrough});

    // The menu: three checkable entries in order, from the row's roles.
    const QUuid suggestion = index.data(SuggestionLibrary::UuidRole).toUuid();
    const QPoint at = view->visualRect(index).center();
    // The caller owns the returned menu, and the unique_ptr deletes it at the end of the test. The
    // same menu is triggered several times below.
    std::unique_ptr<QMenu> menu(home.suggestionsWidget()->createContextMenu(at));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction *action : menu->actions()) {
        texts << action->text();
        EXPECT_TRUE(action->isCheckable());
        EXPECT_FALSE(action->isChecked());
    }
    EXPECT_EQ(texts, (QStringList{"Ignore in all projects", "Ignore in this project", "Mark as done"}));
    // No card lies at a negative position, and the answer is a null pointer, not an empty menu.
    EXPECT_EQ(home.suggestionsWidget()->createContextMenu(QPoint(-5, -5)), nullptr);

    // Looks the row up by its id on each call, because a changed state can move the card: open
    // cards come before done and ignored ones. A kept row number could then name another
    // suggestion. If the id is not found, the result is an invalid index, whose data reads as
    // false.
    auto rowOf = [&] {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(SuggestionLibrary::UuidRole).toUuid() == suggestion)
                return model->index(row, 0);
        return QModelIndex();
    };
    QUndoStack *stack = app.engine()->undoManager()->projectStack();
    // The stack belongs to the project and may already hold steps, so the checks compare with this
    // index and not with zero.
    const int steps = stack->index();
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(rowOf().data(SuggestionLibrary::IgnoredInProjectRole).toBool());
    EXPECT_EQ(rowOf().data(SuggestionLibrary::StateRole).value<SuggestionState>(), SuggestionIgnored);
    // Asserted, because the undo below must take back this very step and not an older one.
    ASSERT_EQ(stack->index(), steps + 1);
    stack->undo();
    EXPECT_FALSE(rowOf().data(SuggestionLibrary::IgnoredInProjectRole).toBool());

    // Ignored in all projects: a setting of the user, no undo step.
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(rowOf().data(SuggestionLibrary::IgnoredLocallyRole).toBool());
    // The undo above brought the index back to its starting value, and ignoring for the user adds
    // nothing to it.
    EXPECT_EQ(stack->index(), steps);
    // trigger() flips a checkable action, so the second call on the same entry takes the setting
    // back. Undo could not do that here.
    menu->actions().at(0)->trigger();
    EXPECT_FALSE(rowOf().data(SuggestionLibrary::IgnoredLocallyRole).toBool());

    menu->actions().at(2)->trigger();
    EXPECT_TRUE(rowOf().data(SuggestionLibrary::DoneInProjectRole).toBool());
    // Marking as done is a change of the project, so it adds one step again and undo reverts it.
    EXPECT_EQ(stack->index(), steps + 1);
    stack->undo();
    EXPECT_FALSE(rowOf().data(SuggestionLibrary::DoneInProjectRole).toBool());
    home.hide();
}

TEST_F(HomePages, AThemeSwitchReloadsTheLogosAndTheButtonPalette)
{
    LumekPreferences *preferences = app.engine()->preferences();
    // The preferences belong to the shared engine, so the theme found here is put back at the end.
    const QString theme = preferences->value(LumekPreferences::Theme).toString();
    // Set before the page is built, so that the later change to "light" is a real switch whichever
    // theme the run started with.
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
    HomeWidget home(app.engine());
    home.resize(900, 300);
    home.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(home.appLogo()->pixmap().isNull());
    ASSERT_FALSE(home.vendorLogo()->pixmap().isNull());
    // Kept as images because QImage compares by content, which lets the logos be checked against
    // those of the other theme.
    const QImage darkLogo = home.appLogo()->pixmap().toImage();
    const QImage darkVendor = home.vendorLogo()->pixmap().toImage();
    QPushButton *button = home.supportWidget()->urlButtons().at(0);
    // A default-constructed QPalette is the application's current one. Comparing with it needs no
    // fixed colours, and the same expression after the switch gives the new theme's colours.
    EXPECT_EQ(button->palette().color(QPalette::Button), QPalette().color(QPalette::Base));
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QPalette().color(QPalette::Text));

    preferences->setValue(LumekPreferences::Theme, QStringLiteral("light"));
    QCoreApplication::processEvents();
    EXPECT_NE(home.appLogo()->pixmap().toImage(), darkLogo);
    EXPECT_NE(home.vendorLogo()->pixmap().toImage(), darkVendor);
    EXPECT_EQ(button->palette().color(QPalette::Button), QPalette().color(QPalette::Base));
    EXPECT_EQ(home.supportWidget()->walkthroughsButton()->palette().color(QPalette::ButtonText),
              QPalette().color(QPalette::Text));
    home.grab().save(homeShotPath("home_page_light.png"));
    // Restored after the picture is saved, so home_page_light.png shows the light theme.
    preferences->setValue(LumekPreferences::Theme, theme);
    home.hide();
}

TEST_F(HomePages, TheHomePageWithOneSuggestionHovered)
{
    HomeWidget home(app.engine());
    home.resize(1100, 320);
    home.show();
    QCoreApplication::processEvents();
    QListView *view = home.suggestionsWidget()->view();
    QAbstractItemModel *model = view->model();
    ASSERT_GT(model->rowCount(), 2);
    int guided = -1;
    for (int row = 0; row < model->rowCount() && guided < 0; ++row)
        if (!model->index(row, 0).data(SuggestionLibrary::WalkthroughRole).toUuid().isNull())
            guided = row;
    ASSERT_GE(guided, 0);
    const QModelIndex hovered = model->index(guided, 0);
    // Row 1 when the hovered card is row 0, otherwise row 0, so the two cards always differ.
    const QModelIndex other = model->index(guided == 0 ? 1 : 0, 0);
    view->scrollTo(hovered);
    const QRect hoveredRect = view->visualRect(hovered);
    // The hover is made by hand and does not depend on where the real pointer is. Its old position
    // (-1, -1) lies outside, as if the pointer had just come in. sendEvent() delivers it at once,
    // so the event can live on the stack.
    QHoverEvent move(QEvent::HoverMove, hoveredRect.center(), QPoint(-1, -1));
    QCoreApplication::sendEvent(view->viewport(), &move);
    QCoreApplication::processEvents();

    // The viewport is grabbed, not the whole page, so that the rectangles from visualRect() are
    // valid positions in the image.
    const QImage shot = view->viewport()->grab().toImage();
    const QPalette palette = view->palette();
    // Inside the card, left of the texts.
    const QPoint inHovered(hoveredRect.left() + 12, hoveredRect.center().y());
    const QRect otherRect = view->visualRect(other);
    const QPoint inOther(otherRect.left() + 12, otherRect.center().y());
    // Only the card under the pointer has the alternate background; the other one keeps the base
    // colour.
    EXPECT_EQ(shot.pixelColor(inHovered), palette.color(QPalette::AlternateBase));
    EXPECT_EQ(shot.pixelColor(inOther), palette.color(QPalette::Base));
    const SuggestionItemDelegate &delegate = *home.suggestionsWidget()->delegate();
    EXPECT_EQ(delegate.actionText(), "Show me how...");
    // Cards side by side at the delegate's width, as high as the strip.
    EXPECT_EQ(hoveredRect.width(), delegate.sizeHint(QStyleOptionViewItem(), hovered).width());
    EXPECT_EQ(otherRect.top(), hoveredRect.top());
    home.grab().save(homeShotPath("home_page.png"));
    home.hide();
}

// The strip as a user sees it with a suggestion of each state: open ones
// first, then the done one, then those ignored in the project or by the
// user, which carry the ignored icon.
TEST_F(HomePages, TheSuggestionsListShowsOpenDoneAndIgnoredCards)
{
    // The three states are set before the page is built, so its first layout already has the cards
    // in their final order.
    SuggestionLibrary *library = app.engine()->suggestionLibrary();
    const QUuid patch(QStringLiteral("{D6975A1A-ED8A-4599-B481-4B1C555DAD7F}"));
    const QUuid space(QStringLiteral("{9B40399F-475F-4274-A120-0D1C12F40739}"));
    const QUuid scene(QStringLiteral("{43A1B26C-A128-483B-A7ED-911B59E360EB}"));
    QUndoStack *stack = app.engine()->undoManager()->projectStack();
    const int steps = stack->index();
    ASSERT_TRUE(library->setSuggestionDone(patch, true));
    ASSERT_TRUE(library->setSuggestionIgnored(space, true));
    // Not part of the undo stack, unlike the two calls above, so it has to be taken back by hand
    // at the end.
    library->setIgnoredLocally(scene, true);

    HomeWidget home(app.engine());
    // Wide enough for all seven cards side by side. The icons are cut out of a picture of the
    // viewport, so a card out of sight could not be compared.
    home.resize(2000, 320);
    home.show();
    QCoreApplication::processEvents();
    QListView *view = home.suggestionsWidget()->view();
    QAbstractItemModel *model = view->model();
    ASSERT_TRUE(view->viewport()->rect().contains(view->visualRect(model->index(model->rowCount() - 1, 0))))
        << "every card in sight";
    QStringList titles;
    std::vector<int> states;
    for (int row = 0; row < model->rowCount(); ++row) {
        titles << model->index(row, 0).data().toString();
        states.push_back(model->index(row, 0).data(SuggestionLibrary::StateRole).toInt());
    }
    EXPECT_EQ(titles, (QStringList{"Add a fixture", "Add a tag set", "Tag a scene", "Schedule an event",
                                   "Patch a fixture", "Add a space", "Add a scene"}));
    // Four open cards with 0, one done with 1 and two ignored with 3. Ignoring in the project and
    // ignoring for the user give the same state.
    EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 0, 1, 3, 3}));

    // The ignored cards' icon is not the done and open cards' check mark, and
    // an open card's check mark is not a done one's.
    const QImage shot = view->viewport()->grab().toImage();
    // Right of the title, where the card's icon sits.
    auto iconArea = [&](int row) {
        const QRect card = view->visualRect(model->index(row, 0));
        return shot.copy(QRect(card.right() - int(dpiScaled(48)), card.top() + int(dpiScaled(4)), int(dpiScaled(28)),
                               int(dpiScaled(56))));
    };
    // The two titles differ, so equal crops also show that no title text reaches into the compared
    // area.
    EXPECT_EQ(iconArea(0), iconArea(1)) << "two open cards";
    EXPECT_NE(iconArea(0), iconArea(4)) << "an open and a done card";
    EXPECT_NE(iconArea(0), iconArea(5)) << "an open and an ignored card";
    EXPECT_EQ(iconArea(5), iconArea(6)) << "ignored in the project or by the user";
    home.grab().save(homeShotPath("home_suggestions_states.png"));
    home.hide();

    // The user's setting is cleared directly and the project's changes are undone down to the
    // starting index, which leaves older steps on the stack alone.
    library->setIgnoredLocally(scene, false);
    while (stack->index() > steps)
        stack->undo();
    EXPECT_EQ(model->index(0, 0).data(SuggestionLibrary::StateRole).toInt(), 0);
}

} // namespace
