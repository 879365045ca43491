// The notifications inbox from the landing tool bar's action: newest first,
// unread in bold; the release notes open in the wizard and turn read; an
// announcement of another kind only turns read.

#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/announcements/announcement_helper.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"

#include "tarnix_core/util/running_version.h"

#include <QAction>
#include <QListView>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

namespace {

// A notice of a kind the inbox has no page for.
class PlainNotice : public Announcement
{
public:
    // Together with keyBytes() this forms the key the test looks the notice up by, so the bytes
    // here and the literal "plain" in that key have to stay equal.
    QUuid uuid() const override { return QUuid("{6f1c2b0e-1d2a-4c3b-9e4f-5a6b7c8d9e0f}"); }
    QByteArray keyBytes() const override { return "plain"; }
    QString title() const override { return QStringLiteral("Plain notice"); }
    QString text() const override { return QStringLiteral("Nothing more to show"); }
    qint64 snoozeSeconds() const override { return 0; }
};

// Compares the text shown in column 0 and takes the first match, so a title has to be unique in
// the inbox to find the right row. The row counts in whichever model is passed; the test passes
// the sorting proxy, the model its view positions are taken from.
int rowOf(const QAbstractItemModel *model, const QString &title)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == title)
            return row;
    // With -1 the caller's index(-1, 0) is an invalid QModelIndex, so a missing title shows up as
    // failed expectations further on.
    return -1;
}

} // namespace

// The action is triggered by the first lambda and the checks run in the second, on the wizard that
// the trigger brought up. An ASSERT inside that second lambda leaves only the lambda, so the hide
// at the end still runs.
TEST(AnnouncementInbox, OpensReleaseNotesAndMarksRead)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    AnnouncementDatabase *database = engine->announcementDatabase();
    // The database takes ownership of the notice, which is why the key below is built from a fresh
    // PlainNotice and not from the one added.
    database->addAnnouncement(std::make_unique<PlainNotice>());
    const Announcement::Key plain{PlainNotice().uuid(), "plain"};
    const Announcement::Key notes{ReleaseNotesAnnouncement::Uuid, ReleaseNotesAnnouncement::keyFor(runningSoftwareVersion())};
    // Has to stop the test here: the title of this announcement is read through the same lookup
    // further down.
    ASSERT_NE(database->announcement(notes), nullptr) << "the build lays readme.html beside the program";
    LumekGui *gui = engine->gui();
    gui->resize(1200, 800);
    gui->show();
    EXPECT_TRUE(ShellTest::runWizardWhenShown<AnnouncementHelper>(
        gui, [database] { database->action()->trigger(); },
        [&](AnnouncementHelper *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Notifications"));
            EXPECT_EQ(ShellTest::frameButton(wizard, "finishButton")->text(), QStringLiteral("Close"));
            QSortFilterProxyModel *proxy = wizard->inboxPage()->proxy();
            // The plain notice and the release notes make at least two rows; with fewer, the loop
            // below would compare nothing and pass.
            ASSERT_GE(proxy->rowCount(), 2);
            // Each row is compared with the one above it. Equal timestamps are allowed, as two
            // announcements may be added at the same moment.
            for (int row = 1; row < proxy->rowCount(); ++row)
                EXPECT_GE(proxy->index(row - 1, 0).data(AnnouncementModel::TimestampRole).toDateTime(),
                          proxy->index(row, 0).data(AnnouncementModel::TimestampRole).toDateTime())
                    << "newest first";
            EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("announcement_inbox.png")));

            // A delegate of the test's own fills the card style straight from the model index, so
            // the font can be checked without reading pixels.
            AnnouncementInboxItemDelegate delegate;
            const QModelIndex plainRow = proxy->index(rowOf(proxy, QStringLiteral("Plain notice")), 0);
            CardStyle card;
            delegate.initCardStyle(card, plainRow);
            EXPECT_EQ(card.titleFont.weight(), 75) << "unread in bold";

            QListView *view = wizard->inboxPage()->findChild<QListView *>();
            // An item view takes its mouse events on the viewport, and visualRect() is in viewport
            // coordinates, so the click is sent there and not to the view.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(plainRow).center());
            EXPECT_TRUE(database->isRead(plain));
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->inboxPage())) << "the inbox stays";
            CardStyle read;
            // The row is looked up afresh, since an index taken before the model changed should
            // not be relied on afterwards.
            delegate.initCardStyle(read, proxy->index(rowOf(proxy, QStringLiteral("Plain notice")), 0));
            EXPECT_NE(read.titleFont.weight(), 75);

            const QModelIndex notesRow = proxy->index(rowOf(proxy, database->announcement(notes)->title()), 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(notesRow).center());
            ASSERT_NE(wizard->releaseNotesPage(), nullptr);
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->releaseNotesPage()));
            EXPECT_TRUE(database->isRead(notes));
            EXPECT_TRUE(ShellTest::pressFrameButton(wizard, "backButton"));
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->inboxPage()));
        }));
    gui->hide();
}

// Each case adds its own announcement and drives its own wizard, whose pages therefore start out
// unmade. The release list, notes and download address are all supplied by the test.
TEST(AnnouncementInbox, ASoftwareReleaseOpensItsListOrItsOneReleaseAndReusesThePages)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    AnnouncementDatabase *database = engine->announcementDatabase();
    LumekGui *gui = engine->gui();
    gui->resize(1200, 800);
    gui->show();
    const struct
    {
        const char *what;
        // In ascending order: with two releases, versions[1] is also versions.back(), so one check
        // of the shown release serves both cases, 9.2 in the first and 9.3 in the second.
        std::vector<SoftwareVersion> releases;
        bool listed;
    } cases[] = {
        {"two releases: the list first", {SoftwareVersion(9, 1), SoftwareVersion(9, 2)}, true},
        {"one release: straight to it", {SoftwareVersion(9, 3)}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The lambda below captures this by value, so the announcement can still ask for its
        // versions once this pass of the loop is over.
        const std::vector<SoftwareVersion> versions = c.releases;
        auto announcement = std::make_unique<SoftwareReleaseAnnouncement>(SoftwareVersion(1, 0),
                                                                          [versions] { return versions; });
        // Key and title are read before the move, which leaves the pointer null.
        const Announcement::Key key{SoftwareReleaseAnnouncement::Uuid, announcement->keyBytes()};
        const QString title = announcement->title();
        database->addAnnouncement(std::move(announcement));
        ASSERT_NE(database->announcement(key), nullptr);

        SoftwareReleaseList releases;
        releases.versions = versions;
        releases.notes = [](const SoftwareVersion &v) { return QStringLiteral("Notes of %1").arg(v.toString(true)); };
        releases.downloadUrl = [](const SoftwareVersion &) { return QUrl(QStringLiteral("https://example.invalid/")); };
        AnnouncementHelper wizard(engine, releases);
        ASSERT_TRUE(wizard.start());
        wizard.show();
        QCoreApplication::processEvents();
        QSortFilterProxyModel *proxy = wizard.inboxPage()->proxy();
        QListView *view = wizard.inboxPage()->findChild<QListView *>();
        // Finds the row by key, so equal titles do no harm; canConvert() passes over rows without
        // such a key. A failed ASSERT in here returns from the lambda only, and the checks after
        // each call then catch that nothing opened.
        const auto openRelease = [&] {
            int row = -1;
            for (int r = 0; r < proxy->rowCount(); ++r) {
                const QVariant value = proxy->index(r, 0).data(AnnouncementModel::KeyRole);
                if (value.canConvert<Announcement::Key>() && value.value<Announcement::Key>() == key)
                    row = r;
            }
            ASSERT_GE(row, 0) << title.toStdString();
            const QModelIndex index = proxy->index(row, 0);
            // Without this, a row scrolled out of sight would have its rectangle outside the
            // viewport and the click would miss it.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        };

        openRelease();
        // The details page is expected in both cases, even where the list is what shows first.
        ASSERT_NE(wizard.releaseDetailsPage(), nullptr);
        EXPECT_TRUE(database->isRead(key));
        // The list page is made only when there is something to choose from; for a single release
        // it stays null.
        EXPECT_EQ(wizard.releasesPage() != nullptr, c.listed);
        if (c.listed) {
            ASSERT_EQ(wizard.currentPage(), static_cast<HelperPage *>(wizard.releasesPage()));
            CardButton *second = wizard.releasesPage()->findItem(packSoftwareVersion(versions[1]));
            ASSERT_NE(second, nullptr);
            second->click();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(wizard.currentPage(), static_cast<HelperPage *>(wizard.releaseDetailsPage()));
        EXPECT_EQ(wizard.releaseDetailsPage()->release(), versions.back());
        EXPECT_TRUE(wizard.grab().save(ShellTest::shotPath(c.listed ? "announcement_release_chosen.png"
                                                                    : "announcement_one_release.png")));

        // Back to the inbox and open again: the same pages.
        HelperPage *const details = wizard.releaseDetailsPage();
        // Null in the one-release case, so the comparison after reopening also checks that no list
        // page has turned up.
        HelperPage *const list = wizard.releasesPage();
        // Presses Back as often as it takes, since the way to the inbox may lead through the list;
        // a press that fails ends the test instead of looping on.
        while (wizard.currentPage() != static_cast<HelperPage *>(wizard.inboxPage()))
            ASSERT_TRUE(ShellTest::pressFrameButton(&wizard, "backButton"));
        openRelease();
        EXPECT_EQ(wizard.releaseDetailsPage(), details);
        EXPECT_EQ(wizard.releasesPage(), list);
        // Reopening starts from the beginning: two releases show the list again, not the 9.2
        // details viewed last, while one release goes straight to its details.
        EXPECT_EQ(wizard.currentPage(), list ? list : details);
        wizard.reject();
    }
    gui->hide();
}
