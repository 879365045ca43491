/*
 * Holds one background image while it is edited and keeps the dependent values in step: choosing a
 * file resets the line, the lengths and the crop, drawing the line sets the pixel length, and
 * typing a pixel length drops the line. Writes arrive by id through setValue; an unchanged value
 * is dropped, otherwise the ids concerned are emitted. loadElement fills the buffer from an
 * element and toElement turns it back, with the scale expressed as real length divided by pixel
 * length. The crop and the image size together decide whether the reset action is enabled.
 */
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/canvas_property_model.h"

#include "tarnix_core/util/length_strategy.h"

#include <QAction>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

BackgroundElementPropertyModel::BackgroundElementPropertyModel(AbstractPropertyModel *canvas, QObject *parent)
    : AbstractPropertyModel(parent), m_canvas(canvas), m_resetAction(new QAction(this))
{
    setDefaults();
    m_resetAction->setEnabled(false);
    // Going through setClipRect makes a reset emit the crop ids and disable the action again.
    connect(m_resetAction, &QAction::triggered, this,
            [this] { setClipRect(imageRect()); });
    retranslateActions();
    updatePalette();
}

// Sets the fields without any signal; reset() emits and updates the action afterwards. Both
// lengths start at 1, so an empty buffer has the scale 1 / 1 = 1.
void BackgroundElementPropertyModel::setDefaults()
{
    m_imagePath.clear();
    m_imageSize = QSize();
    m_line = QLineF();
    m_pixelLength = 1.0;
    m_realLength = 1.0;
    m_clipRect = QRect();
    m_position = QPointF();
    m_loadedPath.clear();
    m_loadedSource.clear();
    m_loadedImage = QUuid();
    m_loadedFlag = 0;
}

QVariant BackgroundElementPropertyModel::value(int32_t id) const
{
    switch (id) {
    case ImagePath: return m_imagePath;
    case ImageSize: return m_imageSize;
    case ScaleLine: return m_line;
    case ScaleLineStart: return m_line.p1();
    case ScaleLineEnd: return m_line.p2();
    case PixelLength: return m_pixelLength;
    case RealLength: return m_realLength;
    case ClipRect: return m_clipRect;
    case ClipLeft: return m_clipRect.x();
    case ClipTop: return m_clipRect.y();
    case ClipWidth: return m_clipRect.width();
    case ClipHeight: return m_clipRect.height();
    // Separator has no value and ends here, as does an unknown id.
    default: return QVariant();
    }
}

bool BackgroundElementPropertyModel::setValue(int32_t id, const QVariant &value)
{
    switch (id) {
    case ImagePath: return setImagePath(value.toString());
    case ScaleLine: {
        const QLineF line = value.toLineF();
        if (line != m_line)
            setLine(line, {ScaleLineStart, ScaleLineEnd, ScaleLine});
        break;
    }
    // Only the moved end and the whole line are emitted, since the other end keeps its point.
    case ScaleLineStart: {
        const QPointF point = value.toPointF();
        if (point != m_line.p1())
            setLine(QLineF(point, m_line.p2()), {ScaleLineStart, ScaleLine});
        break;
    }
    case ScaleLineEnd: {
        const QPointF point = value.toPointF();
        if (point != m_line.p2())
            setLine(QLineF(m_line.p1(), point), {ScaleLineEnd, ScaleLine});
        break;
    }
    case PixelLength: setPixelLength(value.toDouble()); break;
    case RealLength: setRealLength(value.toDouble()); break;
    case ClipRect: setClipRect(value.toRect()); break;
    // Without an image the crop stays empty rather than growing to 1 x 1.
    case ClipLeft: setClipLeft(value.toInt()); break;
    case ClipTop: setClipTop(value.toInt()); break;
    case ClipWidth: setClipWidth(value.toInt()); break;
    case ClipHeight: setClipHeight(value.toInt()); break;
    // ImageSize cannot be written: it follows from the image path.
    default: break;
    }
    return false;
}

QAction *BackgroundElementPropertyModel::action(int32_t id) const
{
    return id == ResetClipAction ? m_resetAction : nullptr;
}

std::vector<int32_t> BackgroundElementPropertyModel::properties() const
{
    // These are the Property ids from ImagePath (0) to ClipHeight (12). emitAllValues walks this
    // list, so an id added to the enum but not here would be left out on load, reset and a change
    // of path.
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
}

void BackgroundElementPropertyModel::retranslateActions()
{
    setActionTexts(m_resetAction, tr("Reset to image size"), QString());
}

void BackgroundElementPropertyModel::updatePalette()
{
    m_resetAction->setIcon(themeIcon(QStringLiteral("reset")));
}

void BackgroundElementPropertyModel::emitAllValues()
{
    for (const int32_t id : properties())
        emitValueChanged(id);
}

void BackgroundElementPropertyModel::reset()
{
    setDefaults();
    emitAllValues();
    updateResetAction();
}

QSize BackgroundElementPropertyModel::readImageSize(const QString &path)
{
    // A directory or a missing file gives the same invalid size as an unreadable image.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QSize();
    QImageReader reader(path);
    // The format is taken from the content, so a PNG file named .jpg is still read.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

// Starts over for a new file. The fields are set first and emitted last, so a listener does not
// see the new path with the old crop. The position and the loaded fields stay, which lets
// toElement restore the element's id when the loaded path is chosen again. Returns true when the
// path changed, even if no size could be read.
bool BackgroundElementPropertyModel::setImagePath(const QString &path)
{
    if (path == m_imagePath)
        return false;
    m_imagePath = path;
    m_imageSize = readImageSize(path);
    m_line = QLineF();
    m_pixelLength = 1.0;
    // A null canvas counts as having no unit. With the pixel length at 1, the starting scale is 10
    // / 1 = 10 without a unit and 1 / 1 = 1 with one.
    const bool noUnit = !m_canvas || lengthUnitOf(m_canvas->value(0)) == Tarnix::UnitNone;
    m_realLength = noUnit ? 10.0 : 1.0;
    m_clipRect = imageRect();
    emitAllValues();
    updateResetAction();
    return true;
}

void BackgroundElementPropertyModel::loadElement(const BackgroundElement &element, const QString &storedCopy)
{
    m_imagePath = element.name;
    m_imageSize = readImageSize(m_imagePath);
    if (!m_imageSize.isValid() && !storedCopy.isEmpty()) {
        const QSize stored = readImageSize(storedCopy);
        if (stored.isValid()) {
            m_imagePath = storedCopy;
            m_imageSize = stored;
        }
    }
    // m_loadedPath is the path now in use and m_loadedSource the element's own name; they differ
    // when the stored copy was taken.
    m_loadedPath = m_imagePath;
    m_loadedSource = element.name;
    m_loadedImage = element.imageId;
    m_loadedFlag = element.flag;
    m_line = QLineF();
    // A scale of 0 or less, or not a number, cannot come from this buffer;
    // such a record loads as 1 mm per pixel rather than as a division by 0.
    const double scale = element.scale > 0 && std::isfinite(element.scale) ? element.scale : 1.0;
    // Rounding up gives a whole real length of at least 1, and the pixel length is chosen to keep
    // the ratio: a scale of 2.5 gives 3 and 3 / 2.5 = 1.2, and 0.4 gives 1 and 2.5.
    m_realLength = std::ceil(scale);
    m_pixelLength = m_realLength / scale;
    m_clipRect = element.clipRect.toRect();
    m_position = element.position;
    emitAllValues();
    updateResetAction();
}

BackgroundElement BackgroundElementPropertyModel::toElement() const
{
    BackgroundElement element;
    // While the loaded path is still chosen, the element gets back its own name, id and flag, even
    // if the image was read from the stored copy. The empty check keeps two empty paths from
    // counting as a match.
    if (!m_loadedPath.isEmpty() && m_imagePath == m_loadedPath) {
        element.name = m_loadedSource;
        element.imageId = m_loadedImage;
        element.flag = m_loadedFlag;
    } else {
        element.name = m_imagePath;
    }
    element.scale = m_realLength / m_pixelLength;
    element.clipRect = QRectF(m_clipRect);
    element.position = m_position;
    return element;
}

void BackgroundElementPropertyModel::setLine(const QLineF &line, std::initializer_list<int32_t> emitted)
{
    m_line = line;
    for (const int32_t id : emitted)
        emitValueChanged(id);
    followLineLength();
}

// Makes the pixel length that of the line: from (0, 0) to (3, 4) it becomes 5. The field is set
// directly because setPixelLength would clear the line just drawn.
void BackgroundElementPropertyModel::followLineLength()
{
    const double length = m_line.length();
    if (length != m_pixelLength) {
        m_pixelLength = length;
        emitValueChanged(PixelLength);
    }
}

void BackgroundElementPropertyModel::setPixelLength(double length)
{
    if (length == m_pixelLength)
        return;
    m_pixelLength = length;
    // A typed length no longer belongs to the drawn line, so the line is removed.
    if (!m_line.isNull()) {
        m_line = QLineF();
        emitValueChanged(ScaleLineStart);
        emitValueChanged(ScaleLineEnd);
        emitValueChanged(ScaleLine);
    }
    emitValueChanged(PixelLength);
}

void BackgroundElementPropertyModel::setRealLength(double length)
{
    if (length == m_realLength)
        return;
    m_realLength = length;
    emitValueChanged(RealLength);
}

void BackgroundElementPropertyModel::setClipRect(const QRect &rect)
{
    // A rectangle dragged backwards is turned the right way round, then cut to the image: in an
    // image 100 wide, x 90 with width 30 becomes width 10. Without an image the result is empty.
    const QRect r = rect.normalized().intersected(imageRect());
    if (r == m_clipRect)
        return;
    m_clipRect = r;
    for (const int32_t id : {ClipRect, ClipLeft, ClipTop, ClipWidth, ClipHeight})
        emitValueChanged(id);
    updateResetAction();
}

void BackgroundElementPropertyModel::setClipLeft(int value)
{
    if (m_imageSize.isEmpty())
        return;
    // The largest left edge is the image width - 1, which leaves at least one pixel column for the
    // crop.
    const int v = std::max(0, std::min(value, m_imageSize.width() - 1));
    if (v == m_clipRect.x())
        return;
    // moveLeft keeps the width, which is then cut to the space that remains: a full crop of an
    // image 100 wide, moved to 30, becomes 70 wide.
    m_clipRect.moveLeft(v);
    m_clipRect.setWidth(std::min(m_imageSize.width() - v, m_clipRect.width()));
    for (const int32_t id : {ClipLeft, ClipWidth, ClipRect})
        emitValueChanged(id);
    updateResetAction();
}

void BackgroundElementPropertyModel::setClipTop(int value)
{
    if (m_imageSize.isEmpty())
        return;
    // The same steps as in setClipLeft, on the vertical axis.
    const int v = std::max(0, std::min(value, m_imageSize.height() - 1));
    if (v == m_clipRect.y())
        return;
    m_clipRect.moveTop(v);
    m_clipRect.setHeight(std::min(m_imageSize.height() - v, m_clipRect.height()));
    for (const int32_t id : {ClipTop, ClipHeight, ClipRect})
        emitValueChanged(id);
    updateResetAction();
}

void BackgroundElementPropertyModel::setClipWidth(int value)
{
    if (m_imageSize.isEmpty())
        return;
    // A width of 0 or less becomes 1; the left edge stays where it is.
    const int v = std::max(1, std::min(value, m_imageSize.width()));
    if (v == m_clipRect.width())
        return;
    m_clipRect.setWidth(v);
    emitValueChanged(ClipWidth);
    emitValueChanged(ClipRect);
    updateResetAction();
}

void BackgroundElementPropertyModel::setClipHeight(int value)
{
    if (m_imageSize.isEmpty())
        return;
    const int v = std::max(1, std::min(value, m_imageSize.height()));
    if (v == m_clipRect.height())
        return;
    m_clipRect.setHeight(v);
    emitValueChanged(ClipHeight);
    emitValueChanged(ClipRect);
    updateResetAction();
}

QRect BackgroundElementPropertyModel::imageRect() const
{
    // An invalid size is -1 x -1, so 0 x 0 is used instead. The result equals a default QRect,
    // which is also the crop after setDefaults.
    return QRect(QPoint(0, 0), m_imageSize.isValid() ? m_imageSize : QSize(0, 0));
}

void BackgroundElementPropertyModel::updateResetAction()
{
    m_resetAction->setEnabled(m_clipRect.size() != imageRect().size());
}
