// The log viewer against the fake controller in the test's namespace: the
// log page opens at once, the streamed chunks render once, newest first,
// clearing asks first and reaches the controller, closing stops the stream.

#include "found_node.h"
#include "network_test_support.h"
#include "shell_test_support.h"
#include "wizard_run.h"

#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller_log/controller_log_viewer_helper.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"

#include "hardware/controller_network/net_message.h"

#include <QAction>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QToolBar>

#include <gtest/gtest.h>

using NetTest::FoundNode;
using NetTest::waitUntil;

namespace {

// Builds one log record in the wire form the viewer parses: three fixed bytes, the offset as three
// hex digits, the time as nine, then the message. The added 1440 keeps offsets down to -1440 from
// going negative: 0 becomes "5a0" and 60 becomes "5dc". The time 1700000000 is eight hex digits
// and is padded to "06553f100", so the text starts at byte 15 in both records used here.
QByteArray logRecord(int offsetMinutes, qint64 seconds, const QByteArray &message)
{
    return QByteArray("\x07xy") + QByteArray::number(offsetMinutes + 1440, 16).rightJustified(3, '0') +
           QByteArray::number(seconds, 16).rightJustified(9, '0') + message;
}

class ControllerLogViewer : public ::testing::Test
{
protected:
    void SetUp() override { ShellTest::app(); }
    // Starts the fake before the wizard, which takes a pointer to its controller. The window must
    // be exposed before start(), since the tests check widget visibility and grab the picture. A
    // false return can come from any of the three steps, so callers assert on it.
    bool open(const QJsonObject &spec)
    {
        if (!node.start(spec))
            return false;
        wizard = std::make_unique<ControllerLogViewerHelper>(&node.controller, QStringLiteral("C0FFEE"));
        wizard->resize(900, 640);
        wizard->show();
        return QTest::qWaitForWindowExposed(wizard.get()) && wizard->start();
    }
    // The last entry of the history is the current page. With no history yet the result is -100,
    // which cannot be mistaken for the start page (0) or the log page (1).
    HelperPageId pageId() const { return wizard->pageHistory().empty() ? -100 : wizard->pageHistory().back().id; }
    // The log requests the fake had from event `from` on: 5 start, 2 stop, 8 clear.
    QList<int> logCodes(size_t from = 0) const
    {
        QList<int> codes;
        const auto &events = node.fake.events();
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].value("event") == QLatin1String("log"))
                codes << events[i].value("code").toInt();
        return codes;
    }
    // Declared before the wizard so that it is destroyed after it: members go in reverse order,
    // and the wizard holds a pointer to node.controller.
    FoundNode node;
    std::unique_ptr<ControllerLogViewerHelper> wizard;
};

} // namespace

TEST_F(ControllerLogViewer, StreamsRendersAndClears)
{
    NETTEST_IN_NAMESPACE();
    // The records are 22 and 32 bytes long, oldest first. Cutting at 20 and 32 puts the last two
    // bytes of "Booted\n" in the second chunk and splits the second record's header after ten of
    // its 15 bytes, so the viewer has to join chunks before it parses.
    const QByteArray stream = logRecord(0, 1700000000, "Booted\n") + logRecord(60, 1700000100, "Scene 3 recalled\n");
    // Three chunks, the second record split across two of them.
    QJsonObject spec = NetTest::nodeSpec();
    // With an account the fake is secured. Reading the log still works without a login; clearing
    // it does not.
    spec["accounts"] = QJsonObject{{"admin", "secret"}};
    // Sent as hex because the spec is JSON text and the records contain a control byte.
    spec["log_chunks"] = QJsonArray{QString::fromLatin1(stream.left(20).toHex()),
                                    QString::fromLatin1(stream.mid(20, 12).toHex()),
                                    QString::fromLatin1(stream.mid(32).toHex())};
    ASSERT_TRUE(open(spec));
    ControllerLogViewerHelperModel *model = wizard->model();
    EXPECT_EQ(pageId(), 1) << "the log page at once, the start page behind it";
    EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Log Viewer"));
    const QString name = model->watcher()->displayName();
    // Both states are accepted, as the chunks may or may not have been rendered by the time
    // start() returns.
    EXPECT_TRUE(model->state() == ControllerLogViewerHelperModel::Receiving ||
                model->state() == ControllerLogViewerHelperModel::Shown);

    ASSERT_TRUE(waitUntil([&] { return !model->isEmpty(); }, 10000));
    EXPECT_EQ(model->renderCount(), 1) << "chunks within 100 ms render once";
    EXPECT_EQ(model->state(), ControllerLogViewerHelperModel::Shown);
    const QString text = model->document()->toPlainText();
    // The stream carries "Booted" first, so a smaller index for the later record proves that the
    // order was turned round.
    EXPECT_LT(text.indexOf(QLatin1String("Scene 3 recalled")), text.indexOf(QLatin1String("Booted")))
        << "newest first, the split record whole: " << text.toStdString();
    EXPECT_EQ(wizard->logPage()->title()->text(), QStringLiteral("%1's log").arg(name));
    EXPECT_TRUE(wizard->logPage()->textEdit()->isVisible());
    // An exact match: one start request, with no repeat and no stop or clear so far.
    EXPECT_EQ(logCodes(), QList<int>{5});
    EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath("controller_log_page.png")));

    // Declined: nothing is cleared.
    {
        ShellTest::OverlayReply reply;
        // Armed before the trigger because the question is answered while trigger() runs; the
        // title is read straight after it, with no wait.
        reply.arm(wizard.get(), QStringLiteral("Cancel"));
        model->clearAction()->trigger();
        EXPECT_EQ(reply.title, QStringLiteral("Are you sure you want to clear the log on %1?").arg(name));
        EXPECT_FALSE(model->isEmpty());
    }
    // The secured controller asks for a login first, then the log is cleared.
    {
        ShellTest::OverlayReply reply;
        reply.arm(wizard.get(), QStringLiteral("Clear log"));
        model->clearAction()->trigger();
        auto *login = wizard->loginPage();
        // The cast gives both sides the same pointer type for the comparison.
        ASSERT_EQ(wizard->currentPage(), static_cast<HelperPage *>(login));
        EXPECT_EQ(login->header()->subtitle(), QStringLiteral("You must log in to clear the log."));
        EXPECT_FALSE(model->isEmpty()) << "not before the login";
        QTest::keyClicks(login->form()->usernameField(), QStringLiteral("admin"));
        QTest::keyClicks(login->form()->passwordField()->lineEdit(), QStringLiteral("secret"));
        EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "nextButton"));
        ASSERT_TRUE(waitUntil([&] { return pageId() == 1; }, 10000)) << "back on the log";
        // The view is already empty when the log page returns, while the fake may note the clear
        // request later; hence the wait for code 8 on the next line.
        EXPECT_TRUE(model->isEmpty());
        EXPECT_TRUE(waitUntil([&] { return logCodes().contains(8); }, 5000));
        EXPECT_EQ(wizard->logPage()->title()->text(), QStringLiteral("%1's log is empty").arg(name));
        EXPECT_FALSE(wizard->logPage()->textEdit()->isVisible());
    }

    // Taken before closing, so that only a stop request sent from here on can satisfy the wait.
    const size_t before = node.fake.events().size();
    EXPECT_TRUE(ShellTest::pressFrameButton(wizard.get(), "finishButton"));
    EXPECT_TRUE(waitUntil([&] { return logCodes(before).contains(2); }, 5000)) << "closing stops the stream";
}

// An empty log stops showing "Receiving" within a second.
TEST_F(ControllerLogViewer, AnEmptyLogSaysSo)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(open(NetTest::nodeSpec()));
    ControllerLogViewerHelperModel *model = wizard->model();
    const QString name = model->watcher()->displayName();
    // Read without waiting: the spec has no log_chunks, so nothing can arrive that would change
    // the title before the state does.
    EXPECT_EQ(wizard->logPage()->title()->text(), QStringLiteral("Receiving log from %1...").arg(name));
    ASSERT_TRUE(waitUntil([&] { return model->state() == ControllerLogViewerHelperModel::Shown; }, 5000));
    EXPECT_EQ(wizard->logPage()->title()->text(), QStringLiteral("%1's log is empty").arg(name));
    EXPECT_TRUE(model->isEmpty());
    wizard->reject();
}

// A serial the network does not know: the start page names why.
TEST_F(ControllerLogViewer, AnAbsentControllerStaysOnTheStartPage)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(node.start(NetTest::nodeSpec()));
    // Built by hand because open() always uses the serial C0FFEE.
    wizard = std::make_unique<ControllerLogViewerHelper>(&node.controller, QStringLiteral("BADBAD"));
    wizard->show();
    // start() succeeds even for an absent controller; the page it lands on, 0 instead of 1, tells
    // the two cases apart.
    ASSERT_TRUE(wizard->start());
    EXPECT_EQ(pageId(), 0);
    LumekHeaderLabel *header = wizard->startPage()->header();
    EXPECT_EQ(header->title(), QStringLiteral("The log cannot be viewed."));
    EXPECT_EQ(header->subtitle(), QStringLiteral("%1 is not online.").arg(wizard->model()->watcher()->displayName()));
    EXPECT_TRUE(logCodes().isEmpty()) << "no log requested";
    wizard->reject();
}
