// "New Release Available..." and the Style Helper on a real X server: the
// program launched against a release feed on loopback (started here before
// the program, since the engine reads the feed at its launch) and as a
// developer launches it, so the landing page shows its Style Helper.

#include "child_launch_variables.h"
#include "release_feed_peer.h"
#include "wizards_under_x.h"

#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/helpers/style_helper/style_helper.h"
#include "orbisk/helpers/update_software/software_release_pages.h"
#include "orbisk/helpers/update_software/update_software_helper.h"
#include "orbisk/property_models/tests/url_catcher.h"

#include "tarnix_core/network/version_checker.h"

#include <QLabel>
#include <QTextBrowser>
#include <QToolBar>

#include <memory>

using namespace wizards_under_x;

namespace release_and_gallery_under_x {

namespace {

// The last entry of the history is the page on show. Calling back() on an empty history would be
// undefined, so a wizard that has entered no page yet gives -1.
HelperPageId currentId(const HelperWidget &wizard)
{
    return wizard.pageHistory().empty() ? -1 : wizard.pageHistory().back().id;
}

SoftwareVersion v(const char *text)
{
    return SoftwareVersion::fromString(QString::fromLatin1(text));
}

// The notes are HTML carried as text inside an XML element, so they are escaped: "<p>" travels as
// "&lt;p&gt;" and comes out as markup again once the XML is read. The version and the page go in
// as they are, so a caller must pass texts without quotes, ampersands or angle brackets.
QByteArray release(const char *version, const char *notes, const char *page)
{
    return QByteArray("<release version=\"") + version + "\"><notes>" + QString::fromUtf8(notes).toHtmlEscaped().toUtf8() +
           "</notes><platform os=\"win32\"><downloadpage>" + page + "</downloadpage></platform></release>";
}

// Parent and child share this code but split the work: the suite's set-up acts in the parent,
// while the test bodies return at once there and run in the child.
class ReleaseAndGalleryUnderX : public WizardsUnderX
{
protected:
    static void SetUpTestSuite()
    {
        // The child inherits the variables set below; going on here would start a second server
        // and overwrite the address the parent handed down.
        if (inChild())
            return;
        // Up before the child starts, for as long as its bound.
        feed = std::make_unique<ShellTest::ReleaseFeedPeer>(960);
        // Port 0 means that the server did not start or reported no number. Neither variable is
        // set then, so the launch is not pointed at an address where nobody answers.
        if (feed->port() == 0)
            return;
        // mid(1) drops the path's first character, because addFeed joins the name to its temporary
        // folder and QTemporaryDir::filePath takes relative names only.
        feed->addFeed(QString::fromLatin1(VersionChecker::FEED_PATH).mid(1),
                      "<releases>" + release("1.0.5", "<p>Fixes the lobby fade.</p>", "https://127.0.0.1/dl/1.0.5") +
                          release("2.0.0", "<p>Scenes by <b>tag</b>.</p>", "https://127.0.0.1/dl/2.0.0") +
                          "</releases>");
        // With an empty path the URL is just scheme, host and port. Both variables have to be in
        // place before the child is launched, since a process takes its environment at its start.
        qputenv(ShellTest::ReleaseFeedServerVariable, feed->url(QString()).toString().toLatin1());
        qputenv(ShellTest::DeveloperLaunchVariable, "1");
    }
    // This runs in the child as well, where feed is still null and reset() does nothing. In the
    // parent it stops the server, and the variables go so that later suites do not launch with
    // them.
    static void TearDownTestSuite()
    {
        qunsetenv(ShellTest::ReleaseFeedServerVariable);
        qunsetenv(ShellTest::DeveloperLaunchVariable);
        feed.reset();
    }
    static QPushButton *frameButton(QWidget *wizard, const char *name)
    {
        return wizard->findChild<QPushButton *>(QLatin1String(name));
    }
    // A missing button counts as not usable instead of crashing. isVisible() also needs the
    // button's parents to be shown, so a button on a hidden frame fails here.
    static bool usable(QWidget *wizard, const char *name)
    {
        QPushButton *button = frameButton(wizard, name);
        return button && button->isVisible() && button->isEnabled();
    }

    static std::unique_ptr<ShellTest::ReleaseFeedPeer> feed;
};

std::unique_ptr<ShellTest::ReleaseFeedPeer> ReleaseAndGalleryUnderX::feed;

} // namespace

// The feed's two newer releases: the menu's entry shows once the feed is
// read, the list offers both, one's details show its notes and its link,
// and a click on the link goes to the desktop with the feed's https URL.
TEST_F(ReleaseAndGalleryUnderX, NewReleaseFromTheMainMenuToItsDownloadLink)
{
    if (!inChild())
        return;
    OnlineNotificationMonitor *monitor = engine()->onlineNotificationMonitor();
    QAction *entry = monitor->action();
    ASSERT_TRUE(Hand::within([&] { return entry->isVisible(); }, 30000)) << "the feed was read at the launch";
    EXPECT_EQ(entry->text(), QStringLiteral("New Release Available..."));
    ASSERT_EQ(monitor->releases(), (std::vector<SoftwareVersion>{v("1.0.5"), v("2.0.0")}));
    // Set up before the wizard opens, so that the https link clicked below is recorded in
    // links.opened.
    UrlCatcher links({QStringLiteral("https")});
    // The first function opens the wizard and the second works in it. An ASSERT in the second
    // leaves that function only, so the checks after this call still run.
    const bool ended = Hand::throughWizard<UpdateSoftwareHelper>(
        [&] { fromMainMenu(entry); },
        [&](UpdateSoftwareHelper *wizard) {
            ASSERT_EQ(currentId(*wizard), UpdateSoftwareHelper::ReleasesPage);
            auto *list = qobject_cast<HelperMenuPage *>(wizard->currentPage());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->itemCount(), 2);
            EXPECT_TRUE(list->header()->title().startsWith(QStringLiteral("There are new releases of ")));
            EXPECT_EQ(list->header()->subtitle(), QStringLiteral("The following versions are available:"));
            EXPECT_EQ(frameButton(wizard, "finishButton")->text(), QStringLiteral("Close"));
            // Cards are found by the packed version they carry, not by their text, so the key here
            // must be packed the same way as the page packs it.
            CardButton *first = list->findItem(QVariant(packSoftwareVersion(v("1.0.5"))));
            CardButton *second = list->findItem(QVariant(packSoftwareVersion(v("2.0.0"))));
            ASSERT_TRUE(first && second);
            EXPECT_EQ(first->text(), v("1.0.5").toString(false));
            // Both origins are mapped into the list, since positions within different parents
            // could not be compared.
            EXPECT_LT(first->mapTo(list, QPoint()).y(), second->mapTo(list, QPoint()).y()) << "the older release first";
            Hand::shot(shot("70_release_list"));

            Hand::click(first);
            ASSERT_TRUE(Hand::within([&] { return currentId(*wizard) == UpdateSoftwareHelper::DetailsPage; }));
            SoftwareReleaseDetailsPage *details = wizard->detailsPage();
            EXPECT_EQ(details->release(), v("1.0.5"));
            EXPECT_EQ(details->titleLabel()->text(),
                      v("1.0.5").toString(false) + QStringLiteral(" is available to download"));
            EXPECT_TRUE(details->notesBrowser()->toPlainText().contains(QStringLiteral("Fixes the lobby fade.")));
            EXPECT_TRUE(usable(wizard, "backButton") && usable(wizard, "finishButton"));
            Hand::shot(shot("71_release_details"));

            // The link's text where a person points at it.
            QLabel *link = details->linkLabel();
            ASSERT_TRUE(link->isVisible());
            const QString url = monitor->downloadUrl(v("1.0.5")).toString();
            // The label can be wider than its link, and only the text reacts to a click, so the
            // text's left edge is worked out from the alignment. For a box from 0 to 399 and a URL
            // 200 wide, centred text starts at 199 - 100 = 99 and the click lands at 99 + 40 =
            // 139; right-aligned it starts at 199. The minimum keeps the click on the text of a
            // very short URL.
            const int width = link->fontMetrics().horizontalAdvance(url);
            const QRect box = link->contentsRect();
            int left = box.left();
            if (link->alignment() & Qt::AlignHCenter)
                left = box.center().x() - width / 2;
            else if (link->alignment() & Qt::AlignRight)
                left = box.right() - width;
            Hand::click(link, QPoint(left + std::min(width / 2, 40), box.center().y()));
            ASSERT_TRUE(Hand::within([&] { return !links.opened.isEmpty(); })) << "the link went to the desktop";
            EXPECT_EQ(links.opened.value(0), QUrl(QStringLiteral("https://127.0.0.1/dl/1.0.5")));

            Hand::press(wizard, "backButton");
            // Checked without a wait, so the page must have changed by the time press() returns.
            ASSERT_EQ(currentId(*wizard), UpdateSoftwareHelper::ReleasesPage);
            Hand::press(wizard, "finishButton");
        });
    EXPECT_TRUE(ended);
    // One click, one opening: going back and closing the wizard must not open the link again.
    EXPECT_EQ(links.opened.size(), 1);
}

// "Style Helper" on the landing page's tool bar: the gallery's menu, each of
// its seven sections by its card and back, then Close.
TEST_F(ReleaseAndGalleryUnderX, StyleHelperFromTheLandingPageThroughEverySection)
{
    if (!inChild())
        return;
    // The landing page shows only without an open project, so the one the fixture may have left is
    // closed first.
    ShellTest::closeProjectUnsaved();
    ASSERT_TRUE(Hand::within([&] { return gui()->landingPage()->isVisible(); }));
    QAction *styleHelper = gui()->styleHelperAction();
    ASSERT_NE(styleHelper, nullptr) << "a developer's launch shows the Style Helper";
    QToolButton *opener = nullptr;
    // The condition stores the button as it looks for it, so opener is set as soon as the wait
    // succeeds.
    ASSERT_TRUE(Hand::within([&] { return (opener = Hand::buttonFor(styleHelper, gui()->landingToolBar())) != nullptr; }));
    // In the order of the page ids: id 1 is "Buttons" and id 7 is "Overlays".
    const char *titles[] = {"Buttons", "Input Widgets", "Item Views", "Bar Widgets", "Containers", "Walkthrough", "Overlays"};
    std::vector<QString> seen;
    const bool ended = Hand::throughWizard<StyleHelper>(
        [&] { Hand::click(opener); },
        [&](StyleHelper *gallery) {
            EXPECT_EQ(gallery->headerLabel()->text(), QStringLiteral("Widget Gallery"));
            ASSERT_EQ(currentId(*gallery), StyleHelper::MenuPage);
            auto *menu = qobject_cast<HelperMenuPage *>(gallery->currentPage());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->itemCount(), 7);
            Hand::shot(shot("72_gallery_menu"));
            // The menu pointer fetched above serves all seven rounds, so the menu page has to
            // outlive the visits to the sections.
            for (int id = 1; id <= 7; ++id) {
                SCOPED_TRACE(id);
                CardButton *choice = menu->findItem(QVariant(id));
                ASSERT_NE(choice, nullptr);
                Hand::click(choice);
                ASSERT_TRUE(Hand::within([&] { return currentId(*gallery) == id; }));
                auto *page = qobject_cast<StyleHelperPage *>(gallery->currentPage());
                ASSERT_NE(page, nullptr);
                seen.push_back(page->title()->text());
                EXPECT_TRUE(usable(gallery, "backButton") && usable(gallery, "finishButton"));
                const std::string name = "73_gallery_" + std::to_string(id);
                Hand::shot(shot(name.c_str()));
                Hand::press(gallery, "backButton");
                // The next round clicks a card on the menu, which has to be back on show by then.
                ASSERT_TRUE(Hand::within([&] { return currentId(*gallery) == StyleHelper::MenuPage; }));
            }
            Hand::press(gallery, "finishButton");
        });
    EXPECT_TRUE(ended);
    // A round that stopped early leaves a shorter list, so this comparison also tells how far the
    // walk came.
    EXPECT_EQ(seen, std::vector<QString>(std::begin(titles), std::end(titles)));
}

} // namespace release_and_gallery_under_x
