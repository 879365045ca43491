// The download wizard against the fake controller in the test's namespace,
// into real files in a temporary folder: the controller list, the save path
// with its extension and overwrite question, the transfer into the file,
// and failures that leave an existing file byte for byte as it was.

#include "found_node.h"
#include "network_test_support.h"
#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/download_project/download_project_helper.h"
#include "orbisk/models/discovered_device_models.h"
#include "tarnix_widgets/file_path_widget.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"

#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using NetTest::FoundNode;
using NetTest::waitUntil;

namespace {

// Runs the download wizard from the controller list to its result page and compares the file on
// disk with what the fake controller sent. The start helper hands the generated bytes to the fake
// and shows the wizard; chooseController then clicks through list and login, typePath sets the
// target, and the next button begins the transfer. start has to come first, because the other
// helpers use the wizard without checking that it exists. Progress is read from the wizard's page
// history, where 1 is the login, 2 the save path, 4 the failure and 5 the success.
QByteArray projectBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    // 7 is odd, so the pattern passes through all 256 byte values before it repeats: 3, 10, 17 and
    // so on.
    for (int i = 0; i < size; ++i)
        bytes.append(char((i * 7 + 3) & 0xFF));
    return bytes;
}

// A file that cannot be opened gives a marker text, so a missing file is not mistaken for an empty
// one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class DownloadProject : public ::testing::Test
{
protected:
    void SetUp() override { ShellTest::app(); }
    // The fake runs a project (its uuid set) whose file is `content`.
    bool start(const QByteArray &content, QJsonObject extra = {})
    {
        QJsonObject spec = NetTest::nodeSpec();
        QJsonObject config = spec["config"].toObject();
        config["uuid"] = QUuid::createUuid().toString();
        spec["config"] = config;
        // The content travels as hex because a JSON string cannot carry arbitrary bytes.
        spec["download"] = QString::fromLatin1(content.toHex());
        // 700 is not a multiple of the pattern's 256 bytes, so neighbouring blocks differ and a
        // swapped pair would show. 5000 bytes make seven full blocks and a last one of 100.
        spec["download_block"] = 700;
        // An account on the node makes it a secured one, which brings up the login page that
        // chooseController expects.
        spec["accounts"] = QJsonObject{{"admin", "secret"}};
        // The extras come last and replace whole top-level keys, so a test can override anything
        // set above. The finished spec is kept in current, to be sent again later with a single
        // key changed.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            spec[it.key()] = it.value();
        current = spec;
        // Made first: the list learns of nodes as they are found.
        devices = std::make_unique<DiscoveredDevicesModel>(
            &node.controller, DiscoveredDevicesModel::SiteNames([](const QString &) { return QString(); }));
        if (!node.start(spec))
            return false;
        wizard = std::make_unique<DownloadProjectHelper>(&node.controller, devices.get());
        wizard->resize(900, 640);
        wizard->show();
        // The window has to be exposed before the wizard starts, since the tests click into it and
        // grab pictures of it.
        return QTest::qWaitForWindowExposed(wizard.get()) && wizard->start();
    }
    // -100 is none of the ids the tests wait for, so reach keeps waiting while the history is
    // empty.
    HelperPageId pageId() const { return wizard->pageHistory().empty() ? -100 : wizard->pageHistory().back().id; }
    bool reach(HelperPageId id, int ms = 20000) { return waitUntil([&] { return pageId() == id; }, ms); }
    // Page 0 to the save path page by a click on the controller's row.
    void chooseController()
    {
        QListView *view = wizard->controllerPage()->view();
        // A row can be listed before it is enabled, and a click on a disabled row would choose
        // nothing, so both are awaited.
        ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() > 0 && (view->model()->index(0, 0).flags() & Qt::ItemIsEnabled); }, 20000));
        QCoreApplication::processEvents();
        const QRect row = view->visualRect(view->model()->index(0, 0));
        // One click is enough to choose: the login page must be current as soon as the events of
        // the click are handled.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        // The secured controller asks for a login on the way.
        ASSERT_EQ(pageId(), 1);
        NodeLoginPage *login = wizard->loginPage();
        EXPECT_EQ(login->header()->subtitle(), QStringLiteral("You must log in to download the project."));
        // Name and password match the account given to the fake in start. The login needs an
        // answer from the node, so the next page is waited for.
        QTest::keyClicks(login->form()->usernameField(), QStringLiteral("admin"));
        QTest::keyClicks(login->form()->passwordField()->lineEdit(), QStringLiteral("secret"));
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "nextButton"));
        ASSERT_TRUE(reach(2));
    }
    void typePath(const QString &path)
    {
        wizard->savePathPage()->setFilePath(path);
        QCoreApplication::processEvents();
    }
    // The order matters on destruction: members go in reverse, so the wizard goes before the
    // device model it points to, and both go before the node that owns their controller.
    FoundNode node;
    QJsonObject current;
    std::unique_ptr<DiscoveredDevicesModel> devices;
    std::unique_ptr<DownloadProjectHelper> wizard;
    QTemporaryDir folder;
};

} // namespace

// The whole run: the list, the path "a.xml" saved as "a.xml.kmproj", the
// blocks into the file, the success page; Finish posts the opening.
TEST_F(DownloadProject, ListsSavesAndOpens)
{
    NETTEST_IN_NAMESPACE();
    const QByteArray content = projectBytes(5000);
    ASSERT_TRUE(start(content));
    EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Download Project"));
    chooseController();
    EXPECT_TRUE(wizard->savePathPage()->pathWidget()->isVisible());
    EXPECT_FALSE(ShellTest::frameButton(wizard.get(), "nextButton")->isEnabled()) << "no path yet";
    typePath(folder.filePath(QStringLiteral("a.xml")));
    EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "nextButton"));
    ASSERT_TRUE(reach(5));
    const QString saved = folder.filePath(QStringLiteral("a.xml.kmproj"));
    EXPECT_EQ(wizard->model()->savePath, saved);
    EXPECT_EQ(fileBytes(saved), content);
    // The remembered path is the one really written, with the added extension, not the one typed.
    EXPECT_EQ(VersionedSettings::instance().value(QStringLiteral("File/LastProjectDownload")).toString(), saved);
    EXPECT_TRUE(wizard->succeededPage()->openBox()->isChecked());
    EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("download_succeeded.png")));

    // Catches the request to open the file and swallows it by returning true, so the application
    // does not open the downloaded bytes, which are no real project. The event type is compared
    // first, because the cast is valid for that type only.
    struct Catcher : QObject
    {
        QStringList opened;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == FileOpenedEvent::eventType()) {
                opened << static_cast<FileOpenedEvent *>(event)->path;
                return true;
            }
            return false;
        }
    } catcher;
    QCoreApplication::instance()->installEventFilter(&catcher);
    EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "finishButton"));
    // The opening is posted, not sent, so it arrives only when events are handled. The filter must
    // stay installed until then.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&catcher);
    EXPECT_EQ(catcher.opened, QStringList{saved});
}

// A stall times out, the existing file stays; Retry downloads again into the
// same path; a refused overwrite keeps the page and the file.
TEST_F(DownloadProject, FailuresLeaveTheExistingFile)
{
    NETTEST_IN_NAMESPACE();
    const QByteArray content = projectBytes(3000);
    ASSERT_TRUE(start(content, QJsonObject{{"download_stall", true}}));
    const QString path = folder.filePath(QStringLiteral("site.kmproj"));
    const QByteArray before("an older project, kept byte for byte");
    {
        // The inner block closes the file, so the old bytes are on disk before the wizard looks at
        // the path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(before);
    }
    chooseController();
    typePath(path);

    ShellTest::OverlayReply refuse;
    // The reply is armed before the button is pressed, because the overwrite question comes up
    // during the press.
    refuse.arm(wizard.get(), QStringLiteral("Cancel"));
    EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "nextButton"));
    EXPECT_EQ(refuse.title, QStringLiteral("Confirm overwrite"));
    EXPECT_EQ(pageId(), 2) << "refused: the page stays";
    EXPECT_EQ(fileBytes(path), before);

    ShellTest::OverlayReply overwrite;
    overwrite.arm(wizard.get(), QStringLiteral("Overwrite"));
    EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "nextButton"));
    ASSERT_TRUE(reach(4, 30000)) << "the stall times out";
    EXPECT_EQ(wizard->model()->result(), DownloadProjectHelperModel::TimedOut);
    EXPECT_EQ(wizard->failedPage()->header()->title(), QStringLiteral("The download failed."));
    EXPECT_TRUE(wizard->failedPage()->header()->subtitle().endsWith(QLatin1String("took too long to respond.")));
    EXPECT_EQ(ShellTest::frameButton(wizard.get(), "nextButton")->text(), QStringLiteral("Retry"));
    // The overwrite was confirmed, yet the old bytes must still be there: a transfer that does not
    // finish may not touch the target.
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("download_failed.png")));

    // The fake answers whole now: Retry goes straight to the transfer.
    QJsonObject whole = current;
    whole["download_stall"] = false;
    node.fake.command(whole);
    EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "nextButton"));
    // The page number alone cannot end the wait, as the wizard is still on page 4 when Retry is
    // pressed. A failure therefore counts only together with a result other than zero.
    ASSERT_TRUE(waitUntil([&] { return pageId() == 5 || (pageId() == 4 && wizard->model()->result()); }, 30000));
    // Either ending is accepted. What has to hold is that the file is the complete new project
    // after a success and the untouched old one after a failure.
    if (pageId() == 5)
        EXPECT_EQ(fileBytes(path), content);
    else
        EXPECT_EQ(fileBytes(path), before);
    wizard->reject();
}

// Into a folder that cannot be made (its parent is a file): the write error,
// and the file in the way is left as it was.
TEST_F(DownloadProject, AnUnwritableFolderSaysSo)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(start(projectBytes(2000)));
    // A plain file takes the place where the folder would have to be. This fails whatever rights
    // the test runs with, which a write-protected folder would not for a privileged user.
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("in the way");
    }
    chooseController();
    typePath(blocker + QStringLiteral("/p.kmproj"));
    EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "nextButton"));
    ASSERT_TRUE(reach(4));
    EXPECT_EQ(wizard->model()->result(), DownloadProjectHelperModel::WriteFailed);
    EXPECT_EQ(wizard->failedPage()->header()->subtitle(), QStringLiteral("There was an error writing the project to disk."));
    EXPECT_EQ(fileBytes(blocker), QByteArray("in the way"));
    wizard->reject();
}

// The extension is added to the whole name and does not replace another one, so "a.xml" becomes
// "a.xml.kmproj". The comparison is case sensitive, so "a.KMPROJ" gets the extension as well.
TEST(DownloadProjectPaths, TheExtensionIsAppendedUnlessPresent)
{
    const struct
    {
        const char *typed;
        const char *saved;
    } cases[] = {{"/tmp/a.xml", "/tmp/a.xml.kmproj"}, {"/tmp/a.kmproj", "/tmp/a.kmproj"}, {"/tmp/a", "/tmp/a.kmproj"},
                 {"/tmp/a.KMPROJ", "/tmp/a.KMPROJ.kmproj"}};
    for (const auto &c : cases)
        EXPECT_EQ(DownloadProjectSavePathPage::withProjectExtension(QLatin1String(c.typed)), QLatin1String(c.saved));
    // Codes 0 to 3 each have a result of their own. 4 and the negative -1 both give OtherError, so
    // an unexpected code is not taken for a success.
    const std::pair<int, DownloadProjectHelperModel::Result> answers[] = {
        {0, DownloadProjectHelperModel::Success},         {1, DownloadProjectHelperModel::TimedOut},
        {2, DownloadProjectHelperModel::ConnectionError}, {3, DownloadProjectHelperModel::ControllerError},
        {4, DownloadProjectHelperModel::OtherError},      {-1, DownloadProjectHelperModel::OtherError}};
    for (const auto &a : answers)
        EXPECT_EQ(DownloadProjectHelperModel::resultOf(a.first), a.second);
}
