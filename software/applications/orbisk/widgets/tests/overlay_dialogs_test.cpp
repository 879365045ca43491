// The overlays over a real main window: covering, dimming, closing the
// host's menus, following its size, refusing the window's close; the message
// dialog's results; exec without a nested loop; the progress card's rules.

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/lumek_progress_overlay_widget.h"

#include "tarnix_core/util/progress_handler.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Gives each test a shown window of 800 by 500 with a central widget, over which the overlays are
// created as children. The geometry checks rely on that size.
class Overlays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setCentralWidget(new QLabel(QStringLiteral("Project"), &window));
        window.resize(800, 500);
        window.show();
        // The tests read visibility and geometry, so they start after the window has really been
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A Cancel (reject, 0) and Discard (destructive, 1) question.
    LumekMessageOverlayDialog *question()
    {
        // The dialog has the window as parent, yet the caller may delete it earlier, since a
        // destroyed child leaves its parent's list. The window is a fixture member and so outlives
        // a dialog held by a local pointer.
        auto *dialog = new LumekMessageOverlayDialog(&window);
        dialog->setTitle(QStringLiteral("Unsaved changes"));
        dialog->setText(QStringLiteral("Discard the changes to this project?"));
        dialog->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole, 0);
        // Kept for the tests to click. The button belongs to the dialog, and a further call
        // replaces the pointer with the newer dialog's button.
        discard = dialog->addButton(QStringLiteral("Discard"), QDialogButtonBox::DestructiveRole, 1);
        return dialog;
    }

    QMainWindow window;
    QPushButton *discard = nullptr;
};

TEST_F(Overlays, CoverDimCloseMenusFollowResizesAndHoldTheWindowOpen)
{
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Item"));
    menu.popup(window.mapToGlobal(QPoint(20, 20)));
    // The menu has to be up before the dialog is shown, or finding it closed afterwards would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    std::unique_ptr<LumekMessageOverlayDialog> dialog(question());
    dialog->show();
    EXPECT_FALSE(menu.isVisible()) << "the host's menu closes";
    EXPECT_EQ(dialog->geometry(), window.rect());
    EXPECT_EQ(overlayHostWindow(dialog->buttonBox()), dialog.get()) << "an overlay inside covers this one";
    // A widget outside an overlay leads to the main window, while the button box inside the dialog
    // led to the dialog, so the lookup stops at the nearest overlay.
    EXPECT_EQ(overlayHostWindow(window.centralWidget()), &window);

    // Stretches 3, 4, 3: the card is four tenths wide, centred.
    QCoreApplication::processEvents();
    // Four tenths of 800 is 320, with 20 pixels of tolerance for the width, and the centre of the
    // window is at 400, 250.
    const QRect card = dialog->frame()->geometry();
    EXPECT_NEAR(card.width(), 800 * 4 / 10, 20);
    EXPECT_NEAR(card.center().x(), 400, 2);
    EXPECT_NEAR(card.center().y(), 250, 2);

    window.resize(1000, 600);
    QCoreApplication::processEvents();
    // The dialog was not resized by the test, so its new size comes from following the window.
    EXPECT_EQ(dialog->size(), QSize(1000, 600));

    // The backdrop: black at alpha 64 over the whole host.
    QImage backdrop(dialog->size(), QImage::Format_ARGB32_Premultiplied);
    // On a transparent image the alpha read back is what the overlay itself painted.
    backdrop.fill(Qt::transparent);
    // Empty render flags leave out the child widgets and the window background, so the card does
    // not take part in the pixel check.
    dialog->render(&backdrop, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(backdrop.pixelColor(2, 2), QColor(0, 0, 0, 64));
    QImage seen = window.grab().toImage();
    seen.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("message_overlay.png")));

    // QWidget::close returns false when the close event is ignored. The same call succeeds below
    // once the dialog is hidden.
    EXPECT_FALSE(window.close()) << "the window stays open while an overlay is up";
    EXPECT_TRUE(window.isVisible());
    dialog->hide();
    EXPECT_TRUE(window.close()) << "the filters go with the overlay";
}

TEST_F(Overlays, MessageResultsByRole)
{
    std::unique_ptr<LumekMessageOverlayDialog> dialog(question());
    // Runs one action against the shown dialog and returns whether it finished, with what value,
    // and whether it was still visible. It disconnects and reads the visibility before its own
    // hide(), so that hide cannot count as an answer. The same dialog serves every case.
    const auto run = [&](const std::function<void()> &act) {
        QVariant got;
        bool done = false;
        QMetaObject::Connection c = QObject::connect(dialog.get(), &LumekOverlayDialog::finished,
                                                     [&](const QVariant &value) { got = value, done = true; });
        dialog->show();
        act();
        QObject::disconnect(c);
        const bool stillShown = dialog->isVisible();
        dialog->hide();
        return std::make_tuple(done, got, stillShown);
    };
    // Escape and closing the window both give 0, the result of the button with the reject role.
    // Return finds no button with an accept role and leaves the dialog open, and Discard gives its
    // own 1.
    const struct
    {
        const char *what;
        std::function<void()> act;
        bool finishes;
        QVariant result;
    } cases[] = {
        {"Escape", [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); }, true, 0},
        {"closing the window", [&] { window.close(); }, true, 0},
        {"Return without an accept button", [&] { QTest::keyClick(dialog.get(), Qt::Key_Return); }, false, {}},
        {"Discard", [&] { QTest::mouseClick(discard, Qt::LeftButton); }, true, 1},
    };
    for (const auto &c : cases) {
        const auto [done, got, stillShown] = run(c.act);
        EXPECT_EQ(done, c.finishes) << c.what;
        EXPECT_EQ(stillShown, !c.finishes) << c.what;
        // An action that does not finish has no value to compare, so the table's result is skipped
        // for it.
        if (c.finishes) {
            EXPECT_EQ(got, c.result) << c.what;
        }
    }
    // The close request in the second case was answered by the dialog and did not close the
    // window.
    EXPECT_TRUE(window.isVisible());

    // Buttons without results answer their standard button, or themselves;
    // two accept buttons leave Return without an answer.
    LumekMessageOverlayDialog plain(&window);
    // Ok has the accept role in Qt, as the custom button does, so Return has two candidates and
    // picks neither.
    QPushButton *ok = plain.addButton(QDialogButtonBox::Ok);
    QPushButton *custom = plain.addButton(QStringLiteral("Also"), QDialogButtonBox::AcceptRole);
    QVariant got;
    QObject::connect(&plain, &LumekOverlayDialog::finished, [&](const QVariant &value) { got = value; });
    plain.show();
    QTest::keyClick(&plain, Qt::Key_Return);
    EXPECT_TRUE(plain.isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    // The type held by the variant depends on the button: a standard one gives its enum value, the
    // custom one a QAbstractButton pointer.
    EXPECT_EQ(got.value<QDialogButtonBox::StandardButton>(), QDialogButtonBox::Ok);
    plain.show();
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(got.value<QAbstractButton *>(), custom);
    // Neither Ok nor the custom button has the reject role, so a Cancel button is set before
    // Escape is tried.
    plain.setStandardButtons(QDialogButtonBox::Cancel);
    plain.show();
    QTest::keyClick(&plain, Qt::Key_Escape);
    EXPECT_FALSE(plain.isVisible());
    EXPECT_EQ(got.value<QDialogButtonBox::StandardButton>(), QDialogButtonBox::Cancel);
}

TEST_F(Overlays, ExecWaitsWithoutANestedLoopAndSurvivesDeletion)
{
    std::unique_ptr<LumekMessageOverlayDialog> dialog(question());
    // The answer is queued before exec(), which returns only after the dialog ends. With the
    // button as context, the timer is dropped if the button is destroyed first.
    QTimer::singleShot(30, discard, [this] { discard->click(); });
    EXPECT_EQ(dialog->exec(), QVariant(1));
    EXPECT_FALSE(dialog->isVisible()) << "left hidden and alive";

    QTimer::singleShot(30, dialog.get(), [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); });
    // The first run ended with 1, so a 0 here shows that the old result did not carry over.
    EXPECT_EQ(dialog->exec(), QVariant(0)) << "shown again, the result cleared first";

    // The timer deletes the dialog while exec() is waiting, so no unique_ptr may own it. exec()
    // then has to return an invalid variant, and the QPointer turns null.
    QPointer<LumekMessageOverlayDialog> doomed = question();
    QTimer::singleShot(30, [&] { delete doomed.data(); });
    EXPECT_FALSE(doomed->exec().isValid());
    EXPECT_FALSE(doomed);
}

TEST_F(Overlays, ProgressShowsBelowItsMaximumAndHidesAtIt)
{
    LumekProgressOverlayWidget progress(&window);
    EXPECT_TRUE(progress.isHidden());
    progress.setTexts(QStringLiteral("Opening"), QStringLiteral("Fixtures"));
    // An equal, non-zero pair hides the card, as 10 of 10 and 3 of 3 do. Zero of zero and the
    // overshoot 12 of 10 keep it up, and a report after a hiding one shows it again.
    const struct
    {
        quint64 value, maximum;
        bool shown;
    } reports[] = {{0, 10, true}, {5, 10, true}, {10, 10, false}, {0, 0, true}, {12, 10, true}, {3, 3, false}};
    for (const auto &r : reports) {
        progress.setProgress(r.value, r.maximum);
        EXPECT_EQ(progress.isVisible(), r.shown) << r.value << "/" << r.maximum;
    }
    // The last row, 3 of 3, hid the card, which also cleared the title and subtitle set above.
    EXPECT_TRUE(progress.header()->title().isEmpty()) << "the texts go with the card";
    EXPECT_TRUE(progress.header()->subtitle().isEmpty());

    // An operation that throws before its last report still ends with one,
    // so the window is not left blocked.
    const auto handler = std::make_unique<ProgressHandler>(
        [](uint64_t done, uint64_t total, void *user) {
            // The callback captures nothing, and the widget arrives through the user pointer given
            // as the handler's last argument.
            static_cast<LumekProgressOverlayWidget *>(user)->setProgress(done, total);
        },
        nullptr, &progress);
    try {
        auto running = std::make_unique<ProgressHandler>(
            [](uint64_t done, uint64_t total, void *user) {
                static_cast<LumekProgressOverlayWidget *>(user)->setProgress(done, total);
            },
            nullptr, &progress);
        // One step of a stage of four is below the maximum, so the card is up when the exception
        // is thrown.
        running->beginStage(4);
        running->advance();
        EXPECT_TRUE(progress.isVisible());
        throw std::runtime_error("failed half way");
    } catch (const std::runtime_error &) {
    }
    // Unwinding destroyed the handler made inside the try block, and that alone hid the card: the
    // outer handler is still alive here.
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(window.close());
}

} // namespace
