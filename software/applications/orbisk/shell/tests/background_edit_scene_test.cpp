// The scene on which one background image is measured and cropped, in a
// real view at several zooms, driven by mouse events on its viewport: what
// the mouse draws lands in the edit buffer, clamped to the image.
#include "canvas_image_files.h"

#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/edit_background_element_scene.h"

#include "tarnix_widgets/background_layers.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using SceneBuffer = BackgroundElementPropertyModel;
using EditScene = EditBackgroundElementScene;

class BackgroundEditScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = CanvasImages::write(QDir(folder.path()), QStringLiteral("plan.png"), QSize(640, 480), Qt::darkCyan);
        buffer.setImagePath(path);
        // Without a frame or scroll bars, and aligned to the top left, the viewport starts at the
        // image's origin, so an image point maps to itself times the zoom.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        zoom(1.0);
        view.show();
        QCoreApplication::processEvents();
    }
    void zoom(double factor)
    {
        view.setTransform(QTransform::fromScale(factor, factor));
        // The window grows with the zoom and keeps 60 units of margin right of and below the 640 x
        // 480 image: 700 x 540 pixels at zoom 1, 2800 x 2160 at zoom 4.
        view.resize(int(700 * factor), int(540 * factor));
        view.centerOn(0, 0);
        QCoreApplication::processEvents();
    }
    QPoint screen(QPointF imagePoint) const { return view.mapFromScene(imagePoint); }
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Image points become whole viewport pixels here, so (100.4, 50.6) reaches the scene as
        // (100, 51) at zoom 1. The event goes straight to the viewport and is handled before
        // sendEvent returns, so a test can check the result on the next line.
        const QPoint p = screen(at);
        QMouseEvent event(type, p, view.viewport()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void press(QPointF at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    // With held set to false the move carries no button. This is hovering, on which the scene
    // chooses the crop edges and the cursor.
    void moveTo(QPointF at, bool held = true)
    {
        send(QEvent::MouseMove, at, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
    }
    void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void escape()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&view, &key);
        EXPECT_TRUE(key.isAccepted()) << "the key must not also cancel the page";
    }

    QTemporaryDir folder;
    QString path;
    // The order of these three members matters: the scene is built on the buffer and the view on
    // the scene. Destruction runs the other way round, so the view goes first and the buffer last.
    SceneBuffer buffer{nullptr};
    EditScene scene{&buffer};
    QGraphicsView view{&scene};
};

TEST_F(BackgroundEditScene, ShowsTheWholeImageAPixelAUnit)
{
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(scene.imageLayer().geometry(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(scene.imageLayer().imageSize(), QSize(640, 480));
    EXPECT_EQ(scene.clipItem()->boundingRect(), QRectF(0, 0, 640, 480));
    EXPECT_TRUE(scene.clipItem()->shape().isEmpty()) << "the crop's shading never takes the mouse";
    EXPECT_FALSE(scene.scaleItem()->isVisible());
    EXPECT_FALSE(scene.clipItem()->isVisible());
    scene.setMode(EditScene::CropMode);
    EXPECT_TRUE(scene.clipItem()->isVisible());
    // Another image, or one the layer refuses: the scene follows.
    buffer.setImagePath(CanvasImages::writeBytes(QDir(folder.path()), QStringLiteral("huge.png"),
                                                 CanvasImages::pngWithoutPixels(30000, 30000)));
    // The file declares 30000 x 30000 but has no pixels, so the layer has nothing to show, and
    // both the layer and the crop item must become empty instead of keeping the old rectangle.
    EXPECT_TRUE(scene.imageLayer().geometry().isEmpty());
    EXPECT_TRUE(scene.clipItem()->boundingRect().isEmpty());
    scene.setMode(EditScene::ScaleMode);
    press({100, 100});
    EXPECT_EQ(scene.interaction(), 0) << "no image, nothing to draw on";
    release({100, 100});
    buffer.setImagePath(path);
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 640, 480));
}

TEST_F(BackgroundEditScene, TheScaleLineIsDrawnHandledAndRestoredByEscape)
{
    press({-20, 100});
    EXPECT_EQ(scene.interaction(), 0) << "outside the image nothing starts";
    release({-20, 100});

    // A click without a move leaves no line.
    press({100, 100});
    // A press alone already starts the line and shows the item. As the release comes at the same
    // point, the line has no length and is dropped.
    EXPECT_EQ(scene.interaction(), int(EditScene::DrawLine));
    EXPECT_TRUE(scene.scaleItem()->isVisible());
    release({100, 100});
    EXPECT_TRUE(buffer.scaleLine().isNull());
    EXPECT_FALSE(scene.scaleItem()->isVisible());

    press({100, 100});
    moveTo({250, 180});
    moveTo({900, 700});  // far outside: the end stays on the border
    release({900, 700});
    // Each coordinate is clamped on its own, so (900, 700) ends at (640, 480), the bottom right
    // corner.
    EXPECT_EQ(buffer.scaleLine(), QLineF(100, 100, 640, 480));
    EXPECT_DOUBLE_EQ(buffer.pixelLength(), QLineF(100, 100, 640, 480).length());
    EXPECT_TRUE(scene.scaleItem()->isVisible());
    EXPECT_EQ(scene.scaleItem()->endHandle()->pos(), QPointF(640, 480));

    // The start handle, grabbed at its screen size, dragged and put back.
    press({103, 102});
    EXPECT_EQ(scene.interaction(), int(EditScene::DragLineStart));
    moveTo({50, 60});
    EXPECT_EQ(buffer.scaleLine().p1(), QPointF(50, 60));
    EXPECT_EQ(scene.scaleItem()->startHandle()->pos(), QPointF(50, 60));
    escape();
    EXPECT_EQ(scene.interaction(), 0);
    EXPECT_EQ(buffer.scaleLine(), QLineF(100, 100, 640, 480));
    EXPECT_EQ(scene.scaleItem()->startHandle()->pos(), QPointF(100, 100));
    // Escape has ended the drag, but the user still holds the button. The release that follows
    // must not write its position into the line.
    release({50, 60});
    EXPECT_EQ(buffer.scaleLine(), QLineF(100, 100, 640, 480));

    // Escape while drawing a new line brings back the one before.
    press({300, 300});
    moveTo({400, 300});
    escape();
    EXPECT_EQ(buffer.scaleLine(), QLineF(100, 100, 640, 480));

    // A typed pixel length takes the line away.
    buffer.setValue(SceneBuffer::PixelLength, 33.0);
    EXPECT_FALSE(scene.scaleItem()->isVisible());
    scene.setMode(EditScene::CropMode);
    buffer.setValue(SceneBuffer::ScaleLine, QLineF(0, 0, 10, 10));
    // The buffer does hold a line again at this point; it is the mode that keeps the item hidden.
    EXPECT_FALSE(scene.scaleItem()->isVisible()) << "the crop page shows no line";
}

TEST_F(BackgroundEditScene, ACropIsDrawnAndItsEdgesDraggedWithinTheImage)
{
    scene.setMode(EditScene::CropMode);
    press({100.4, 50.6});
    EXPECT_EQ(scene.interaction(), int(EditScene::DrawCrop));
    moveTo({300.2, 200.7});
    moveTo({1000, -50});  // outside: the corner stays on the border
    release({1000, -50});
    // The corner (1000, -50) is clamped to (640, 0). The press landed on row 51, so the crop takes
    // columns 100 to 639 and rows 0 to 50, and QRect's two-point form counts both end pixels: 540
    // x 51.
    EXPECT_EQ(buffer.clipRect(), QRect(QPoint(100, 0), QPoint(639, 50)).adjusted(0, 0, 0, 0));

    buffer.setClipRect(QRect(100, 100, 200, 150));
    // The left edge past the right one: one pixel wide at the right edge.
    moveTo({100, 170}, false);
    EXPECT_EQ(scene.cropEdges(), int(EditScene::LeftEdge));
    press({100, 170});
    EXPECT_EQ(scene.interaction(), int(EditScene::DragCropEdges));
    moveTo({500, 170});
    release({500, 170});
    // The right edge lies at 100 + 200 = 300. The left one may come no closer than one pixel, so
    // it stops at 299 with a width of 1 and does not swap sides.
    EXPECT_EQ(buffer.clipRect(), QRect(299, 100, 1, 150));

    // The bottom right corner, and Escape in the middle of it.
    buffer.setClipRect(QRect(100, 100, 200, 150));
    press({300, 250});
    EXPECT_EQ(scene.cropEdges(), int(EditScene::RightEdge | EditScene::BottomEdge));
    moveTo({420, 330});
    // The corner moves and the left and top edges stay: 420 - 100 = 320 wide and 330 - 100 = 230
    // high. Escape in mid-drag must bring back both sizes at once.
    EXPECT_EQ(buffer.clipRect(), QRect(100, 100, 320, 230));
    escape();
    EXPECT_EQ(buffer.clipRect(), QRect(100, 100, 200, 150));
    release({420, 330});
    press({300, 250});
    moveTo({900, 900});
    release({900, 900});
    EXPECT_EQ(buffer.clipRect(), QRect(100, 100, 540, 380)) << "clamped to the image";
}

TEST_F(BackgroundEditScene, TheEdgeBandIsThreeScreenPixelsAtAnyZoom)
{
    scene.setMode(EditScene::CropMode);
    buffer.setClipRect(QRect(100, 100, 200, 100));  // right edge at 300, bottom at 200
    struct Case
    {
        QPointF offset;  // in screen pixels from the bottom right corner
        int edges;
        std::optional<Qt::CursorShape> cursor;
    };
    // An offset of 3 pixels still takes an edge and 5 no longer does. A spot near just one edge
    // gives that edge alone, and the inside of the crop gives none, so no cursor is set there.
    const Case cases[] = {
        {{0, 0}, EditScene::RightEdge | EditScene::BottomEdge, Qt::SizeFDiagCursor},
        {{3, -3}, EditScene::RightEdge | EditScene::BottomEdge, Qt::SizeFDiagCursor},
        {{2, -50}, EditScene::RightEdge, Qt::SizeHorCursor},
        {{-50, 3}, EditScene::BottomEdge, Qt::SizeVerCursor},
        {{5, -50}, 0, std::nullopt},
        {{-50, -50}, 0, std::nullopt},
    };
    for (const double factor : {1.0, 4.0}) {
        zoom(factor);
        for (const Case &c : cases) {
            // Dividing by the zoom keeps the distance on the screen the same: 3 pixels are 3 image
            // units at zoom 1 but 0.75 at zoom 4. A band measured in image units would fail at one
            // of the two.
            moveTo(QPointF(300, 200) + c.offset / factor, false);
            EXPECT_EQ(scene.cropEdges(), c.edges) << "zoom " << factor << " at " << c.offset.x() << ","
                                                  << c.offset.y();
            EXPECT_EQ(scene.cropCursor(), c.cursor) << "zoom " << factor;
        }
    }
    // Top right and bottom left take the other diagonal.
    zoom(1.0);
    moveTo({300, 100}, false);
    EXPECT_EQ(scene.cropCursor(), std::optional<Qt::CursorShape>(Qt::SizeBDiagCursor));
    moveTo({100, 200}, false);
    EXPECT_EQ(scene.cropCursor(), std::optional<Qt::CursorShape>(Qt::SizeBDiagCursor));
    scene.setMode(EditScene::ScaleMode);
    EXPECT_EQ(scene.cropCursor(), std::nullopt) << "no crop cursor outside the crop page";
}

} // namespace
