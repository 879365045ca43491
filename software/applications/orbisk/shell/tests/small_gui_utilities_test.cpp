// The small shared pieces of the desktop GUI: the length display, the popover
// look, the timed drag rule, tag set sentences, the object-added transponder,
// overlay dialog futures, the private drag payloads, lazily loaded pages and
// the plan's filter action.
#include "orbisk/widgets/plan/plan_item_visibility_masks.h"
#include "lx_objects/programming/programming_state.h"
#include "shell_test_support.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/drag_payloads.h"
#include "orbisk/shell/future_variant.h"
#include "orbisk/widgets/lumek_overlay_dialog.h"
#include "orbisk/shell/lazily_loaded_document.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/shell/lumek_popover_widget_delegate.h"
#include "orbisk/shell/object_added_transponder.h"
#include "orbisk/shell/plan_item_visibility_mask_action.h"
#include "orbisk/shell/resize_cursor_glyph.h"
#include "orbisk/shell/tag_set_type_description.h"
#include "orbisk/shell/timed_drag.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/command_round_trip.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"

#include "tarnix_widgets/dpi.h"
#include "test_x_server.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Truncates each length to whole pixels, since QMargins and QRect take ints. Sums below add
// lengths that were truncated one by one, so at a fractional scale they can differ from scaling
// the total at once.
int scaled(qreal length) { return int(dpiScaled(length)); }

TEST(LumekLengthStrategy, UnitsDecimalsAndSuffixes)
{
    LumekLengthStrategy strategy;
    QSignalSpy changes(&strategy, &Tarnix::LengthStrategy::unitChanged);
    // A fresh strategy answers 2 here, yet its suffix is empty and its decimals are 0, not the
    // "cm" and 1 that the table expects once 2 has been set. The fallback shows in unit() alone.
    EXPECT_EQ(strategy.unit(), 2) << "no unit reads as centimetres";
    EXPECT_EQ(strategy.unitSuffix(), QString());
    EXPECT_EQ(strategy.decimals(), 0);
    EXPECT_FALSE(strategy.setUnit(0));
    EXPECT_EQ(changes.count(), 0);
    struct Row
    {
        int unit, decimals;
        QString suffix;
    };
    // Each row's unit differs from the one before it, so each setUnit() returns true and emits
    // once. Reordering is harmless, but a repeated unit would break both the return value and the
    // count of six.
    const Row rows[] = {{1, 0, QStringLiteral("mm")}, {2, 1, QStringLiteral("cm")}, {3, 3, QStringLiteral("m")},
                        {4, 2, QStringLiteral("ft")}, {5, 0, QString(QChar(0x2033))}, {6, 0, QString()}};
    for (const Row &row : rows) {
        EXPECT_TRUE(strategy.setUnit(row.unit));
        EXPECT_EQ(strategy.unit(), row.unit);
        EXPECT_EQ(strategy.decimals(), row.decimals) << row.unit;
        EXPECT_EQ(strategy.unitSuffix(), row.suffix) << row.unit;
    }
    // Unit 6 is still in force from the last row: setting it again returns false and leaves the
    // count at 6.
    EXPECT_FALSE(strategy.setUnit(6));
    EXPECT_EQ(changes.count(), 6);
}

TEST(LumekPopoverWidgetDelegate, MarginsCloseButtonAndArrow)
{
    ShellTest::app();
    LumekPopoverWidgetDelegate delegate;
    // With no arrow edge set and the flag false there is no margin at all; the cases below add s16
    // on the arrow's side and, when the flag is true, s24 on top.
    EXPECT_EQ(delegate.contentsMargins(false), QMargins());
    const int s16 = scaled(16), s24 = scaled(24);
    // The edges are Qt::Edge values: 1 top, 2 left, 4 right, 8 bottom. QMargins takes left, top,
    // right, bottom, so edge 8 puts s16 last.
    delegate.setArrowEdge(8);
    EXPECT_EQ(delegate.contentsMargins(true), QMargins(0, s24, 0, s16));
    delegate.setArrowEdge(2);
    EXPECT_EQ(delegate.contentsMargins(false), QMargins(s16, 0, 0, 0));
    delegate.setArrowEdge(1);
    // Arrow and flag both claim the top here, so the two margins add up: 16 + 24 = 40 at a scale
    // of 1.
    EXPECT_EQ(delegate.contentsMargins(true), QMargins(0, s16 + s24, 0, 0));
    delegate.setArrowEdge(4);
    EXPECT_EQ(delegate.contentsMargins(false), QMargins(0, 0, s16, 0));

    // Right edge 8 left of the framed area's, top 8 below its top.
    const QRect popover(0, 0, 200, 120);
    // The arrow edge is still 4 (right) from above, so the framed area ends s16 before the popover
    // does. At a scale of 1 the button starts at x = 200 - 16 - 8 - 16 = 160 and y = 8, 16 on a
    // side.
    const QRect close = delegate.closeButtonRect(popover);
    EXPECT_EQ(close, QRect(200 - s16 - scaled(8) - s16, scaled(8), s16, s16));
    EXPECT_TRUE(delegate.isOverCloseButton(popover, close.center()));
    EXPECT_FALSE(delegate.isOverCloseButton(popover, QPoint(10, 60)));

    QImage image(popover.size(), QImage::Format_ARGB32);
    // Starting from transparent lets the alpha checks below tell painted pixels from untouched
    // ones.
    image.fill(Qt::transparent);
    delegate.setArrowEdge(8);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        delegate.paint(&painter, popover, 8, 0, true, false);
    }
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(QColor(image.pixel(100, 40)), QApplication::palette().color(QPalette::Window)) << "the fill";
    EXPECT_EQ(QColor(image.pixel(1, 50)), highlight) << "the frame";
    // The chevron's tip at the middle of the arrow box's far edge.
    const int tipY = int(120 - dpiScaled(4)) - 1;
    // At a scale of 1 the arrow's margin takes rows 104 to 119 and tipY is int(120 - 4) - 1 = 115,
    // so an opaque pixel there belongs to the chevron and not to the frame.
    EXPECT_EQ(qAlpha(image.pixel(100, tipY)), 255);
    EXPECT_EQ(qAlpha(image.pixel(20, tipY)), 0) << "only the chevron below the frame";
    image.save(QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots/lumek_popover.png"));
}

TEST(TimedDrag, HalfASecondOrLongerEndsTheTool)
{
    ShellTest::app();
    qint64 now = 0;
    qint64 took = 0;
    // The fake runner performs no drag; it moves the fake clock on by the row's duration, so
    // execTimedDrag() measures exactly that without waiting.
    TimedDrag::setClock([&] { return now; });
    TimedDrag::setRunner([&](QMimeData *, Qt::DropActions, QObject *) { now += took; });
    // The bound is inclusive: 4900000 is still a short drag and 5000000 already a long one.
    for (const auto &row : {std::make_pair(qint64(4900000), false), std::make_pair(qint64(5000000), true),
                            std::make_pair(qint64(60000000), true), std::make_pair(qint64(0), false)}) {
        took = row.first;
        // A QPointer turns null when its object is deleted. The fake runner leaves the data alone,
        // so the null found after the call shows that execTimedDrag() does not leave the deletion
        // to the runner.
        QPointer<QMimeData> data = new QMimeData;
        EXPECT_EQ(execTimedDrag(data, Qt::CopyAction, nullptr), row.second) << row.first;
        EXPECT_TRUE(data.isNull()) << "the drag's data goes with it";
    }
    // Both hooks capture locals of this test by reference, so they must be taken out before it
    // returns.
    TimedDrag::setClock(nullptr);
    TimedDrag::setRunner(nullptr);
}

// Starts a real drag when pressed; the pointer is driven from outside
// through the server's XTEST extension.
class TimedDragSource : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent *) override
    {
        // The call returns once the drag has ended, so done is set after long_ and a reader that
        // sees done can rely on the result.
        long_ = execTimedDrag(new QMimeData, Qt::CopyAction, this);
        done = true;
    }

public:
    bool long_ = false;
    bool done = false;
};

// Runs in the child process, on the display of the test's own X server. The pointer steps are one
// xdotool command line: press at 50,50, move a little to begin the drag, perhaps rest, then move
// on and release.
void timedDragChild(const QByteArray &kind)
{
    TimedDragSource source;
    source.resize(200, 200);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    const QString window = QString::number(source.winId());
    QStringList steps{"mousemove", "--window", window, "50", "50", "mousedown", "1", "mousemove", "--window", window,
                      "60", "60"};
    // Resting 0.8 s with the button down takes the drag past the half second; without the rest the
    // steps follow each other at once.
    if (kind == "long")
        steps << "sleep" << "0.8";
    steps << "mousemove" << "--window" << window << "120" << "120" << "mouseup" << "1";
    QProcess pointer;
    // Started without waiting: this process has to keep handling events, or it would never receive
    // the press that begins the drag.
    pointer.start(QStringLiteral("xdotool"), steps);
    // Allows about ten seconds of waiting. The press is handled inside one of these qWait() calls,
    // so a single round can last as long as the whole drag.
    for (int i = 0; i < 100 && !source.done; ++i)
        QTest::qWait(100);
    pointer.waitForFinished(5000);
    ASSERT_TRUE(source.done);
    // The parent process searches the child's output for this text, so its wording must match the
    // checks in the test below.
    printf("drag=%d\n", source.long_ ? 1 : 0);
}

TEST(TimedDrag, ARealDragUnderX)
{
    // The test runs itself again as a child process, and this variable tells the two roles apart:
    // set, it names the kind of drag to make; empty, this is the parent that starts the server and
    // judges the output.
    const QByteArray child = qgetenv("TIRNEL_TIMED_DRAG_CHILD");
    if (!child.isEmpty()) {
        timedDragChild(child);
        return;
    }
    WidgetTestSupport::TestXServer server({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
    ASSERT_FALSE(server.display().isEmpty());
    // Must stay equal to this test's suite and name, or the child would not run the branch above.
    const QString filter = QStringLiteral("TimedDrag.ARealDragUnderX");
    const QString held = server.runChild(filter, QStringLiteral("TIRNEL_TIMED_DRAG_CHILD"), QStringLiteral("long"));
    EXPECT_TRUE(held.contains(QStringLiteral("drag=1"))) << held.toStdString();
    const QString quick = server.runChild(filter, QStringLiteral("TIRNEL_TIMED_DRAG_CHILD"), QStringLiteral("short"));
    EXPECT_TRUE(quick.contains(QStringLiteral("drag=0"))) << quick.toStdString();
}

TEST(ResizeCursorGlyph, BoundsFollowTheZoomAndHiddenDrawsNothing)
{
    ShellTest::app();
    ResizeCursorGlyph glyph;
    glyph.position = QPointF(100, 50);
    glyph.zoom = 2;
    // Divided by the zoom of 2, so that the glyph keeps its size on the screen when the plan is
    // magnified. At a scale of 1 the side is 12.5 and the rectangle starts at 93.75, 43.75,
    // centred on the position.
    const qreal side = dpiScaled(25) / 2;
    EXPECT_EQ(glyph.boundingRect(), QRectF(100 - side / 2, 50 - side / 2, side, side));
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A new glyph is not visible, so this call must leave the centre pixel transparent; the same
    // pixel turns opaque once visible is set.
    glyph.paint(&painter);
    EXPECT_EQ(image.pixel(100, 50), QColor(Qt::transparent).rgba());
    glyph.visible = true;
    glyph.zoom = 1;
    // Switched on beforehand to show that paint() hands the painter back as it got it: this hint
    // still on, SmoothPixmapTransform still off and the transform still the identity.
    painter.setRenderHint(QPainter::Antialiasing, true);
    glyph.paint(&painter);
    EXPECT_EQ(qAlpha(image.pixel(100, 50)), 255) << "the cursor's shaft";
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    EXPECT_TRUE(painter.transform().isIdentity());
}

TEST(TagSetTypeDescription, OneSentencePerKind)
{
    ShellTest::app();
    EXPECT_EQ(tagSetTypeDescription(254), QStringLiteral("Activated by the user"));
    EXPECT_EQ(tagSetTypeDescription(2), QStringLiteral("Activated at fixed or astronomical times"));
    EXPECT_EQ(tagSetTypeDescription(1), QStringLiteral("Activated by the position of the sun"));
    // The rest of the sentence is filled in at run time, so the fixed beginning is compared and
    // the next check makes sure that no %1 was left in.
    EXPECT_TRUE(tagSetTypeDescription(8).startsWith(QStringLiteral("Activated by turning the dial on ")));
    EXPECT_FALSE(tagSetTypeDescription(8).contains(QStringLiteral("%1")));
    // Values next to the known kinds (0, 7, 9, 255) and a negative one give an empty sentence
    // instead of the text of a neighbour.
    for (const int none : {0, 7, 9, 255, -1})
        EXPECT_TRUE(tagSetTypeDescription(none).isEmpty()) << none;
}

TEST(OverlayDialogVariantPromise, TheResultReachesFuturesAskedForBeforeIt)
{
    ShellTest::app();
    QWidget host;
    QPointer<LumekOverlayDialog> dialog = new LumekOverlayDialog(&host);
    auto promise = std::make_shared<OverlayDialogVariantPromise>(dialog);
    std::unique_ptr<FutureVariant> future(promise->future());
    ASSERT_TRUE(future);
    QList<QVariant> received;
    QObject::connect(future.get(), &FutureVariant::variantReady, [&](const QVariant &value) { received << value; });
    // Watches the promise without keeping it alive. After the reset below, the future is the one
    // holder left, and through the promise it also keeps the dialog.
    std::weak_ptr<OverlayDialogVariantPromise> alive = promise;
    promise.reset();
    ASSERT_FALSE(alive.expired()) << "the future keeps its promise";
    // The value arrives during finish() itself: the check that follows runs no event loop in
    // between.
    dialog->finish(3);
    EXPECT_EQ(received, QList<QVariant>{QVariant(3)});

    // The shared pointer from lock() ends with this statement, so it is the late future that holds
    // the promise from here on. Asked for after the result, it has delivered nothing by the time
    // of the check.
    std::unique_ptr<FutureVariant> late(alive.lock()->future());
    QList<QVariant> lateValues;
    QObject::connect(late.get(), &FutureVariant::variantReady, [&](const QVariant &value) { lateValues << value; });
    EXPECT_TRUE(lateValues.isEmpty());
    // Finishing does not delete the dialog. It goes when the last future lets go of the promise,
    // and at once, since no events are processed before the checks below.
    ASSERT_TRUE(dialog);
    future.reset();
    late.reset();
    EXPECT_TRUE(alive.expired());
    EXPECT_FALSE(dialog) << "the dialog goes with its promise";

    // A promise dropped before its dialog finished: the dialog goes, no value.
    QPointer<LumekOverlayDialog> unfinished = new LumekOverlayDialog(&host);
    auto early = std::make_shared<OverlayDialogVariantPromise>(unfinished);
    std::unique_ptr<FutureVariant> waiting(early->future());
    QList<QVariant> never;
    QObject::connect(waiting.get(), &FutureVariant::variantReady, [&](const QVariant &value) { never << value; });
    early.reset();
    // The last holder of the promise goes here, which deletes the unfinished dialog; that must not
    // be reported to the future as a result.
    waiting.reset();
    EXPECT_FALSE(unfinished);
    EXPECT_TRUE(never.isEmpty());

    // This promise lives on the stack, with no shared pointer that a future could hold on to, so
    // future() answers null.
    OverlayDialogVariantPromise unshared(nullptr);
    EXPECT_EQ(unshared.future(), nullptr);
}

TEST(LazilyLoadedHtmlDocumentFromFile, LoadsOnceUnderTheWaitCursorAndRetriesWhenEmpty)
{
    ShellTest::app();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("readme.html"));
    struct Counting : LazilyLoadedHtmlDocumentFromFile
    {
        using LazilyLoadedHtmlDocumentFromFile::LazilyLoadedHtmlDocumentFromFile;
        void load(QTextDocument *document) override
        {
            ++loads;
            // Noted before the base class reads the file, so it tells whether the caller had
            // already set the wait cursor. overrideCursor() is null when none is set, hence the
            // check before shape().
            waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            LazilyLoadedHtmlDocumentFromFile::load(document);
        }
        int loads = 0;
        bool waitCursor = false;
    };
    Counting page(QStringLiteral("Read me"), path);
    EXPECT_EQ(page.title(), QStringLiteral("Read me"));
    EXPECT_FALSE(page.isAvailable());
    // First load: the file does not exist yet, so the document stays empty and the next call to
    // document() tries again, which makes two.
    EXPECT_TRUE(page.document()->isEmpty());
    EXPECT_TRUE(page.waitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    page.document();
    EXPECT_EQ(page.loads, 2) << "an empty page is loaded again";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes c3 a9 are UTF-8 for é, so the text read back shows both that the file is decoded
    // as UTF-8 and that the heading tag is taken as markup.
    file.write("<h1>Caf\xc3\xa9</h1>");
    file.close();
    EXPECT_TRUE(page.isAvailable());
    // Third load, the first that finds text. The call after it must return the kept page: loads
    // stays at 3 and waitCursor, cleared in between, stays false.
    EXPECT_EQ(page.document()->toPlainText(), QStringLiteral("Caf\u00e9"));
    page.waitCursor = false;
    page.document();
    EXPECT_EQ(page.loads, 3);
    EXPECT_FALSE(page.waitCursor);
}

// A reload builds the page again under one wait cursor of its own, which
// goes again also when the load throws, leaving an earlier cursor in force.
TEST(LazilyLoadedHtmlDocumentFromFile, ReloadBuildsAgainUnderItsOwnWaitCursor)
{
    ShellTest::app();
    struct Throwing : LazilyLoadedDocument
    {
        QString title() const override { return {}; }
        bool isAvailable() const override { return true; }
        void load(QTextDocument *document) override
        {
            ++loads;
            cursors = 0;
            // Goes round at most once, as the step sets c to null. cursors ends as 0 without an
            // override cursor, 1 with another shape and 2 with the wait cursor.
            for (QCursor *c = QApplication::overrideCursor(); c; c = nullptr)
                cursors = c->shape() == Qt::WaitCursor ? 2 : 1;
            document->setPlainText(QStringLiteral("page %1").arg(loads));
            // Thrown after the count and the text have been set, so the failing reload still
            // counts as load 3.
            if (fail)
                throw std::runtime_error("unreadable");
        }
        int loads = 0;
        int cursors = 0;
        bool fail = false;
    };
    Throwing page;
    EXPECT_FALSE(page.isLoaded());
    page.reload();
    // Had document() loaded the page again after reload(), the text would read "page 2".
    EXPECT_EQ(page.document()->toPlainText(), QStringLiteral("page 1")) << "loaded, not loaded again";
    EXPECT_TRUE(page.isLoaded());
    EXPECT_EQ(page.cursors, 2);

    // Override cursors form a stack. The reloads below push their wait cursor on top of this cross
    // and must pop exactly that one, also when load() throws.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    page.reload();
    EXPECT_EQ(page.document()->toPlainText(), QStringLiteral("page 2"));
    page.fail = true;
    EXPECT_THROW(page.reload(), std::runtime_error);
    EXPECT_EQ(page.loads, 3);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor) << "the earlier cursor again";
    // Removes the cross set by this test; finding null afterwards shows that the throwing reload
    // left no wait cursor underneath.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(LicenceDocument, FillsBothTextsWithTheBuildYearAndTheLinkColourAndKeepsMissingOnesAsPlaceholders)
{
    ShellTest::app();
    QTemporaryDir folder;
    const QString eulaPath = folder.filePath(QStringLiteral("eula.txt"));
    const QString licencesPath = folder.filePath(QStringLiteral("licences.txt"));
    // Neither file has been written yet, so the page falls back to showing the $EULA and $LICENSE
    // placeholders and does not come out empty.
    LicenceDocument missing(QStringLiteral("Mar 31 2026"), eulaPath, licencesPath);
    EXPECT_EQ(missing.title(), QStringLiteral("Licences"));
    EXPECT_TRUE(missing.isAvailable()) << "the page always exists";
    const QString unfilled = missing.document()->toPlainText();
    EXPECT_TRUE(unfilled.contains(QStringLiteral("$EULA")) && unfilled.contains(QStringLiteral("$LICENSE")))
        << unfilled.toStdString();

    // Both files use CRLF line ends and the second holds a UTF-8 é; the texts expected below have
    // plain line feeds and the decoded letter.
    for (const auto &file : {std::make_pair(eulaPath, QByteArray("Copyright $YEAR\r\nAll rights\r\n")),
                             std::make_pair(licencesPath, QByteArray("Libre \xc3\xa9\r\nsecond"))}) {
        QFile out(file.first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    LicenceDocument page(QStringLiteral("Mar 31 2026"), eulaPath, licencesPath);
    const QString text = page.document()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Copyright 2026\nAll rights"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Libre \u00e9\nsecond"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('$')));
    const QString sheet =
        page.document()->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("format.css"))).toString();
    // The rule has to come last in the sheet. Its colour is read from the palette in force, so the
    // check holds under any theme.
    EXPECT_TRUE(sheet.endsWith(QStringLiteral("H3 { color: ") + QApplication::palette().color(QPalette::Link).name() +
                               QStringLiteral(" }")))
        << sheet.toStdString();
}

TEST(PlanItemVisibilityMaskAction, ShowsTheActiveIconWhileAFilterIsInForce)
{
    LumekAppEngine *engine = ShellTest::app().engine();
    auto *action = qobject_cast<PlanItemVisibilityMaskAction *>(engine->gui()->filterAction());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Filter..."));
    ASSERT_NE(action->widget(), nullptr);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->popoverEdge(), Qt::TopEdge);
    EXPECT_FALSE(action->showsActiveIcon());
    const QImage normal = action->icon().pixmap(24).toImage();
    // The stored choice as it arrives from a commit.
    auto hiding = [](std::set<quint32> arrays) {
        // Builds the change signal by hand, so the masks can be driven directly without a commit
        // to a database.
        auto *state = new PlanItemMaskState;
        state->maskedArrays = std::move(arrays);
        return Archive::ObjectChangeSignal(0, 35, 14, Archive::ObjectPtr<Archive::ObjectBase>(state, 0, 0), {});
    };
    engine->planItemVisibilityMasks()->onViewStateChanged(hiding({45}));
    EXPECT_TRUE(action->showsActiveIcon());
    EXPECT_NE(action->icon().pixmap(24).toImage(), normal);
    // An empty set lifts the filter again, and also leaves the application's engine without a mask
    // for whatever test uses it next.
    engine->planItemVisibilityMasks()->onViewStateChanged(hiding({}));
    EXPECT_FALSE(action->showsActiveIcon());
    // Gives the comparison above its meaning: a null image would differ from any drawn icon.
    EXPECT_FALSE(normal.isNull());
}

// Payloads and the transponder over a real project database.
class ProjectDatabaseGui : public OperationsTestSupport::CommandDatabase
{
protected:
    void SetUp() override
    {
        // The application comes first, then the base class's database, and the standard project is
        // built into that database last.
        ShellTest::app();
        CommandDatabase::SetUp();
        buildStandardProject();
    }
    Archive::ObjectId addFixtureOf(Archive::ObjectId model)
    {
        // Filled in by the callback, since the fixture has to be created inside the commit; it
        // stays invalid if the callback does not run.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = VastelOperations::newFixture(model)->objectId(); });
        return id;
    }
};

TEST_F(ProjectDatabaseGui, DragPayloadsAnswerTheirFormatsWithoutBytes)
{
    const QString id = QStringLiteral("application/x-com-tirnelcontrols-orbisk-fixtureid");
    const QString type = QStringLiteral("application/x-com-tirnelcontrols-orbisk-fixturetype");
    const QString records = QStringLiteral("application/x-com-tirnelcontrols-orbisk-patchrecords");
    Archive::ObjectId custom = 0;
    committed([&] {
        // A key with NO_MODEL and NO_MODE marks this model as the project's own, in contrast to
        // models[0]. A fixture of it offers its id but no fixture type when dragged.
        custom = addObject(34, OperationsTestSupport::projectTestModel(
                                   FixtureModelKey(9, FixtureModelKey::NO_MODEL, FixtureModelKey::NO_MODE), false, 1)
                                   .clone());
    });
    buildIndex();
    const Archive::ObjectId library = addFixtureOf(models[0]);
    const Archive::ObjectId own = addFixtureOf(custom);

    FixtureIdMimeData fromLibrary(library);
    EXPECT_EQ(fromLibrary.formats(), (QStringList{id, type}));
    EXPECT_EQ(fromLibrary.key, Archive::getObject<FixtureModel>(models[0], db)->spec.key);
    FixtureIdMimeData ownModel(own);
    EXPECT_TRUE(ownModel.hasFormat(id));
    EXPECT_FALSE(ownModel.hasFormat(type));

    // Without a fixture the payload offers the records format alone. Record 70 lies beyond the
    // first 64 bits, so the set must span more than one 64-bit word.
    PatchRecordsMimeData none(70, Archive::INVALID_OBJECT, 5);
    EXPECT_EQ(none.formats(), QStringList{records});
    EXPECT_TRUE(none.records.test(70));
    EXPECT_EQ(none.tag, 5);
    PatchRecordsMimeData patched(3, library, 1);
    // The lists are compared in order: a valid library fixture puts its id and type ahead of the
    // records.
    EXPECT_EQ(patched.formats(), (QStringList{id, type, records}));

    SceneTypeMimeData scene(2);
    StationModelKeyMimeData station(QUuid::createUuid());
    EXPECT_TRUE(scene.hasFormat(QStringLiteral("application/x-com-tirnelcontrols-orbisk-scenetype")));
    EXPECT_TRUE(station.hasFormat(QStringLiteral("application/x-com-tirnelcontrols-orbisk-stationtype")));
    EXPECT_FALSE(station.hasFormat(id));
    // The formats serve to recognise a payload; its content is read from members such as key,
    // records and tag, so each announced format has to answer with empty data.
    for (const QMimeData *payload : std::initializer_list<const QMimeData *>{&fromLibrary, &none, &patched, &scene, &station})
        for (const QString &format : payload->formats())
            EXPECT_TRUE(payload->data(format).isEmpty()) << format.toStdString();
}

TEST_F(ProjectDatabaseGui, ObjectAddedOncePerCommitThatAdds)
{
    ObjectAddedTransponder transponder(Space::ARRAY_ID);
    int added = 0;
    QObject::connect(&transponder, &ObjectAddedTransponder::objectAdded, [&] { ++added; });
    committed([&] {
        // Three spaces in one commit give one signal: the transponder reports per commit, not per
        // object.
        for (int i = 0; i < 3; ++i) {
            auto *space = new Space;
            space->location.spaceId = Archive::INVALID_OBJECT;
            addObject(Space::ARRAY_ID, space);
        }
    });
    EXPECT_EQ(added, 1);
    committed([&] {
        auto changed = Archive::editObject<Space>(spaces[0], db);
        changed->location.position = QPointF(5, 5);
    });
    committed([&] { Archive::removeObject(Space::ARRAY_ID, Archive::getObject(Space::ARRAY_ID, spaces[1], db)); });
    EXPECT_EQ(added, 1) << "modified and removed objects are not added";
}

} // namespace
