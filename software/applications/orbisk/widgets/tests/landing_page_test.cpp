// The landing page: its column centred at half the width, the project
// buttons on the application's actions, the recent projects with their last
// change (a file that is gone included) and the version with the revision.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/home_widget.h"
#include "orbisk/widgets/landing_widget.h"
#include "orbisk/widgets/recent_projects_widget.h"
#include "orbisk/widgets/svg_view.h"

#include "tarnix_widgets/center_layout.h"
#include "tarnix_widgets/dpi.h"

#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/tarnix_app/recent_files_model.h"
#include "tarnix_core/util/running_version.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(LandingPage, AFreshInstallationShowsNoRecentRowAndTheColumnIsCentred)
{
    // A list of its own, so the result does not depend on projects opened elsewhere in the run.
    RecentFiles recent(10);
    LandingWidget landing(&recent);
    EXPECT_EQ(landing.recentProjects()->view()->model()->rowCount(), 0) << "no placeholder row";
    EXPECT_EQ(landing.recentProjects()->view()->selectionMode(), QAbstractItemView::NoSelection);

    ASSERT_EQ(landing.centerLayout()->count(), 1);
    EXPECT_EQ(landing.centerLayout()->horizontalFraction(), 0.5);
    EXPECT_EQ(landing.centerLayout()->verticalFraction(), 1.0);
    landing.resize(1000, 700);
    landing.show();
    // The geometries read below are only settled once the page is shown and its layout has run.
    QCoreApplication::processEvents();
    const QRect room = landing.centerLayout()->contentsRect();
    const QRect column = landing.centerLayout()->itemAt(0)->geometry();
    // Half the room is the lower bound, not an exact width: the column may be wider when its
    // contents need more.
    EXPECT_GE(column.width(), room.width() / 2);
    // QRect::center() works in whole pixels, so an odd and an even width can differ by one
    // although the column is centred.
    EXPECT_LE(std::abs(column.center().x() - room.center().x()), 1);
    EXPECT_EQ(column.height(), room.height());

    auto *app = qobject_cast<TarnixApp *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The very same action object is compared, not just its text, so the button shares the enabled
    // state and the handler of the application's action.
    EXPECT_EQ(landing.newProjectButton()->defaultAction(), app->fileAction(TarnixApp::NewAction));
    EXPECT_EQ(landing.openProjectButton()->defaultAction(), app->fileAction(TarnixApp::OpenAction));
    EXPECT_EQ(landing.newProjectButton()->defaultAction()->text(), "New Project...");
    EXPECT_EQ(landing.openProjectButton()->defaultAction()->text(), "Open Project...");

    const QString revision = buildRevision();
    EXPECT_EQ(revision.size(), 7);
    EXPECT_EQ(landing.versionLabel()->text(), runningSoftwareVersion().toString(true) + " (Revision " + revision + ")");
    EXPECT_EQ(landing.versionLabel()->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(landing.logo()->pixmap().isNull());
    // Scaled and then cut to a whole number, so the expected height follows the display's scale.
    EXPECT_EQ(landing.logo()->height(), int(dpiScaled(100)));
    landing.hide();
}

TEST(LandingPage, FiveRecentProjectsWithTheirLastChange)
{
    QTemporaryDir folder;
    RecentFiles recent(10);
    const QDateTime base(QDate(2026, 3, 14), QTime(9, 26, 53));
    QStringList paths;
    // File i is dated i days and i hours before the base, so no two times are equal: "Project
    // 3.kmproj" (i = 2) gets 12 March, 07:26:53.
    for (int i = 0; i < 5; ++i) {
        const QString path = folder.filePath(QStringLiteral("Project %1.kmproj").arg(i + 1));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // The byte must reach the disk before the time is set, since a later write would replace
        // the time with the current one. setFileTime() in turn needs the file to be open, so
        // close() comes last.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(base.addDays(-i).addSecs(-3600 * i), QFileDevice::FileModificationTime));
        file.close();
        paths << path;
    }
    // The oldest is gone by now, but still listed.
    ASSERT_TRUE(QFile::remove(paths.last()));
    // Added from last to first, because the latest addition is listed on top. "Project 1.kmproj"
    // ends up in row 0 and the removed file in row 4.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it)
        recent.add(*it);

    LandingWidget landing(&recent);
    QListView *view = landing.recentProjects()->view();
    ASSERT_EQ(view->model()->rowCount(), 5);
    const QLocale locale = QLocale::system();
    // Row numbers match the file numbers i of the loop above, so the same offsets give the
    // expected time. Row 4 is left out because its file is gone.
    for (int row = 0; row < 4; ++row) {
        const QString path = view->model()->index(row, 0).data(RecentFilesModel::PathRole).toString();
        const QDateTime modified = QFileInfo(path).lastModified();
        EXPECT_EQ(modified, base.addDays(-row).addSecs(-3600 * row));
        EXPECT_EQ(RecentFilesItemDelegate::subtitleText(path),
                  path + " - Last modified: " + locale.toString(modified.date(), QLocale::ShortFormat) + " " +
                      locale.toString(modified.time(), QLocale::LongFormat));
    }
    const QString gone = view->model()->index(4, 0).data(RecentFilesModel::PathRole).toString();
    // A missing file has no valid date or time, and both turn into empty text. What stays is the
    // space after the colon and the one between date and time, hence two spaces at the end.
    EXPECT_EQ(RecentFilesItemDelegate::subtitleText(gone), gone + " - Last modified:  ");

    // The card shows the subtitle under the name, with the chevron.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = QRect(0, 0, 400, 70);
    // The layout is asked for directly, without painting, so texts and flags can be checked as
    // data.
    const CardStyle card = landing.recentProjects()->delegate()->cardLayout(option, view->model()->index(0, 0));
    EXPECT_EQ(card.title, "Project 1.kmproj");
    EXPECT_TRUE(card.flags & CardStyle::ShowSubtitle);
    EXPECT_TRUE(card.flags & CardStyle::ShowChevron);
    EXPECT_TRUE(card.subtitle.startsWith(paths.first() + " - Last modified: "));

    // A click posts the path to the application, after the view's own click.
    struct Catcher : QObject
    {
        // Installed on the application object, the filter sees the events of all objects in the
        // main thread, so it must let everything but the one type through. Returning true for that
        // type keeps the application from opening the file.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != FileOpenedEvent::eventType())
                return false;
            opened << static_cast<FileOpenedEvent *>(event)->path;
            return true;
        }
        QStringList opened;
    } catcher;
    QCoreApplication::instance()->installEventFilter(&catcher);
    landing.resize(900, 640);
    landing.show();
    QCoreApplication::processEvents();
    // Row 4 is the removed project: the click posts its path although the file no longer exists.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(4, 0)).center());
    EXPECT_TRUE(catcher.opened.isEmpty());
    // The event may need more than one pass through the queue. The loop stops as soon as it has
    // arrived, and the limit of five makes a missing event fail the check below instead of hanging
    // the run.
    for (int round = 0; round < 5 && catcher.opened.isEmpty(); ++round)
        QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&catcher);
    EXPECT_EQ(catcher.opened, QStringList{gone});

    const QString shots = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    QDir().mkpath(shots);
    landing.grab().save(shots + QStringLiteral("/landing_page.png"));
    landing.hide();
}

TEST(LandingPage, TheWindowShowsTheLandingAndHomePages)
{
    LumekGui *gui = ShellTest::app().engine()->gui();
    // findChild() searches the whole tree below the page, so the widget need not be a direct
    // child.
    EXPECT_NE(gui->landingPage()->findChild<LandingWidget *>(), nullptr);
    // The home page is the project page's, made when first needed.
    gui->ensureProjectPage();
    EXPECT_NE(gui->projectPage()->findChild<HomeWidget *>(), nullptr);
}

} // namespace
