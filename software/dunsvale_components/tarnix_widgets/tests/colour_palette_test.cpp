/*
 * Tests the colour palette, its shared model and the widgets that show and edit colours. Palettes
 * are filled with colours whose red value encodes their original index, so a reordering can be
 * read back from the colours. Mouse events are sent straight to the widgets, and the tests check
 * cells, cursors, signals and painted pixels. The model is a single shared instance, so a test
 * that inserts palettes has to remove them before they go out of scope.
 */
#include "tarnix_widgets/colour_button.h"
#include "tarnix_widgets/colour_palette.h"
#include "tarnix_widgets/colour_swatch.h"
#include "tarnix_widgets/rgb_colour.h"

#include "widget_test_app.h"

#include <QAbstractItemModelTester>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Sets every flag in RGBData::All, which makes the colour complete; a colour with fewer flags is
// treated as incomplete by the button.
RGBData paletteTestColour(quint8 red, quint8 green, quint8 blue, quint8 alpha = 255)
{
    return RGBData{red, green, blue, alpha, 128, RGBData::All};
}

// Seven distinguishable colours, colour i has red 10 * (i + 1).
void paletteTestFill(ColourPalette &palette, int count = 7)
{
    // The red value is unique and stays within a byte for up to 25 colours: index 24 gives 250,
    // index 25 would wrap round.
    for (int i = 0; i < count; ++i)
        palette.addColour(paletteTestColour(quint8(10 * (i + 1)), 200, 40));
}

// A move event straight to the widget: QTest's moves need a shown window.
void paletteTestMove(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    // A move names no changed button, only those held down. sendEvent delivers at once, so the
    // caller can check the widget directly afterwards.
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class ColourPaletteTest : public ::testing::Test
{
protected:
    void SetUp() override { WidgetTestSupport::application(); }

    // An editor exactly three cells wide.
    void sizeEditor(ColourPaletteEditorWidget &editor)
    {
        const int h = editor.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
        editor.resize(int(3 * (30 + h) + h), 200);
        ASSERT_EQ(editor.columns(), 3);
    }
    QPoint centreOf(const ColourPaletteEditorWidget &editor, int index) { return editor.cellRect(index).center(); }
};

TEST_F(ColourPaletteTest, PaletteEditsAndTheirSignals)
{
    ColourPalette palette;
    QSignalSpy changed(&palette, &ColourPalette::changed);
    paletteTestFill(palette, 3);
    EXPECT_EQ(changed.count(), 3);
    // Reading outside the range gives a default colour instead of failing.
    EXPECT_EQ(palette.colourAt(-1), RGBData());
    EXPECT_EQ(palette.colourAt(3), RGBData());

    // The one move that changes anything comes last, so the order is still untouched for the cases
    // before it. With three colours, 3 is already out of range as source and as target.
    struct Case
    {
        int from, to;
        bool emits;
    } moves[] = {{1, 1, false}, {0, 3, false}, {3, 0, false}, {-1, 0, false}, {0, 2, true}};
    for (const Case &c : moves) {
        changed.clear();
        palette.moveColour(c.from, c.to);
        EXPECT_EQ(changed.count(), c.emits ? 1 : 0) << c.from << "->" << c.to;
    }
    // The target is the index the colour has afterwards: reds 10, 20, 30 become 20, 30, 10.
    EXPECT_EQ(palette.colourAt(2).red, 10);
    EXPECT_EQ(palette.colourAt(0).red, 20);

    changed.clear();
    palette.removeColourAt(3);
    palette.removeColourAt(-1);
    EXPECT_EQ(changed.count(), 0);
    palette.removeColourAt(0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(palette.count(), 2);
}

// The model is a flat list with one column, and the internal pointer of an index is the palette
// itself.
TEST_F(ColourPaletteTest, ModelIndicesCarryThePalette)
{
    ColourPaletteModel *model = ColourPaletteModel::instance();
    EXPECT_EQ(model, ColourPaletteModel::instance());
    // Fails if an earlier test left a palette in the shared instance.
    ASSERT_EQ(model->rowCount(), 0);
    // Qt's own model checks, reported as warnings and collected here.
    static QStringList complaints;
    complaints.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { complaints.append(text); });
    // Has to exist before the insertions and the removal, since it checks the model as its signals
    // arrive.
    auto tester = std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ColourPalette palette;
    ColourPalette second;
    model->insertPalette(0, &palette);
    model->insertPalette(1, &second);
    model->removePalette(1);
    // The tester goes first, while its messages are still being collected; then the previous
    // handler is put back so later tests report normally.
    tester.reset();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join('\n').toStdString();
    EXPECT_EQ(model->columnCount(), 1);
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_EQ(model->index(0, 0).internalPointer(), &palette);
    EXPECT_FALSE(model->index(1, 0).isValid());
    EXPECT_FALSE(model->index(0, 1).isValid());
    EXPECT_FALSE(model->index(-1, 0).isValid());
    EXPECT_FALSE(model->parent(model->index(0, 0)).isValid());
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DisplayRole).isValid());
    // The palette is a local variable, so the shared model must let go of it before the test ends.
    model->removePalette(0);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(ColourPaletteTest, GeometryAndHitTests)
{
    ColourPaletteEditorWidget editor;
    // The height is 0 without a palette and also with an empty one.
    EXPECT_EQ(editor.heightForWidth(300), 0);
    ColourPalette palette;
    editor.setPalette(&palette);
    EXPECT_EQ(editor.heightForWidth(300), 0);
    paletteTestFill(palette);
    sizeEditor(editor);
    const int v = editor.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    // Seven colours in three columns need three rows, each of a cell and a gap, plus one closing
    // gap.
    EXPECT_EQ(editor.heightForWidth(editor.width()), 3 * (30 + v) + v);
    // Cell 4 is the middle cell of the second row: same x as cell 1, below one cell and two gaps.
    EXPECT_EQ(editor.cellRect(4), QRect(editor.cellRect(1).x(), 30 + 2 * v, 30, 30));

    // QRect::right() is the last pixel inside, so right() + 1 below is the first pixel of the gap.
    // Cell 6 stands alone in the third row, which leaves the place beside it free for the fallback
    // cases.
    const QRect c0 = editor.cellRect(0), c1 = editor.cellRect(1), c6 = editor.cellRect(6);
    struct Case
    {
        const char *name;
        QPoint point;
        bool fallBack;
        // The fallback applies only to a free place in the grid after the last cell, which then
        // counts as cell 6. Gaps and points beyond the columns give -1 either way.
        int expected;
    } cases[] = {
        {"first cell", c0.center(), false, 0},
        {"gap between cells", QPoint(c0.right() + 1, c0.center().y()), false, -1},
        {"gap with fallback", QPoint(c0.right() + 1, c0.center().y()), true, -1},
        {"above the grid", QPoint(c0.center().x(), c0.top() - 1), false, -1},
        {"second cell edge", c1.topLeft(), false, 1},
        {"past the last cell", QPoint(c1.center().x(), c6.center().y()), false, -1},
        {"past the last cell, fallback", QPoint(c1.center().x(), c6.center().y()), true, 6},
        {"beyond the columns", QPoint(editor.width() + 40, c0.center().y()), true, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(editor.cellAt(c.point, c.fallBack), c.expected) << c.name;

    // The badge sits in the top right corner of a cell. It starts 18 pixels from the left, so 17
    // misses it, and y + 12 is already below it; (24, 6) is its middle.
    const QPoint badge(c1.x() + 18 + 6, c1.y() + 6);
    EXPECT_EQ(editor.removeBadgeAt(badge), -1) << "badges only in edit mode";
    editor.setEditEnabled(true);
    EXPECT_EQ(editor.removeBadgeAt(badge), 1);
    EXPECT_EQ(editor.removeBadgeAt(QPoint(c1.x() + 17, c1.y() + 6)), -1);
    EXPECT_EQ(editor.removeBadgeAt(QPoint(c1.x() + 24, c1.y() + 12)), -1);
}

TEST_F(ColourPaletteTest, ClickSelectsOnlyOnACell)
{
    ColourPaletteEditorWidget editor;
    ColourPalette palette;
    paletteTestFill(palette);
    editor.setPalette(&palette);
    sizeEditor(editor);
    QSignalSpy selected(&editor, &ColourPaletteEditorWidget::colourSelected);

    // The gap belongs to no cell, so a click there must not choose a neighbour.
    const QPoint gap(editor.cellRect(0).right() + 1, editor.cellRect(0).center().y());
    paletteTestMove(&editor, gap);
    QTest::mouseClick(&editor, Qt::LeftButton, Qt::NoModifier, gap);
    EXPECT_EQ(selected.count(), 0);

    paletteTestMove(&editor, centreOf(editor, 2));
    // Only the left button selects; the same place is clicked again with it below.
    QTest::mouseClick(&editor, Qt::RightButton, Qt::NoModifier, centreOf(editor, 2));
    EXPECT_EQ(selected.count(), 0);
    QTest::mouseClick(&editor, Qt::LeftButton, Qt::NoModifier, centreOf(editor, 2));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<RGBData>(), palette.colourAt(2));
    EXPECT_EQ(palette.count(), 7) << "outside edit mode a click never edits";
}

// Drags one colour to another cell in edit mode and checks hover, cursor and drop index on the
// way. Each case starts with a fresh editor and palette, so the orders do not build on each other.
TEST_F(ColourPaletteTest, DragReordersAndFallsBackToTheLastCell)
{
    // Each order lists the original indices after the drop. Moving 1 to 4 pulls 2, 3 and 4 one
    // place forward and leaves 5 and 6 alone.
    struct Case
    {
        int from;
        int target; // -1: past the last cell
        QList<int> order;
    } cases[] = {
        {1, 4, {0, 2, 3, 4, 1, 5, 6}},
        {5, 0, {5, 0, 1, 2, 3, 4, 6}},
        {2, -1, {0, 1, 3, 4, 5, 6, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        ColourPaletteEditorWidget editor;
        ColourPalette palette;
        paletteTestFill(palette);
        editor.setPalette(&palette);
        editor.setEditEnabled(true);
        sizeEditor(editor);
        QSignalSpy selected(&editor, &ColourPaletteEditorWidget::colourSelected);

        paletteTestMove(&editor, centreOf(editor, c.from));
        EXPECT_EQ(editor.cursor().shape(), Qt::OpenHandCursor);
        QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, centreOf(editor, c.from));
        EXPECT_TRUE(editor.isDragging());
        EXPECT_EQ(editor.cursor().shape(), Qt::ClosedHandCursor);
        // The column of cell 1 in the row of cell 6 is the free place after the last colour, which
        // counts as cell 6 during a drag.
        const QPoint target = c.target >= 0 ? centreOf(editor, c.target)
                                            : QPoint(centreOf(editor, 1).x(), centreOf(editor, 6).y());
        paletteTestMove(&editor, target, Qt::LeftButton);
        EXPECT_EQ(editor.dropIndex(), c.target >= 0 ? c.target : 6);
        QTest::mouseRelease(&editor, Qt::LeftButton, Qt::NoModifier, target);
        EXPECT_FALSE(editor.isDragging());
        // A press and release that ends a drag must not also select a colour.
        EXPECT_EQ(selected.count(), 0);
        QList<int> order;
        // Turns red back into the original index, for example 50 / 10 - 1 = 4.
        for (const RGBData &colour : palette.colours())
            order.append(colour.red / 10 - 1);
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(ColourPaletteTest, RemoveBadgeDeletesAndClearsAHoverPastTheEnd)
{
    ColourPaletteEditorWidget editor;
    ColourPalette palette;
    paletteTestFill(palette);
    editor.setPalette(&palette);
    editor.setEditEnabled(true);
    sizeEditor(editor);

    const QRect last = editor.cellRect(6);
    const QPoint badge(last.x() + 24, last.y() + 6);
    paletteTestMove(&editor, badge);
    EXPECT_EQ(editor.hoverIndex(), 6);
    // Over a badge the cursor is the arrow and not the open hand, as a press there removes the
    // colour and starts no drag.
    EXPECT_EQ(editor.cursor().shape(), Qt::ArrowCursor);
    // The colour goes on the press, not on the release. Hover index 6 is then past the end of six
    // colours and must become -1; the release that follows must not remove another one.
    QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, badge);
    EXPECT_EQ(palette.count(), 6);
    EXPECT_EQ(editor.hoverIndex(), -1);
    EXPECT_FALSE(editor.isDragging());
    QTest::mouseRelease(&editor, Qt::LeftButton, Qt::NoModifier, badge);
    EXPECT_EQ(palette.count(), 6);

    // A palette swapped out no longer drives the editor.
    ColourPalette other;
    // The height of 0 shows that the editor now goes by the new, empty palette and not by the old
    // one, which still holds colours.
    editor.setPalette(&other);
    palette.removeColourAt(0);
    EXPECT_EQ(editor.heightForWidth(editor.width()), 0);
}

// Grabs the editor in the middle of a drag, when the cells already show the order the drop would
// give while the palette itself is unchanged.
TEST_F(ColourPaletteTest, EditModePaintingShiftsCellsAndDrawsBadges)
{
    ColourPaletteEditorWidget editor;
    ColourPalette palette;
    paletteTestFill(palette);
    editor.setPalette(&palette);
    editor.setEditEnabled(true);
    sizeEditor(editor);
    // Gives all three rows room, as the grab covers only the widget's own area.
    editor.resize(editor.width(), editor.heightForWidth(editor.width()));

    // Drag colour 1 onto cell 4: colours 2-4 show one cell back.
    paletteTestMove(&editor, centreOf(editor, 1));
    QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, centreOf(editor, 1));
    paletteTestMove(&editor, centreOf(editor, 4), Qt::LeftButton);
    const QImage image = editor.grab().toImage();

    // Down and to the left of the middle, so the sample stays clear of the badge in the top right
    // corner.
    auto inner = [&](int cell) { return editor.cellRect(cell).center() + QPoint(-6, 6); };
    // Colour i has red 10 * (i + 1), so colour 2 is expected in cell 1 with red 30, and the
    // dragged colour 1 in cell 4 with red 20. The last two points take the black disc near its
    // left edge and the white cross at its middle.
    struct Point
    {
        const char *name;
        QPoint at;
        QColor colour;
    } points[] = {
        {"colour 0 in place", inner(0), QColor(10, 200, 40)},
        {"colour 2 shifted to cell 1", inner(1), QColor(30, 200, 40)},
        {"colour 4 shifted to cell 3", inner(3), QColor(50, 200, 40)},
        {"dragged colour at the drop cell", inner(4), QColor(20, 200, 40)},
        {"colour 5 in place", inner(5), QColor(60, 200, 40)},
        {"badge disc", editor.cellRect(0).topLeft() + QPoint(18 + 2, 6), Qt::black},
        {"badge cross", editor.cellRect(0).topLeft() + QPoint(18 + 6, 6), Qt::white},
    };
    for (const Point &p : points)
        EXPECT_EQ(image.pixelColor(p.at), p.colour) << p.name;
    // The tool tip names the dragged colour, although the mouse is now over another cell.
    EXPECT_EQ(editor.toolTip(), QStringLiteral("rgb(20,200,40)"));

    const QString stored = QStringLiteral(TIRNEL_TEST_DATA_DIR "/colour_palette_edit.png");
    // With the variable set, the grab replaces the stored picture and is then read back; without
    // it, the stored picture is only read.
    if (qEnvironmentVariableIsSet("TARNIX_WRITE_TEST_PICTURES"))
        image.save(stored);
    const QImage reference(stored);
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(reference.size(), image.size());
    // The stored picture is held against the same table as the grab, with a total difference of up
    // to 12 over the three channels.
    for (const Point &p : points) {
        const QColor r = reference.pixelColor(p.at);
        EXPECT_LE(std::abs(r.red() - p.colour.red()) + std::abs(r.green() - p.colour.green()) +
                      std::abs(r.blue() - p.colour.blue()),
                  12)
            << p.name;
    }
    // Ends the drag, so the editor is not destroyed with the button still held.
    QTest::mouseRelease(&editor, Qt::LeftButton, Qt::NoModifier, centreOf(editor, 4));
}

// Library widgets keep one editor for each palette in the model, in the model's order, whether the
// palettes come before or after the widget.
TEST_F(ColourPaletteTest, LibraryFollowsTheModel)
{
    ColourPaletteModel *model = ColourPaletteModel::instance();
    ColourPaletteLibraryWidget library;
    EXPECT_EQ(library.editorCount(), 0);
    // There is no editor yet to take the colour, so the call simply has to return.
    library.saveColour(paletteTestColour(1, 2, 3));

    ColourPalette first, second;
    model->insertPalette(0, &first);
    // Inserting at 0 again pushes the first palette to row 1, and the editors must follow that
    // order.
    model->insertPalette(0, &second);
    ASSERT_EQ(library.editorCount(), 2);
    EXPECT_EQ(library.editorAt(0)->palette(), &second);
    EXPECT_EQ(library.editorAt(1)->palette(), &first);

    // Created after the insertions, so it has seen none of the model's signals and must build its
    // editors from the rows already there.
    ColourPaletteLibraryWidget late;
    ASSERT_EQ(late.editorCount(), 2);
    EXPECT_EQ(late.editorAt(1)->palette(), &first);

    library.saveColour(paletteTestColour(1, 2, 3));
    // A saved colour goes to the palette at the top of the list, here the one inserted last.
    EXPECT_EQ(second.count(), 1);
    EXPECT_EQ(first.count(), 0);

    QSignalSpy selected(&library, &ColourPaletteLibraryWidget::colourSelected);
    // Sent directly from one editor to check that the library passes it on without a mouse event.
    emit library.editorAt(1)->colourSelected(paletteTestColour(9, 9, 9));
    EXPECT_EQ(selected.count(), 1);

    library.setEditEnabled(true);
    EXPECT_TRUE(library.editorAt(0)->isEditEnabled());
    EXPECT_TRUE(library.editorAt(1)->isEditEnabled());

    model->removePalette(0);
    ASSERT_EQ(library.editorCount(), 1);
    EXPECT_EQ(library.editorAt(0)->palette(), &first);
    // Empties both libraries and leaves the shared model without rows for the next test.
    model->removePalette(0);
    EXPECT_EQ(library.editorCount(), 0);
    EXPECT_EQ(late.editorCount(), 0);
}

TEST_F(ColourPaletteTest, SwatchKeepsTheMostRecentFirst)
{
    // Holds at most three colours, newest first. After a, b and c the order is c, b, a.
    ColourSwatch swatch(3);
    QSignalSpy changed(&swatch, &ColourSwatch::swatchChanged);
    const RGBData a = paletteTestColour(1, 0, 0), b = paletteTestColour(2, 0, 0), c = paletteTestColour(3, 0, 0),
                  d = paletteTestColour(4, 0, 0);
    for (const RGBData &colour : {a, b, c})
        swatch.addColour(colour);
    EXPECT_EQ(changed.count(), 3);
    swatch.addColour(c);
    EXPECT_EQ(changed.count(), 3) << "the first colour again is silent";
    // A colour already held moves to the front instead of appearing twice.
    swatch.addColour(a);
    EXPECT_EQ(std::list<RGBData>({a, c, b}), swatch.colours());
    // The swatch is full, so the oldest colour, b, drops out. The two additions that changed
    // something bring the signal count from 3 to 5.
    swatch.addColour(d);
    EXPECT_EQ(std::list<RGBData>({d, a, c}), swatch.colours());
    EXPECT_EQ(changed.count(), 5);
}

TEST_F(ColourPaletteTest, SwatchWidgetButtonsFollowTheSwatch)
{
    ColourSwatchWidget row;
    row.show();
    // Held by pointer so that the swatch can be destroyed while the row still exists.
    auto swatch = std::make_unique<ColourSwatch>(4);
    row.setSwatch(swatch.get());
    EXPECT_EQ(row.count(), 0);
    swatch->addColour(paletteTestColour(1, 0, 0));
    swatch->addColour(paletteTestColour(2, 0, 0));
    ASSERT_EQ(row.count(), 2);
    EXPECT_TRUE(row.isVisible());
    EXPECT_EQ(row.widgetAt(0)->colour().red, 2);
    EXPECT_EQ(row.widgetAt(1)->colour().red, 1);

    QSignalSpy selected(&row, &ColourSwatchWidget::colourSelected);
    // Button 1 shows the older colour, so the signal must carry red 1 and not the newest colour.
    QTest::mouseClick(row.widgetAt(1), Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<RGBData>().red, 1);

    // The swatch going away empties and hides the row.
    swatch.reset();
    // Called by hand after the swatch is gone: the row must notice that and treat it as having no
    // colours.
    row.onSwatchChanged();
    EXPECT_EQ(row.count(), 0);
    EXPECT_FALSE(row.isVisible());
}

TEST_F(ColourPaletteTest, ColourButtonReportsAndPaintsItsColour)
{
    ColourButton button;
    EXPECT_EQ(button.colour(), paletteTestColour(0, 0, 0));
    EXPECT_EQ(button.toolTip(), QStringLiteral("rgb(0,0,0)"));
    button.resize(40, 30);
    button.setColour(paletteTestColour(200, 10, 30));
    EXPECT_EQ(button.toolTip(), QStringLiteral("rgb(200,10,30)"));

    QList<QString> order;
    // The button has two clicked signals, one with the colour and the inherited one with a bool,
    // so each connection has to name its overload. The order expected below is the order of
    // emission: the colour arrives before the plain click.
    QObject::connect(&button, QOverload<RGBData>::of(&ColourButton::clicked), [&](RGBData c) {
        order << QStringLiteral("colour %1").arg(c.red);
    });
    QObject::connect(&button, &QPushButton::pressed, [&] { order << "pressed"; });
    QObject::connect(&button, QOverload<bool>::of(&QAbstractButton::clicked), [&] { order << "plain"; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(order, QList<QString>({"pressed", "colour 200", "plain"}));

    QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 15), QColor(200, 10, 30));
    // The colour area starts four pixels in from the edge.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(200, 10, 30)) << "the inset's first pixel";

    // Half transparent: the checkerboard shows through.
    button.setColour(paletteTestColour(200, 10, 30, 128));
    image = button.grab().toImage();
    // The two pixels lie ten apart in one row, on differently shaded squares; an opaque colour
    // would make them equal.
    EXPECT_NE(image.pixelColor(5, 5), image.pixelColor(15, 5));

    // An incomplete colour paints only the button.
    ColourButton plain;
    plain.resize(40, 30);
    const QImage before = plain.grab().toImage();
    plain.setColour(RGBData());
    ColourButton reference;
    reference.resize(40, 30);
    // Has real colour values but not all flags. If any of them were painted, this picture would
    // differ from that of the default colour.
    reference.setColour(RGBData{1, 2, 3, 255, 128, 0x0F});
    const QImage incomplete = plain.grab().toImage();
    EXPECT_NE(before.pixelColor(20, 15), incomplete.pixelColor(20, 15));
    EXPECT_EQ(incomplete, reference.grab().toImage());
}

} // namespace
