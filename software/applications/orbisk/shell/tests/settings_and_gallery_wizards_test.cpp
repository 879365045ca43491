/*
 * Drives the preferences, software update and gallery wizards inside one shared host window and
 * checks their pages, buttons, stored values and links, saving screenshots on the way. The
 * fixtures follow one cycle: SetUp makes a project and shows the host, the test creates a wizard
 * as the host's child, and TearDown deletes the wizard before it hides the host and closes the
 * project unsaved. Events are processed by hand after showing, clicking and hiding, so the checks
 * that follow see the settled state. The last test goes through WizardLauncher instead, first with
 * an observer that records the launches and then with the real wizards running in their own loops.
 */
#include "release_feed_peer.h"
#include "shell_test_support.h"

#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/helpers/preferences/preferences_helper.h"
#include "orbisk/helpers/style_helper/style_helper.h"
#include "orbisk/helpers/update_software/software_release_pages.h"
#include "orbisk/helpers/update_software/update_software_helper.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/property_models/tests/url_catcher.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/information_popup_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_core/network/version_checker.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace settings_wizards_test {

// Polls the condition until it holds or the time is up, and returns its final value. The condition
// runs at least twice, so it must be repeatable and free of side effects.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    for (QDeadlineTimer until(timeoutMs); !done() && !until.hasExpired();)
        QTest::qWait(10);
    // Asked once more after the loop, so a condition that came true during the last 10 ms still
    // counts.
    return done();
}

// Searches all descendants by object name, and gives null when no push button carries it. A hidden
// button is found too, which lets the tests check that it is not visible.
QPushButton *frameButton(QWidget *wizard, const char *name)
{
    return wizard->findChild<QPushButton *>(QLatin1String(name));
}

// The last entry of the page history is the page being shown; -1 stands for an empty history.
HelperPageId currentId(const HelperWidget &wizard)
{
    return wizard.pageHistory().empty() ? -1 : wizard.pageHistory().back().id;
}

// The window the wizards of these tests cover, as they cover the main
// window in the program; the main window itself stays as the other suites
// expect it.
QWidget &hostWindow()
{
    // Built on the first call, because a QWidget can only be made once the application object
    // exists. It is not deleted, so the same window serves all tests and no widget destructor runs
    // after the application is gone.
    static QWidget *host = [] {
        auto *made = new QWidget;
        // The fixed size keeps the screenshots alike from run to run.
        made->resize(1280, 800);
        return made;
    }();
    return *host;
}

void showMainWindow()
{
    hostWindow().show();
    QCoreApplication::processEvents();
}

void hideMainWindow()
{
    hostWindow().hide();
    QCoreApplication::processEvents();
}

// The picture is taken of the whole host window, whichever widget is passed, so it shows the
// wizard in its place over the host.
void shoot(QWidget *, const char *name)
{
    QCoreApplication::processEvents();
    // A picture that can't be written fails the test but lets it go on.
    EXPECT_TRUE(hostWindow().grab().save(ShellTest::shotPath((std::string(name) + ".png").c_str()))) << name;
}

// The program's own preferences, as the stored file holds them.
QMap<QString, QVariant> storedPreferences()
{
    QSettings &settings = VersionedSettings::instance().settings();
    // Writes out pending changes and takes in what the file holds, so the snapshot reflects
    // storage and not just memory.
    settings.sync();
    QMap<QString, QVariant> stored;
    // The text is looked for anywhere in the key, since other groups may come before it; the
    // storage test cuts these off again.
    for (const QString &key : settings.allKeys())
        if (key.contains(QLatin1String("Preference/")))
            stored.insert(key, settings.value(key));
    return stored;
}

// The preferences belong to the engine, which outlives a single test, so both SetUp and TearDown
// put theme and fade time to the same known values.
class PreferencesWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        showMainWindow();
        preferences = app.engine()->preferences();
        preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
        // Fade times are in milliseconds: 2000 here is two seconds, and "3.5s" typed into the
        // field is stored as 3500.
        preferences->setValue(LumekPreferences::DefaultFadeTime, qlonglong(2000));
        // The feed address is static and shared by all models, so it is kept here and put back in
        // TearDown.
        previousFeed = PreferencesPropertyModel::releaseFeedAddress();
    }
    void TearDown() override
    {
        // The wizard goes first, so no open page reacts to the values being reset below. If it has
        // already been deleted, the QPointer holds null and the delete does nothing.
        delete wizard.data();
        preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
        preferences->setValue(LumekPreferences::DefaultFadeTime, qlonglong(2000));
        preferences->setValue(LumekPreferences::NotifyBetaReleases, false);
        PreferencesPropertyModel::setReleaseFeedAddress(previousFeed);
        hideMainWindow();
        ShellTest::closeProjectUnsaved();
    }
    // Shows the wizard and picks up its page. A test sets its feed address and any special stored
    // value before calling this, so that the page is built from them.
    void open()
    {
        wizard = new PreferencesHelper(app.engine(), &hostWindow());
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
        page = qobject_cast<PreferencesPage *>(wizard->currentPage());
        ASSERT_NE(page, nullptr);
    }
    LumekApp &app = ShellTest::app();
    LumekPreferences *preferences = nullptr;
    QPointer<PreferencesHelper> wizard;
    // Taken from the current wizard by open(), so it is only usable while that wizard exists.
    PreferencesPage *page = nullptr;
    QString previousFeed;
};

TEST_F(PreferencesWizard, EachChangeIsStoredAtOnceAndOnlyWhenItChanges)
{
    PreferencesPropertyModel::setReleaseFeedAddress(QStringLiteral("http://127.0.0.1:9/feed"));
    open();
    PreferencesPropertyWidget *widget = page->propertyWidget();
    EXPECT_EQ(wizard->headerLabel()->text(), "Preferences");
    // Mask 4 goes with the finish button alone, as the next lines check; the release details page
    // has mask 5 when Back is offered as well.
    EXPECT_EQ(page->buttonMask(), 4);
    EXPECT_TRUE(frameButton(wizard, "finishButton")->isVisible());
    EXPECT_EQ(frameButton(wizard, "finishButton")->text(), "Close");
    for (const char *hidden : {"backButton", "nextButton", "cancelButton"})
        EXPECT_FALSE(frameButton(wizard, hidden)->isVisible()) << hidden;
    QComboBox *theme = widget->themeCombo();
    ASSERT_EQ(theme->count(), 2);
    EXPECT_EQ(theme->itemText(0), "Light");
    // The item data is the value that gets stored, while the item text is only the label.
    EXPECT_EQ(theme->itemData(0).toString(), "light");
    EXPECT_EQ(theme->itemText(1), "Dark");
    EXPECT_EQ(theme->currentIndex(), 1);
    EXPECT_EQ(widget->fadeEdit()->time(), 2000);
    EXPECT_TRUE(widget->betaSwitch()->isVisible());
    EXPECT_EQ(widget->betaLabel()->text(), "Do you want to be notified about beta releases?");
    shoot(wizard, "preferences_wizard_dark");

    // Taken after the wizard has opened, so anything written while opening does not count as a
    // change made by the user.
    const QMap<QString, QVariant> before = storedPreferences();
    QSignalSpy changes(preferences, &Preferences::valueChanged);
    // The shown theme chosen again writes nothing.
    emit theme->activated(1);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(storedPreferences(), before);

    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test moves the index and then emits the signal itself.
    theme->setCurrentIndex(0);
    emit theme->activated(0);
    EXPECT_EQ(preferences->value(LumekPreferences::Theme).toString(), "light");
    widget->fadeEdit()->setFocus();
    // Selecting everything makes the typed text replace the old time instead of being added to it.
    widget->fadeEdit()->selectAll();
    QTest::keyClicks(widget->fadeEdit(), QStringLiteral("3.5s"));
    // Leaving the field ends the edit (Return would also close the wizard).
    QTest::keyClick(widget->fadeEdit(), Qt::Key_Tab);
    EXPECT_EQ(preferences->value(LumekPreferences::DefaultFadeTime).toLongLong(), 3500);
    // A click toggles the switch, so this relies on the beta preference being off beforehand;
    // TearDown turns it off again.
    widget->betaSwitch()->click();
    EXPECT_TRUE(preferences->value(LumekPreferences::NotifyBetaReleases).toBool());
    // A set, because one preference may signal more than once; what counts is that exactly these
    // three ids changed.
    std::set<int> ids;
    for (const QList<QVariant> &change : changes)
        ids.insert(change.at(0).toInt());
    EXPECT_EQ(ids, (std::set<int>{0, 8, 9}));
    // The window repaints in the light palette at once, the wizard over it.
    EXPECT_TRUE(wizard->isVisible());
    // Lightness runs from 0 to 255, so a value above 128 lies in the light half.
    EXPECT_GT(wizard->palette().color(QPalette::Window).lightness(), 128);
    shoot(wizard, "preferences_wizard_light");

    QMap<QString, QVariant> after = storedPreferences();
    // Collects keys that are new or hold another value than before. Only the last three parts of a
    // key are kept, so ".../Preference/System/Theme" becomes "Preference/System/Theme"; a key that
    // was removed would not show up here.
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()) || before.value(it.key()) != it.value())
            changed.append(it.key().section(QLatin1Char('/'), -3));
    // The map is ordered by full key, so sorting the shortened names makes the comparison
    // independent of the groups cut off.
    changed.sort();
    EXPECT_EQ(changed, (QStringList{"Preference/Scenes/DefaultFadeTime", "Preference/System/Theme",
                                    "Preference/UpdateSoftware/NotifyBetaReleases"}));

    // Return closes it; every change is kept and there is nothing to undo.
    QTest::keyClick(wizard, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(preferences->value(LumekPreferences::Theme).toString(), "light");
}

TEST_F(PreferencesWizard, ShowsWhatIsStoredAndHidesTheBetaQuestionWithoutAFeed)
{
    PreferencesPropertyModel::setReleaseFeedAddress(QString());
    // Matches the data of neither combo item, and setValue is called directly, so the wizard meets
    // it as an already stored value.
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("Sepia"));
    open();
    PreferencesPropertyWidget *widget = page->propertyWidget();
    EXPECT_EQ(widget->themeCombo()->currentIndex(), -1) << "a value of neither kind selects nothing";
    EXPECT_FALSE(widget->betaSwitch()->isVisible());
    EXPECT_FALSE(widget->betaLabel()->isVisible());
    // Escape does nothing on a wizard without Cancel; Return closes it.
    QTest::keyClick(wizard, Qt::Key_Escape);
    EXPECT_TRUE(wizard->isVisible());
}

using ShellTest::ReleaseFeedPeer;

SoftwareVersion version(const char *text)
{
    return SoftwareVersion::fromString(QString::fromLatin1(text));
}

// Builds one release element. The notes are escaped here, so "<b>Big</b>" travels as
// "&lt;b&gt;Big&lt;/b&gt;" and is text to the XML reader, whereas the page address is inserted as
// given and must already be escaped by the caller.
QByteArray release(const char *text, const QByteArray &notes, const QByteArray &page)
{
    return QByteArray("<release version=\"") + text + "\"><notes>" + QString::fromUtf8(notes).toHtmlEscaped().toUtf8() +
           "</notes><platform os=\"win32\"><downloadpage>" + page + "</downloadpage></platform></release>";
}

// The feed's two newer releases, read by the real monitor.
class SoftwareUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::app().newProject());
        showMainWindow();
        ASSERT_NE(feed.port(), 0) << "python3 comes from scripts/install-deps.sh";
        // The feed is registered before the monitor that asks for it is made. The first release
        // carries a script, a remote image and an address with quotes and angle brackets, the
        // second an address that is no web link; the tests check how each is shown.
        feed.addFeed(QStringLiteral("feed.xml"),
                     "<releases>" +
                         release("2.1.3",
                                 "<p>Fixes</p><script>document.title='x'</script>"
                                 "<img src=\"http://127.0.0.2/tracker.png\">",
                                 "https://127.0.0.1/dl/2.1.3?a=&quot;b&quot;&amp;c=&lt;i&gt;") +
                         release("3.0.0", "<b>Big</b>", "javascript:alert(1)") + "</releases>");
        // The running version is given as 2.1.0, so both releases in the feed are newer.
        monitor = std::make_unique<OnlineNotificationMonitor>(nullptr, &announcements, version("2.1.0"),
                                                              feed.url(QStringLiteral("/feeds/feed.xml")),
                                                              [] { return false; });
        QSignalSpy read(monitor->versionChecker(), &VersionChecker::releaseDataAvailable);
        // Reading the feed needs the event loop, which waitFor runs; the signal count is used, so
        // it does not matter when within the 20 seconds the answer comes.
        ASSERT_TRUE(waitFor([&] { return read.count() > 0; }, 20000));
        // The order matters as well as the content: a later test keeps only the first entry and
        // expects it to be 2.1.3.
        ASSERT_EQ(monitor->releases(), (std::vector<SoftwareVersion>{version("2.1.3"), version("3.0.0")}));
    }
    void TearDown() override
    {
        delete wizard.data();
        hideMainWindow();
        ShellTest::closeProjectUnsaved();
    }
    void open(const SoftwareReleaseList &list)
    {
        wizard = new UpdateSoftwareHelper(nullptr, list, &hostWindow());
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the monitor goes before the announcements it was
    // given a pointer to and before the peer that serves its feed. Keep this order.
    ReleaseFeedPeer feed;
    AnnouncementDatabase announcements{nullptr};
    std::unique_ptr<OnlineNotificationMonitor> monitor;
    QPointer<UpdateSoftwareHelper> wizard;
};

TEST_F(SoftwareUpdate, ListsTheReleasesThenShowsOnesNotesAndItsLink)
{
    // Lives for the whole test, so addresses handed to the desktop land in its list instead of
    // opening a browser.
    UrlCatcher links;
    open(SoftwareReleaseList::fromMonitor(monitor.get()));
    ASSERT_EQ(currentId(*wizard), UpdateSoftwareHelper::ReleasesPage);
    auto *list = qobject_cast<HelperMenuPage *>(wizard->currentPage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->buttonMask(), 4);
    EXPECT_EQ(list->itemCount(), 2);
    EXPECT_TRUE(list->header()->title().startsWith("There are new releases of "));
    EXPECT_EQ(list->header()->subtitle(), "The following versions are available:");
    EXPECT_EQ(frameButton(wizard, "finishButton")->text(), "Close");
    EXPECT_TRUE(wizard->headerLabel()->text().startsWith("Update "));
    // Menu items are looked up by the packed version number, the same form that
    // packSoftwareVersion yields.
    CardButton *first = list->findItem(QVariant(packSoftwareVersion(version("2.1.3"))));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), version("2.1.3").toString(false));
    shoot(wizard, "update_software_list");

    first->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(currentId(*wizard), UpdateSoftwareHelper::DetailsPage);
    SoftwareReleaseDetailsPage *details = wizard->detailsPage();
    EXPECT_EQ(details->buttonMask(), 5);
    EXPECT_EQ(details->release(), version("2.1.3"));
    EXPECT_EQ(details->titleLabel()->text(), version("2.1.3").toString(false) + " is available to download");
    const QString notes = details->notesBrowser()->toPlainText();
    EXPECT_TRUE(notes.contains("Fixes"));
    EXPECT_FALSE(notes.contains("document.title")) << "a script is no text to show";
    // With openLinks off, a link inside the notes does not make the browser widget load its
    // target.
    EXPECT_FALSE(details->notesBrowser()->openLinks());
    // The notes name this very image; an invalid result means it is not fetched from the address
    // in the feed.
    EXPECT_FALSE(details->notesBrowser()->loadResource(QTextDocument::ImageResource, QUrl("http://127.0.0.2/tracker.png")).isValid());
    // After the XML is read, the address holds real quotes and a real tag. Unescaped in the
    // label's rich text, the quote would end the href and the tag would be taken as markup.
    const QString link = details->linkLabel()->text();
    EXPECT_FALSE(link.contains("\"b\"")) << link.toStdString();
    EXPECT_FALSE(link.contains("<i>")) << link.toStdString();
    shoot(wizard, "update_software_details");

    // The link opens through the desktop, caught here.
    const QUrl expected = monitor->downloadUrl(version("2.1.3"));
    ASSERT_EQ(expected.scheme(), "https");
    // The signal is emitted directly, standing in for a click on the rich text. The second
    // emission uses a file address, and the count staying at 1 shows that it was ignored.
    emit details->linkLabel()->linkActivated(expected.toString(QUrl::FullyEncoded));
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened.at(0), expected);
    emit details->linkLabel()->linkActivated(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(links.opened.size(), 1) << "only web links open";

    frameButton(wizard, "backButton")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(currentId(*wizard), UpdateSoftwareHelper::ReleasesPage);

    // A release whose link is no web address shows no link.
    list->findItem(QVariant(packSoftwareVersion(version("3.0.0"))))->click();
    QCoreApplication::processEvents();
    // The same page object showed 2.1.3 a moment ago, so this also checks that the previous link
    // does not linger.
    EXPECT_TRUE(details->linkLabel()->text().isEmpty());
    EXPECT_TRUE(details->notesBrowser()->toPlainText().contains("Big"));
}

TEST_F(SoftwareUpdate, OneReleaseOpensOnItsDetailsAndNoneOnAnEmptyList)
{
    SoftwareReleaseList one = SoftwareReleaseList::fromMonitor(monitor.get());
    // Keeps the first entry, 2.1.3. With a single release the wizard skips the list, so there is
    // no page to go back to and the mask is 4 instead of 5.
    one.versions.resize(1);
    open(one);
    EXPECT_EQ(currentId(*wizard), UpdateSoftwareHelper::DetailsPage);
    EXPECT_EQ(wizard->detailsPage()->buttonMask(), 4);
    EXPECT_FALSE(frameButton(wizard, "backButton")->isVisible());
    EXPECT_EQ(wizard->detailsPage()->release(), version("2.1.3"));
    // open() overwrites the pointer, so the first wizard is deleted here before the second is
    // made.
    delete wizard.data();

    // An empty list still opens on the menu page, just without items.
    open(SoftwareReleaseList{});
    auto *list = qobject_cast<HelperMenuPage *>(wizard->currentPage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount(), 0);
}

TEST(SoftwareReleaseLinks, OnlyHttpsAddressesEscaped)
{
    struct Case
    {
        const char *url;
        const char *html;
    };
    // An empty html means that no link is shown. In the second case the URL encoding turns the
    // quote into %22 and the angle brackets into %3C and %3E, and the HTML escaping then turns &
    // into &amp;, in both the href and the visible text.
    const Case cases[] = {
        {"https://127.0.0.1/dl", "<a href=\"https://127.0.0.1/dl\">https://127.0.0.1/dl</a>"},
        {"https://127.0.0.1/dl?a=\"b\"&c=<i>", "<a href=\"https://127.0.0.1/dl?a=%22b%22&amp;c=%3Ci%3E\">"
                                                "https://127.0.0.1/dl?a=%22b%22&amp;c=%3Ci%3E</a>"},
        {"http://127.0.0.1/dl", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SoftwareReleaseDetailsPage::downloadLinkHtml(QUrl(QString::fromUtf8(c.url))), c.html) << c.url;
    // Each part takes one byte, the first part highest: 3, 1, 2 and 0x80 give 03 01 02 80.
    // Unpacking must give the same four parts back.
    EXPECT_EQ(packSoftwareVersion(SoftwareVersion(3, 1, 2, 0x80)), 0x03010280u);
    EXPECT_EQ(unpackSoftwareVersion(0x03010280u), SoftwareVersion(3, 1, 2, 0x80));
}

class WidgetGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::app().newProject());
        showMainWindow();
    }
    void TearDown() override
    {
        delete gallery.data();
        hideMainWindow();
        ShellTest::closeProjectUnsaved();
    }
    QPointer<StyleHelper> gallery;
};

TEST_F(WidgetGallery, PagesThroughEverySectionFromTheMenu)
{
    gallery = new StyleHelper(&hostWindow());
    EXPECT_EQ(gallery->defaultSize(), QSize(400, 400));
    EXPECT_EQ(gallery->headerLabel()->text(), "Widget Gallery");
    ASSERT_TRUE(gallery->start());
    gallery->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(currentId(*gallery), StyleHelper::MenuPage);
    auto *menu = qobject_cast<HelperMenuPage *>(gallery->currentPage());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->itemCount(), 7);
    EXPECT_EQ(menu->buttonMask(), 4);
    shoot(gallery, "widget_gallery_0_menu");

    const char *titles[] = {"Buttons", "Input Widgets", "Item Views", "Bar Widgets", "Containers", "Walkthrough", "Overlays"};
    // The menu value, the page id and the position in titles go together: id 2 opens page 2, whose
    // title is titles[1], "Input Widgets".
    for (int id = 1; id <= 7; ++id) {
        SCOPED_TRACE(id);
        CardButton *choice = menu->findItem(QVariant(id));
        ASSERT_NE(choice, nullptr);
        choice->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(currentId(*gallery), id);
        auto *page = qobject_cast<StyleHelperPage *>(gallery->currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title()->text(), titles[id - 1]);
        EXPECT_EQ(page->buttonMask(), 5);
        EXPECT_FALSE(page->registeredWidgets().isEmpty());
        // The title is made fit for a file name: id 2 gives "widget_gallery_2_input_widgets".
        const std::string shot = "widget_gallery_" + std::to_string(id) + "_" + QString(titles[id - 1]).replace(' ', '_').toLower().toStdString();
        shoot(gallery, shot.c_str());
        frameButton(gallery, "backButton")->click();
        QCoreApplication::processEvents();
        // The next round clicks an item of the menu page, so each round has to end there.
        ASSERT_EQ(currentId(*gallery), StyleHelper::MenuPage);
    }
    frameButton(gallery, "finishButton")->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(gallery->isVisible());
}

TEST_F(WidgetGallery, ButtonsSizesAndCardActions)
{
    gallery = new StyleHelper(&hostWindow());
    gallery->show();
    QCoreApplication::processEvents();
    // Goes straight to the page without start() and the menu.
    gallery->setCurrentPage(StyleHelper::ButtonsPage);
    QCoreApplication::processEvents();
    auto *page = qobject_cast<StyleHelperPage *>(gallery->currentPage());
    ASSERT_NE(page, nullptr);
    const auto infos = page->findChildren<InformationPopupButton *>();
    ASSERT_EQ(infos.size(), 4);
    // One disabled button in total, together with the last one being disabled, proves that the
    // first three are enabled.
    int disabled = 0;
    for (InformationPopupButton *info : infos)
        disabled += info->isEnabled() ? 0 : 1;
    EXPECT_EQ(disabled, 1);
    EXPECT_TRUE(infos.back()->text().isEmpty());
    EXPECT_FALSE(infos.back()->isEnabled());

    auto *compact = page->findChild<CardButton *>(QStringLiteral("compactCardButton"));
    ASSERT_NE(compact, nullptr);
    // No pointer moves in the test, so the hover is imitated. sendEvent delivers at once and does
    // not take ownership, which is why the event may live on the stack.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(compact, &enter);
    EXPECT_EQ(page->sizeLabel()->text(), QStringLiteral("%1x%2").arg(compact->width()).arg(compact->height()));

    // The first card action toggles its row's checked look; the third never reacts.
    CardTestItemDelegate *delegate = gallery->cardDelegate();
    QStandardItemModel *list = gallery->listModel();
    ASSERT_EQ(list->rowCount(), 10);
    EXPECT_EQ(list->index(0, 0).data().toString(), "Some text");
    // 256 is Qt::UserRole and holds the detailed text; 258, used below, is two roles further and
    // holds the checked look.
    EXPECT_EQ(list->index(2, 0).data(256).toString(), "Some detailed text getting longer and longer");
    EXPECT_TRUE(list->item(0)->icon().isNull());
    EXPECT_FALSE(list->item(1)->icon().isNull());
    int depth = 0;
    // Follows the first child of each node downwards until there is none, so depth counts nested
    // levels and not rows.
    for (QModelIndex at = gallery->treeModel()->index(0, 0); at.isValid(); at = gallery->treeModel()->index(0, 0, at))
        ++depth;
    EXPECT_EQ(depth, 10);
    delegate->actions = true;
    // The return value tells whether the press was taken. Pressing action 0 twice checks the row
    // and unchecks it again, which leaves it as it was.
    EXPECT_TRUE(delegate->actionPressed(0, *list, list->index(3, 0)));
    EXPECT_TRUE(list->index(3, 0).data(258).toBool());
    EXPECT_TRUE(delegate->actionPressed(0, *list, list->index(3, 0)));
    EXPECT_FALSE(list->index(3, 0).data(258).toBool());
    EXPECT_TRUE(delegate->actionPressed(1, *list, list->index(3, 0)));
    EXPECT_FALSE(delegate->actionPressed(2, *list, list->index(3, 0)));
    CardStyle card;
    delegate->initCardStyle(card, list->index(3, 0));
    ASSERT_EQ(card.buttons.size(), 3);
    // The third button is also drawn disabled, in line with its press being refused above.
    EXPECT_FALSE(card.buttons.at(2).state.testFlag(QStyle::State_Enabled));
}

// The three launches, from where the program offers them.
TEST(SettingsWizardLaunches, PreferencesNewReleaseAndStyleHelperReachTheirWizards)
{
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    std::vector<QString> launched;
    // Takes down each launch by name; nothing has been recorded yet when the triggers return. The
    // lambda refers to the local vector, so the observer must be removed before that goes out of
    // scope.
    WizardLauncher::setObserver([&](const WizardLauncher::Launch &launch) {
        launched.push_back(launch.wizard);
        return 0;
    });
    // "Style Helper" is on the tool bar in developer mode only.
    QAction *styleHelper = app.engine()->gui()->styleHelperAction();
    EXPECT_EQ(styleHelper != nullptr, LumekApp::developerMode());
    app.fileAction(TarnixApp::PreferencesAction)->trigger();
    if (styleHelper)
        styleHelper->trigger();
    app.engine()->onlineNotificationMonitor()->action()->trigger();
    EXPECT_TRUE(launched.empty()) << "queued: the wizard opens after the menu has closed";
    const std::vector<QString> expected = styleHelper
                                              ? std::vector<QString>{"PreferencesHelper", "StyleHelper", "UpdateSoftwareHelper"}
                                              : std::vector<QString>{"PreferencesHelper", "UpdateSoftwareHelper"};
    // Waits only for the number of launches; names and order are compared afterwards, so a wrong
    // order shows up as a readable difference.
    EXPECT_TRUE(waitFor([&] { return launched.size() == expected.size(); }, 10000));
    // Removed here so that the exec calls below reach the registered runners.
    WizardLauncher::setObserver({});
    EXPECT_EQ(launched, expected);

    // The registered runners build the real wizards; each is closed from
    // inside its own loop, or given up after a bounded wait. They open
    // inside the program's window, which an earlier suite may have hidden.
    showMainWindow();
    QWidget *programWindow = app.engine()->gui();
    // Remembered so that the window is hidden at the end only if this test was the one to show it.
    const bool programWindowShown = programWindow->isVisible();
    programWindow->show();
    QCoreApplication::processEvents();
    for (const char *name : {"PreferencesHelper", "StyleHelper", "UpdateSoftwareHelper"}) {
        SCOPED_TRACE(name);
        bool seen = false;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(10);
        // exec below blocks until the wizard closes, so the closing has to come from a timer that
        // fires inside the wizard's loop. The captured locals outlive the timer, which is declared
        // after them.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *wizard = qobject_cast<HelperWidget *>(widget);
                if (!wizard)
                    continue;
                // Finish is clicked once, on the first poll that finds the wizard visible; seen
                // keeps later polls from clicking again.
                if (wizard->isVisible() && !seen) {
                    seen = true;
                    frameButton(wizard, "finishButton")->click();
                } else if (waited.elapsed() > 20000) {
                    // After 20 seconds a wizard that did not show or did not close is rejected, so
                    // exec can return and the test can report it instead of hanging.
                    wizard->reject();
                }
            }
        });
        poll.start();
        // Closing through the finish button is expected to give a nonzero result.
        EXPECT_NE(WizardLauncher::exec(app.engine(), QString::fromLatin1(name)), 0);
        poll.stop();
        // Tells a wizard that was really shown from an exec that returned without one.
        EXPECT_TRUE(seen);
    }
    if (!programWindowShown)
        programWindow->hide();
    hideMainWindow();
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
}

} // namespace settings_wizards_test
