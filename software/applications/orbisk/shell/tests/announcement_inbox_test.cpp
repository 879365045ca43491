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
    QUuid uuid() const override { return QUuid("{6f1c2b0e-1d2a-4c3b-9e4f-5a6b7c8d9e0f}"); }
    QByteArray keyBytes() const override { return "plain"; }
    QString title() const override { return QStringLiteral("Plain notice"); }
    QString text() const override { return QStringLiteral("Nothing more to show"); }
    qint64 snoozeSeconds() const override { return 0; }
};

int rowOf(const QAbstractItemModel *model, const QString &title)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == title)
            return row;
    return -1;
}

} // namespace

TEST(AnnouncementInbox, OpensReleaseNotesAndMarksRead)
{
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    AnnouncementDatabase *database = engine->announcementDatabase();
    database->addAnnouncement(std::make_unique<PlainNotice>());
    const Announcement::Key plain{PlainNotice().uuid(), "plain"};
    const Announcement::Key notes{ReleaseNotesAnnouncement::Uuid, ReleaseNotesAnnouncement::keyFor(runningSoftwareVersion())};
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
            ASSERT_GE(proxy->rowCount(), 2);
            for (int row = 1; row < proxy->rowCount(); ++row)
                EXPECT_GE(proxy->index(row - 1, 0).data(AnnouncementModel::TimestampRole).toDateTime(),
                          proxy->index(row, 0).data(AnnouncementModel::TimestampRole).toDateTime())
                    << "newest first";
            EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("announcement_inbox.png")));

            AnnouncementInboxItemDelegate delegate;
            const QModelIndex plainRow = proxy->index(rowOf(proxy, QStringLiteral("Plain notice")), 0);
            CardStyle card;
            delegate.initCardStyle(card, plainRow);
            EXPECT_EQ(card.titleFont.weight(), 75) << "unread in bold";

            QListView *view = wizard->inboxPage()->findChild<QListView *>();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(plainRow).center());
            EXPECT_TRUE(database->isRead(plain));
            EXPECT_EQ(wizard->currentPage(), static_cast<HelperPage *>(wizard->inboxPage())) << "the inbox stays";
            CardStyle read;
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
