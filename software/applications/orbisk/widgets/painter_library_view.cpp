/*
 * Remembers the item under the last press and offers it as the drag's source and the only selected
 * item until the release.
 */
#include "orbisk/widgets/painter_library_view.h"

#include <QMouseEvent>

PainterLibraryView::PainterLibraryView(QWidget *parent) : ShrinkWrappedListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setDragEnabled(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShrinkWrapDirections(2);
    setMouseTracking(true);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { activateIndex(index); });
}

void PainterLibraryView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = indexAt(event->pos());
    ShrinkWrappedListView::mousePressEvent(event);
}

void PainterLibraryView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base goes first: its release handling emits clicked(), and the pressed item still has to
    // read as selected then.
    ShrinkWrappedListView::mouseReleaseEvent(event);
    m_pressed = QPersistentModelIndex();
}

void PainterLibraryView::startDrag(Qt::DropActions)
{
    // An item that does not allow dragging, or a press beside the items, starts nothing.
    const QModelIndex index = m_pressed;
    if (index.isValid() && (index.flags() & Qt::ItemIsDragEnabled))
        startDragIndex(index);
}

QModelIndexList PainterLibraryView::selectedIndexes() const
{
    if (!m_pressed.isValid())
        return {};
    return {QModelIndex(m_pressed)};
}
