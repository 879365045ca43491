// The edit buffer of one background image, as the wizard pages and the
// editing scene drive it by property id: real image files of known sizes,
// broken ones beside them.
#include "canvas_image_files.h"

#include "orbisk/helpers/configure_canvas/background_element_property_model.h"

#include "tarnix_core/util/length_strategy.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using EditBuffer = BackgroundElementPropertyModel;

// The canvas as the buffer reads it: only its length unit.
class CanvasUnit : public AbstractPropertyModel
{
public:
    explicit CanvasUnit(Tarnix::LengthUnit unit) : unit(unit) {}
    // Id 0 answers the unit and any other id an invalid QVariant, so a buffer that asked the
    // canvas for more would get nothing usable.
    QVariant value(int32_t id) const override { return id == 0 ? QVariant::fromValue(unit) : QVariant(); }
    Tarnix::LengthUnit unit;
};

class BackgroundEditBuffer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        png = CanvasImages::write(dir(), QStringLiteral("plan.png"), QSize(640, 480), Qt::red);
        jpg = CanvasImages::write(dir(), QStringLiteral("photo.jpg"), QSize(1920, 1080), Qt::green, "JPEG");
        bmp = CanvasImages::write(dir(), QStringLiteral("scan.bmp"), QSize(1001, 500), Qt::blue, "BMP");
        ASSERT_FALSE(png.isEmpty() || jpg.isEmpty() || bmp.isEmpty());
    }
    QDir dir() const { return QDir(folder.path()); }
    // Takes the first argument of each recorded signal, in the order of emission. The tests
    // compare whole lists, so a changed order or a doubled signal fails as well as a missing one.
    static QList<int> emittedIds(const QSignalSpy &spy)
    {
        QList<int> ids;
        for (const auto &call : spy)
            ids << call.at(0).toInt();
        return ids;
    }

    QTemporaryDir folder;
    QString png, jpg, bmp;
    // The buffers are given the address of one of these two, so they live in the fixture, which
    // outlasts the buffers local to a test body.
    CanvasUnit millimetres{Tarnix::UnitMillimeters};
    CanvasUnit none{Tarnix::UnitNone};
};

TEST_F(BackgroundEditBuffer, ANewImageStartsWholeAtOneOrTenMillimetresAPixel)
{
    struct Case
    {
        const QString *path;
        QSize size;
        CanvasUnit *canvas;
        // The real length expected for one pixel on a new image: 1.0 where the canvas answers
        // millimetres, 10.0 where it answers no unit.
        double realLength;
    };
    const Case cases[] = {{&png, {640, 480}, &millimetres, 1.0},
                          {&jpg, {1920, 1080}, &none, 10.0},
                          {&bmp, {1001, 500}, &millimetres, 1.0}};
    for (const Case &c : cases) {
        EditBuffer buffer(c.canvas);
        // A default QSize is -1 x -1 and so invalid, which is how the buffer says that there is no
        // image; 0 x 0 would not compare equal.
        EXPECT_EQ(buffer.value(EditBuffer::ImageSize).toSize(), QSize()) << "no image yet";
        QSignalSpy spy(&buffer, &AbstractPropertyModel::valueChanged);
        EXPECT_TRUE(buffer.setValue(EditBuffer::ImagePath, *c.path));
        // A new path announces all thirteen ids, each once and in ascending order, since the
        // image, the crop and the scale start over together.
        EXPECT_EQ(emittedIds(spy), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_EQ(buffer.imageSize(), c.size) << c.path->toStdString();
        EXPECT_EQ(buffer.clipRect(), QRect(QPoint(0, 0), c.size));
        EXPECT_EQ(buffer.pixelLength(), 1.0);
        EXPECT_EQ(buffer.realLength(), c.realLength);
        EXPECT_TRUE(buffer.scaleLine().isNull());
        EXPECT_FALSE(buffer.action(EditBuffer::ResetClipAction)->isEnabled());
        // The scale is the real length divided by the pixel length: 10.0 / 1.0 = 10.0 for the JPEG
        // on the canvas without a unit.
        EXPECT_EQ(buffer.toElement().scale, c.realLength);
        EXPECT_EQ(buffer.toElement().name, *c.path);
        // A null image id marks an image that has no stored copy yet; only the path identifies it.
        EXPECT_TRUE(buffer.toElement().imageId.isNull());
        // Only the path answers true; the size is read-only.
        EXPECT_FALSE(buffer.setValue(EditBuffer::RealLength, 3.0));
        EXPECT_FALSE(buffer.setValue(EditBuffer::ImageSize, QSize(5, 5)));
        EXPECT_EQ(buffer.imageSize(), c.size);
    }
}

TEST_F(BackgroundEditBuffer, TheSamePathKeepsTheEditAndAnotherResetsIt)
{
    EditBuffer buffer(&millimetres);
    buffer.setImagePath(png);
    // The line runs 30 pixels across and 40 down, so its length, and with it the pixel length
    // expected below, is 50.
    buffer.setValue(EditBuffer::ScaleLine, QLineF(10, 10, 40, 50));
    buffer.setValue(EditBuffer::RealLength, 2500.0);
    buffer.setValue(EditBuffer::ClipRect, QRect(20, 30, 100, 100));
    // The return value tells whether the path changed. False has to mean that line, lengths and
    // crop are all untouched; true, as for the JPEG below, that all of them are back at the new
    // image's defaults.
    EXPECT_FALSE(buffer.setImagePath(png));
    EXPECT_EQ(buffer.scaleLine(), QLineF(10, 10, 40, 50));
    EXPECT_EQ(buffer.pixelLength(), 50.0);
    EXPECT_EQ(buffer.realLength(), 2500.0);
    EXPECT_EQ(buffer.clipRect(), QRect(20, 30, 100, 100));
    EXPECT_TRUE(buffer.setImagePath(jpg));
    EXPECT_TRUE(buffer.scaleLine().isNull());
    EXPECT_EQ(buffer.pixelLength(), 1.0);
    EXPECT_EQ(buffer.realLength(), 1.0);
    EXPECT_EQ(buffer.clipRect(), QRect(0, 0, 1920, 1080));
}

TEST_F(BackgroundEditBuffer, ATypedPixelLengthClearsTheLineAndALineReplacesIt)
{
    EditBuffer buffer(&millimetres);
    buffer.setImagePath(png);
    QSignalSpy spy(&buffer, &AbstractPropertyModel::valueChanged);
    buffer.setValue(EditBuffer::ScaleLine, QLineF(0, 0, 30, 40));
    // The order is part of the expectation: both ends of the line come first, then the values that
    // follow from it. Moving only the end, further down, gives the same list without 3.
    EXPECT_EQ(emittedIds(spy), QList<int>({3, 4, 2, 5}));
    EXPECT_EQ(buffer.pixelLength(), 50.0);
    spy.clear();
    buffer.setValue(EditBuffer::PixelLength, 20.0);
    EXPECT_EQ(emittedIds(spy), QList<int>({3, 4, 2, 5}));
    EXPECT_TRUE(buffer.scaleLine().isNull());
    EXPECT_EQ(buffer.pixelLength(), 20.0);
    spy.clear();
    // Typing a pixel length has left a null line, whose two ends are both (0, 0). Setting the
    // start to that point changes nothing, so no signal may come.
    buffer.setValue(EditBuffer::ScaleLineStart, QPointF(0, 0));
    EXPECT_TRUE(spy.isEmpty()) << "the start is already there";
    buffer.setValue(EditBuffer::ScaleLineEnd, QPointF(0, 12));
    EXPECT_EQ(emittedIds(spy), QList<int>({4, 2, 5}));
    // The new line runs from (0, 0) to (0, 12), and its length of 12 replaces the typed 20. With a
    // real length of 600 the scale becomes 600 / 12 = 50.
    EXPECT_EQ(buffer.pixelLength(), 12.0);
    // The scale is real over pixel length.
    buffer.setValue(EditBuffer::RealLength, 600.0);
    EXPECT_EQ(buffer.toElement().scale, 50.0);
}

TEST_F(BackgroundEditBuffer, CropFieldsClampToTheImage)
{
    struct Case
    {
        const char *what;
        QRect before;
        int id;
        QVariant value;
        QRect after;
    };
    // Left and top stop at the last pixel and shorten the crop to what remains: left 700 becomes
    // 639 with width 640 - 639 = 1, and left 500 leaves 140 of the 300. A typed width is limited
    // by the whole image width, not by the room right of the left edge, so 9999 at left 100 gives
    // 640. The last case has its corners swapped and is cut to 640 - 600 = 40 by 480 - 400 = 80.
    const Case cases[] = {
        {"left past the width", {0, 0, 640, 480}, EditBuffer::ClipLeft, 700, {639, 0, 1, 480}},
        {"left below 0", {100, 0, 200, 480}, EditBuffer::ClipLeft, -5, {0, 0, 200, 480}},
        {"left keeps the width that fits", {0, 0, 300, 480}, EditBuffer::ClipLeft, 500, {500, 0, 140, 480}},
        {"top past the height", {0, 0, 640, 480}, EditBuffer::ClipTop, 480, {0, 479, 640, 1}},
        {"width up to W from any left", {100, 0, 50, 480}, EditBuffer::ClipWidth, 9999, {100, 0, 640, 480}},
        {"width at least 1", {100, 0, 50, 480}, EditBuffer::ClipWidth, 0, {100, 0, 1, 480}},
        {"height at least 1", {0, 10, 640, 50}, EditBuffer::ClipHeight, -3, {0, 10, 640, 1}},
        {"rectangle normalised and cut to the image", {0, 0, 640, 480}, EditBuffer::ClipRect,
         QRect(QPoint(799, 599), QPoint(600, 400)), {600, 400, 40, 80}},
    };
    for (const Case &c : cases) {
        EditBuffer buffer(&millimetres);
        buffer.setImagePath(png);
        buffer.setClipRect(c.before);
        buffer.setValue(c.id, c.value);
        EXPECT_EQ(buffer.clipRect(), c.after) << c.what;
        // The single fields are read back by id too, because a form shows these and not the
        // rectangle; both ways have to give the clamped values.
        EXPECT_EQ(buffer.value(EditBuffer::ClipLeft).toInt(), c.after.x()) << c.what;
        EXPECT_EQ(buffer.value(EditBuffer::ClipWidth).toInt(), c.after.width()) << c.what;
    }
}

TEST_F(BackgroundEditBuffer, ResetToImageSizeIsEnabledExactlyWhileCropped)
{
    EditBuffer buffer(&millimetres);
    // The action is fetched before any image is set and the same pointer is used to the end, so it
    // has to survive a change of path and only switch its enabled state.
    QAction *reset = buffer.action(EditBuffer::ResetClipAction);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), QStringLiteral("Reset to image size"));
    EXPECT_EQ(buffer.action(1), nullptr);
    buffer.setImagePath(png);
    EXPECT_FALSE(reset->isEnabled());
    // Top 40 cuts the height to 480 - 40 = 440. Moving top back to 0 does not give those 40 rows
    // back, so the image still counts as cropped until the action is triggered.
    buffer.setValue(EditBuffer::ClipTop, 40);
    EXPECT_TRUE(reset->isEnabled());
    buffer.setValue(EditBuffer::ClipTop, 0);
    EXPECT_TRUE(reset->isEnabled()) << "the height stayed shortened";
    reset->trigger();
    EXPECT_EQ(buffer.clipRect(), QRect(0, 0, 640, 480));
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(BackgroundEditBuffer, ALoadedElementKeepsItsScaleAndItsStoredImage)
{
    struct Case
    {
        double scale;
        double real;
        double pixels;
    };
    // An element stores only a scale, so loading has to split it into two lengths. The real length
    // is the scale rounded up to a whole number and the pixel length is real over scale: 0.25
    // gives 1 over 4, and 12.3 gives 13 over 13 / 12.3. The scale of -1.0 falls back to 1 over 1.
    const Case cases[] = {{2.0, 2.0, 1.0}, {0.25, 1.0, 4.0}, {12.3, 13.0, 13.0 / 12.3}, {-1.0, 1.0, 1.0}};
    for (const Case &c : cases) {
        EditBuffer buffer(&none);
        BackgroundElement element;
        element.name = bmp;
        element.imageId = QUuid::createUuid();
        element.scale = c.scale;
        element.position = QPointF(120, 340);
        element.clipRect = QRectF(10.4, 20.6, 300, 200);
        element.flag = 1;
        buffer.loadElement(element);
        EXPECT_EQ(buffer.realLength(), c.real) << c.scale;
        EXPECT_DOUBLE_EQ(buffer.pixelLength(), c.pixels) << c.scale;
        // The stored crop has fractions, while the buffer works in whole pixels: 10.4 goes to 10
        // and 20.6 to 21.
        EXPECT_EQ(buffer.clipRect(), QRect(10, 21, 300, 200));
        EXPECT_TRUE(buffer.action(EditBuffer::ResetClipAction)->isEnabled());
        const BackgroundElement back = buffer.toElement();
        // The negative scale is left out, because it was loaded as 1 over 1 and does not come back
        // as it was.
        if (c.scale > 0) {
            EXPECT_DOUBLE_EQ(back.scale, c.scale);
        }
        EXPECT_EQ(back.position, QPointF(120, 340));
        EXPECT_EQ(back.name, bmp);
        // The stored image stays while its path does: an edit that changes
        // nothing stores nothing again.
        EXPECT_EQ(back.imageId, element.imageId);
        EXPECT_EQ(back.flag, 1);
    }
}

TEST_F(BackgroundEditBuffer, AVanishedSourceIsReadFromTheStoredCopy)
{
    const QString source = CanvasImages::write(dir(), QStringLiteral("gone.png"), QSize(200, 100), Qt::yellow);
    const QString copy = CanvasImages::write(dir(), QStringLiteral("stored.png"), QSize(200, 100), Qt::yellow);
    // Only the copy is left on disk. The element still names the source, so the buffer has to take
    // the second argument of loadElement to find any pixels.
    ASSERT_TRUE(QFile::remove(source));
    BackgroundElement element;
    element.name = source;
    element.imageId = QUuid::createUuid();
    element.scale = 5;
    element.clipRect = QRectF(0, 0, 150, 100);
    EditBuffer buffer(&millimetres);
    buffer.loadElement(element, copy);
    // While the copy stands in, imagePath() names the file that is really read, but toElement()
    // goes on answering the source path and the stored id. Writing the copy's path into the record
    // would lose the user's own file name.
    EXPECT_EQ(buffer.imagePath(), copy);
    EXPECT_EQ(buffer.imageSize(), QSize(200, 100));
    EXPECT_EQ(buffer.clipRect(), QRect(0, 0, 150, 100));
    BackgroundElement back = buffer.toElement();
    EXPECT_EQ(back.name, source) << "the record keeps the path the user chose";
    EXPECT_EQ(back.imageId, element.imageId);
    // Another file chosen: a new image, stored afresh.
    buffer.setImagePath(png);
    back = buffer.toElement();
    EXPECT_EQ(back.name, png);
    EXPECT_TRUE(back.imageId.isNull());

    // Without a stored copy the size is invalid and the crop empty.
    EditBuffer lost(&millimetres);
    lost.loadElement(element);
    EXPECT_EQ(lost.imageSize(), QSize());
}

TEST_F(BackgroundEditBuffer, FilesThatAreNoImagesGiveAnInvalidSizeAndAnEmptyCrop)
{
    // The cut-off case keeps the first 60 bytes of this file. They hold the 8-byte signature and
    // the 25-byte header chunk, and yet no size may be reported.
    const QByteArray whole = CanvasImages::bytesOf(png);
    struct Case
    {
        const char *what;
        QString path;
        QSize size;
    };
    const Case cases[] = {
        {"text named .png", CanvasImages::writeBytes(dir(), QStringLiteral("notes.png"), "not an image at all\n"), {}},
        {"empty file", CanvasImages::writeBytes(dir(), QStringLiteral("empty.bmp"), QByteArray()), {}},
        {"missing file", dir().filePath(QStringLiteral("missing.jpg")), {}},
        {"a folder", dir().path(), {}},
        {"cut-off PNG", CanvasImages::writeBytes(dir(), QStringLiteral("cut.png"), whole.left(60)), {}},
        // The header is whole: the size reads, the pixels never decode.
        {"30000 x 30000 declared", CanvasImages::writeBytes(dir(), QStringLiteral("huge.png"),
                                                             CanvasImages::pngWithoutPixels(30000, 30000)),
         {30000, 30000}},
    };
    for (const Case &c : cases) {
        EditBuffer buffer(&millimetres);
        buffer.setImagePath(c.path);
        EXPECT_EQ(buffer.imageSize(), c.size) << c.what;
        // Only the file with 30000 x 30000 declared has a valid size; the checks below are about
        // images without one.
        if (c.size.isValid())
            continue;
        EXPECT_TRUE(buffer.clipRect().isEmpty()) << c.what;
        // On a real image these fields clamp to at least one pixel. Without an image that rule
        // must not apply, or typing a 5 would create a crop of something that has no pixels.
        for (const int id : {int(EditBuffer::ClipLeft), int(EditBuffer::ClipTop), int(EditBuffer::ClipWidth),
                             int(EditBuffer::ClipHeight)})
            buffer.setValue(id, 5);
        buffer.setClipRect(QRect(0, 0, 10, 10));
        EXPECT_TRUE(buffer.clipRect().isEmpty()) << c.what << ": no 1 x 1 crop of nothing";
        EXPECT_FALSE(buffer.action(EditBuffer::ResetClipAction)->isEnabled()) << c.what;
    }
}

} // namespace
