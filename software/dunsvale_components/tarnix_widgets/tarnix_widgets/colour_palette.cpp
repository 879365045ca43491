/*
 * Holds palettes of colours, lists them in one model for the whole process and shows each in an
 * editor widget inside a scrolling library. The library mirrors the model: a row inserted or
 * removed there adds or deletes the editor at the same place. Mouse moves in an editor set the
 * hovered cell, a press acts on that cell, and a release ends a drag or reports the colour. Edits
 * go to the palette, whose changed signal brings the editor back to lay itself out and repaint.
 */
#include "tarnix_widgets/colour_palette.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/rgb_colour.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Tarnix {
void registerRgbDataMetaType()
{
    // The static makes the registration run once, however many objects ask for it. Queued signals
    // need the type to be known to Qt.
    static const int id = qRegisterMetaType<RGBData>("RGBData");
    Q_UNUSED(id);
}
} // namespace Tarnix

namespace {
double paletteCellSize() { return dpiScaled(30); }
double paletteBadgeOffset() { return dpiScaled(18); }
double paletteBadgeSize() { return dpiScaled(12); }
} // namespace

ColourPalette::ColourPalette(QObject *parent) : QObject(parent)
{
    Tarnix::registerRgbDataMetaType();
}

RGBData ColourPalette::colourAt(int index) const
{
    // An index out of range gives a default RGBData, so callers need not check first.
    return index >= 0 && index < m_colours.size() ? m_colours[index] : RGBData();
}

void ColourPalette::addColour(RGBData colour)
{
    m_colours.append(colour);
    emit changed();
}

void ColourPalette::moveColour(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_colours.size() || to >= m_colours.size())
        return;
    // The target is the index after the move: moving 0 to 2 in A, B, C, D gives B, C, A, D.
    m_colours.move(from, to);
    emit changed();
}

void ColourPalette::removeColourAt(int index)
{
    if (index < 0 || index >= m_colours.size())
        return;
    m_colours.removeAt(index);
    emit changed();
}

ColourPaletteModel *ColourPaletteModel::instance()
{
    // Never destroyed: editors may still hold its palettes at exit.
    static ColourPaletteModel *model = new ColourPaletteModel;
    return model;
}

// A flat list: palettes have no children.
int ColourPaletteModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_palettes.size(); }

int ColourPaletteModel::columnCount(const QModelIndex &) const { return 1; }

QModelIndex ColourPaletteModel::parent(const QModelIndex &) const { return QModelIndex(); }

QModelIndex ColourPaletteModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= rowCount(parent) || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    // The palette pointer travels in the index.
    return createIndex(row, column, m_palettes[row]);
}

// The model serves no data through roles; the library takes the palettes from it directly.
QVariant ColourPaletteModel::data(const QModelIndex &, int) const { return QVariant(); }

void ColourPaletteModel::insertPalette(int row, ColourPalette *palette)
{
    // With two palettes, row 9 becomes 2 and row -1 becomes 0.
    row = std::clamp(row, 0, int(m_palettes.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_palettes.insert(row, palette);
    // The insertion is announced here, when the palette is already in the list and listeners can
    // fetch it by row.
    endInsertRows();
}

void ColourPaletteModel::removePalette(int row)
{
    if (row < 0 || row >= m_palettes.size())
        return;
    // Announced while the palette is still listed, so the library can delete its editor first. The
    // palette object itself is not deleted here.
    beginRemoveRows(QModelIndex(), row, row);
    m_palettes.removeAt(row);
    endRemoveRows();
}

ColourPaletteEditorWidget::ColourPaletteEditorWidget(QWidget *parent) : QWidget(parent)
{
    Tarnix::registerRgbDataMetaType();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Hovering has to work with no button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Styles without a layout spacing answer -1.
    m_hSpacing = std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    m_vSpacing = std::max(0, style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    // Distance from one cell's left edge to the next.
    m_pitchX = paletteCellSize() + m_hSpacing;
    m_pitchY = paletteCellSize() + m_vSpacing;
}

void ColourPaletteEditorWidget::setPalette(ColourPalette *palette)
{
    if (palette == m_palette)
        return;
    // Without this, changes to the old palette would still reach this editor.
    if (m_palette)
        disconnect(m_palette, nullptr, this, nullptr);
    m_palette = palette;
    if (m_palette)
        connect(m_palette, &ColourPalette::changed, this, &ColourPaletteEditorWidget::onPaletteChanged);
    updateGeometry();
    update();
}

void ColourPaletteEditorWidget::setEditEnabled(bool on)
{
    if (on == m_editEnabled)
        return;
    m_editEnabled = on;
    if (on)
        updateCursor();
    else if (isDragging())
        setCursor(Qt::ClosedHandCursor);
    else
        unsetCursor();
    update();
}

int ColourPaletteEditorWidget::columnsFor(int width) const
{
    // At least one column, so that callers can divide by it. A width of 300 with a spacing of 6
    // and a pitch of 36 gives 8.
    return std::max(1, int((width - m_hSpacing) / m_pitchX));
}

QRect ColourPaletteEditorWidget::cellRect(int index) const
{
    const int cols = columns();
    const int column = index % cols, row = index / cols;
    const int size = int(paletteCellSize());
    // Spacing also comes before the first column and row. With the numbers above and 8 columns,
    // index 9 is in column 1 and row 1, at (42, 42) if the vertical spacing is the same.
    return QRect(int(column * m_pitchX + m_hSpacing), int(row * m_pitchY + m_vSpacing), size, size);
}

int ColourPaletteEditorWidget::heightForWidth(int width) const
{
    if (!m_palette || m_palette->count() == 0)
        return 0;
    const int cols = columnsFor(width);
    // Rounded up, so 10 colours in 8 columns take 2 rows.
    const int rows = (m_palette->count() + cols - 1) / cols;
    return int(rows * m_pitchY + m_vSpacing);
}

QSize ColourPaletteEditorWidget::sizeHint() const
{
    // Room for 8 columns, which columnsFor turns back into 8.
    const int w = int(8 * m_pitchX + m_hSpacing);
    return QSize(w, heightForWidth(w));
}

// Finds the cell whose square of side extent, shifted right by xOffset, contains the point. Whole
// cells and remove badges share this test, and -1 means a miss.
int ColourPaletteEditorWidget::hitTest(const QPoint &point, double xOffset, double extent, bool fallBackToLast) const
{
    if (!m_palette || m_palette->count() == 0)
        return -1;
    const double dx = point.x() - m_hSpacing - xOffset;
    const double dy = point.y() - m_vSpacing;
    // Casting to int rounds towards zero, so a point just left of or above the first cell would
    // otherwise count as column or row 0.
    if (dx < 0 || dy < 0)
        return -1;
    const int cols = columns();
    const int column = int(dx / m_pitchX);
    // Beyond the last column, or in the gap to the right of the square. For a badge at offset 18
    // and 12 wide, x = 60 gives dx = 36, which is column 1, and 36 lies below the limit of 48.
    if (column >= cols || dx >= extent + column * m_pitchX)
        return -1;
    const int row = int(dy / m_pitchY);
    if (dy >= extent + row * m_pitchY)
        return -1;
    // Computed in 64 bits so that a point far down cannot overflow the product.
    const qint64 index = qint64(column) + qint64(cols) * row;
    if (index < m_palette->count())
        return int(index);
    // A free place after the last colour counts as the last one during a drag, so a drop there
    // goes to the end.
    return fallBackToLast ? m_palette->count() - 1 : -1;
}

int ColourPaletteEditorWidget::cellAt(const QPoint &point, bool fallBackToLast) const
{
    return hitTest(point, 0, paletteCellSize(), fallBackToLast);
}

int ColourPaletteEditorWidget::removeBadgeAt(const QPoint &point) const
{
    if (!m_editEnabled)
        return -1;
    return hitTest(point, paletteBadgeOffset(), paletteBadgeSize(), false);
}

void ColourPaletteEditorWidget::updateCursor()
{
    if (isDragging())
        setCursor(Qt::ClosedHandCursor);
    else if (m_editEnabled && m_hoverIndex != -1 && !m_hoverOnRemove)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void ColourPaletteEditorWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!isDragging()) {
        // The badge lies on top of its cell, so it is tried first; the cell test alone would take
        // the same point for the colour.
        const int badge = removeBadgeAt(event->pos());
        if (badge != -1) {
            m_hoverIndex = badge;
            m_hoverOnRemove = true;
            unsetCursor();
            update();
            return;
        }
        const int cell = cellAt(event->pos(), false);
        // Repaints only when the hover has changed, not on each move within a cell.
        if (cell != m_hoverIndex || m_hoverOnRemove) {
            m_hoverIndex = cell;
            m_hoverOnRemove = false;
            updateCursor();
            update();
        }
        return;
    }
    const int drop = cellAt(event->pos(), true);
    // Over a gap or outside the cells the last drop place is kept.
    if (drop == -1 || drop == m_dropIndex)
        return;
    m_dropIndex = drop;
    update();
}

void ColourPaletteEditorWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_hoverIndex == -1 || !m_palette)
        return;
    // The press relies on the hover state left by the last mouse move. A badge removes its colour,
    // a cell in edit mode starts a drag, and otherwise the cell is drawn pressed until the
    // release.
    if (m_hoverOnRemove) {
        m_palette->removeColourAt(m_hoverIndex);
    } else if (m_editEnabled) {
        m_dragIndex = m_dropIndex = m_hoverIndex;
        updateCursor();
    } else {
        m_pressIndex = m_hoverIndex;
    }
    update();
}

void ColourPaletteEditorWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (isDragging()) {
        // The palette changes on the drop and not during the drag. Dropping a cell on its own
        // place leaves it untouched and sends no signal.
        if (m_palette && m_dropIndex != -1)
            m_palette->moveColour(m_dragIndex, m_dropIndex);
        // Cleared after the move, since the two indexes are its arguments.
        m_dragIndex = m_dropIndex = -1;
        updateCursor();
        update();
    }
    if (m_pressIndex != -1) {
        const RGBData colour = m_palette ? m_palette->colourAt(m_pressIndex) : RGBData();
        // Reset before the signal, so that a slot finds the editor with no press pending.
        m_pressIndex = -1;
        update();
        emit colourSelected(colour);
    }
}

void ColourPaletteEditorWidget::onPaletteChanged()
{
    // Removing the last colour can leave the hover past the end, which is then dropped until the
    // mouse moves again.
    if (m_hoverIndex >= m_palette->count()) {
        m_hoverIndex = -1;
        m_hoverOnRemove = false;
        if (isDragging())
            setCursor(Qt::ClosedHandCursor);
        else
            unsetCursor();
    }
    // The number of rows may have changed, and with it the height for the width.
    updateGeometry();
    update();
}

void ColourPaletteEditorWidget::drawCell(QPainter &painter, const QRect &rect, const RGBData &colour, bool hovered,
                                         bool sunken) const
{
    QStyleOptionButton option;
    // The widget's own interface colours, not the ColourPalette being edited.
    option.palette = QWidget::palette();
    option.fontMetrics = fontMetrics();
    option.direction = layoutDirection();
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    if (hovered)
        option.state |= QStyle::State_MouseOver;
    // The style draws the cell as a push button, sunken while it is pressed.
    option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);

    const int inset = int(dpiScaled(4));
    const QRect inner = rect.adjusted(inset, inset, -inset, -inset);
    // An opaque colour would hide the checkerboard, so it is drawn only under a translucent one.
    if (colour.alpha < 255)
        painter.fillRect(inner, m_checkerboard);
    painter.fillRect(inner, QColor(colour.red, colour.green, colour.blue, colour.alpha));
}

void ColourPaletteEditorWidget::paintEvent(QPaintEvent *)
{
    if (!m_palette)
        return;
    QPainter painter(this);
    const int count = m_palette->count();
    const bool dropping = isDragging() && m_dropIndex != -1;
    for (int i = 0; i < count; ++i) {
        // The dragged cell is left out here and drawn last, so that it lies over its neighbours.
        if (i == m_dragIndex)
            continue;
        int position = i;
        if (dropping) {
            // Cells between the two places close the gap and open one at the drop, just as
            // moveColour will order them. Dragging 0 to 2 shows 1 and 2 one place earlier;
            // dragging 2 to 0 shows 0 and 1 one place later.
            if (m_dropIndex <= i && i < m_dragIndex)
                position = i + 1;
            else if (m_dragIndex < i && i <= m_dropIndex)
                position = i - 1;
        }
        const QRect rect = cellRect(position);
        // Drawn at its shifted place, but colour, hover and press still go by the index in the
        // palette.
        drawCell(painter, rect, m_palette->colourAt(i), i == m_hoverIndex && !m_hoverOnRemove, i == m_pressIndex);
        if (m_editEnabled) {
            const double badge = paletteBadgeSize();
            // At offset 18 and 12 wide, the disc ends at the right edge of a cell of 30. These are
            // the measures that removeBadgeAt tests, so the two must change together.
            const QRectF disc(rect.x() + paletteBadgeOffset(), rect.y(), badge, badge);
            // Pen, brush and smoothing are set for the badge alone and must not carry over to the
            // next cell.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(disc);
            QPen cross(Qt::white, 2);
            cross.setCapStyle(Qt::SquareCap);
            painter.setPen(cross);
            // The cross runs from 3 to 9 within the disc of 12, leaving the same margin on each
            // side.
            const double a = dpiScaled(3), b = dpiScaled(9);
            painter.drawLine(QPointF(disc.x() + a, disc.y() + a), QPointF(disc.x() + b, disc.y() + b));
            painter.drawLine(QPointF(disc.x() + b, disc.y() + a), QPointF(disc.x() + a, disc.y() + b));
            painter.restore();
        }
    }

    if (m_hoverIndex != -1 && m_hoverIndex < count) {
        const RGBData hovered = m_palette->colourAt(m_hoverIndex);
        setToolTip(tr("rgb(%1,%2,%3)").arg(hovered.red).arg(hovered.green).arg(hovered.blue));
    } else {
        // A stale text would name a colour that is no longer under the mouse.
        setToolTip(QString());
        if (QToolTip::isVisible())
            QToolTip::hideText();
    }

    if (dropping) {
        // Enlarged by 2 on each side so that the dragged colour stands out at its drop place.
        const int grow = int(dpiScaled(2));
        drawCell(painter, cellRect(m_dropIndex).adjusted(-grow, -grow, grow, grow), m_palette->colourAt(m_dragIndex),
                 true, false);
    }
}

ColourPaletteLibraryWidget::ColourPaletteLibraryWidget(QWidget *parent) : SemiScrollArea(Qt::Vertical, parent)
{
    Tarnix::registerRgbDataMetaType();
    auto *content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setWidget(content);
    setFillViewport(true);
    ColourPaletteModel *model = ColourPaletteModel::instance();
    // Palettes already in the model sent their signal earlier, so their editors are made here by a
    // direct call.
    if (model->rowCount() > 0)
        rowsInserted(QModelIndex(), 0, model->rowCount() - 1);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColourPaletteLibraryWidget::rowsInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ColourPaletteLibraryWidget::rowsAboutToBeRemoved);
}

int ColourPaletteLibraryWidget::editorCount() const { return m_layout->count(); }

ColourPaletteEditorWidget *ColourPaletteLibraryWidget::editorAt(int index) const
{
    QLayoutItem *item = m_layout->itemAt(index);
    // An index past the end has no layout item and gives null.
    return item ? qobject_cast<ColourPaletteEditorWidget *>(item->widget()) : nullptr;
}

void ColourPaletteLibraryWidget::saveColour(RGBData colour)
{
    // New colours go to the first palette; without one the colour is dropped.
    ColourPalette *palette = ColourPaletteModel::instance()->paletteAt(0);
    if (palette)
        palette->addColour(colour);
}

void ColourPaletteLibraryWidget::rowsInserted(const QModelIndex &, int start, int end)
{
    ColourPaletteModel *model = ColourPaletteModel::instance();
    for (int row = start; row <= end; ++row) {
        auto *editor = new ColourPaletteEditorWidget;
        editor->setPalette(model->paletteAt(row));
        connect(editor, &ColourPaletteEditorWidget::colourSelected, this, &ColourPaletteLibraryWidget::colourSelected);
        // The layout index must stay equal to the model row, because removal finds editors by row.
        m_layout->insertWidget(std::clamp(row, 0, m_layout->count()), editor);
    }
}

void ColourPaletteLibraryWidget::rowsAboutToBeRemoved(const QModelIndex &, int start, int end)
{
    for (int row = start; row <= end; ++row) {
        // Each take moves the later editors up by one, so the same index is taken again: removing
        // rows 2 to 4 takes index 2 three times.
        QLayoutItem *item = m_layout->takeAt(start);
        if (!item)
            break;
        // Taking the item out leaves the editor widget alive, so the widget and its layout item
        // are deleted separately.
        delete item->widget();
        delete item;
    }
}

void ColourPaletteLibraryWidget::setEditEnabled(bool on)
{
    // Applies to the editors present at the time of the call.
    for (int i = 0; i < m_layout->count(); ++i) {
        if (ColourPaletteEditorWidget *editor = editorAt(i))
            editor->setEditEnabled(on);
    }
}
