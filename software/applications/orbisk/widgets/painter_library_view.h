#pragma once

// The base of the painter panel's library lists: no frame and no selection
// of its own; a click or a drag acts on the item the mouse was pressed on,
// and only that item reads as selected while the button is down.

#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QPersistentModelIndex>

class PainterLibraryView : public ShrinkWrappedListView
{
    Q_OBJECT
public:
    explicit PainterLibraryView(QWidget *parent = nullptr);

    QModelIndex pressedIndex() const { return m_pressed; }

protected:
    virtual void activateIndex(const QModelIndex &index) = 0;
    virtual void startDragIndex(const QModelIndex &index) = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    QModelIndexList selectedIndexes() const override;

private:
    QPersistentModelIndex m_pressed;
};
