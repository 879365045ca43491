#pragma once

#include <QBoxLayout>
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidgetItem>

#include <climits>
#include <map>

// Tells a widget that it was picked up (0) or put down (1).
class DragBoxLayoutChangeEvent : public QEvent
{
public:
    explicit DragBoxLayoutChangeEvent(int change) : QEvent(eventType()), m_change(change) {}

    int change() const { return m_change; }
    static QEvent::Type eventType();

private:
    int m_change;
};

// The layout item of a draggable widget: the widget is shown shifted from
// its slot by the drag offset.
class DraggableWidgetItem : public QWidgetItem
{
public:
    explicit DraggableWidgetItem(QWidget *widget);

    QRect geometry() const override { return m_slotGeometry; }
    void setGeometry(const QRect &rect) override;

    QPoint dragOffset() const { return m_dragOffset; }
    void setDragOffset(const QPoint &offset) { m_dragOffset = offset; }
    int minPos() const { return m_minPos; }
    int maxPos() const { return m_maxPos; }
    void setRange(int minPos, int maxPos)
    {
        m_minPos = minPos;
        m_maxPos = maxPos;
    }

private:
    QRect m_slotGeometry;
    QPoint m_dragOffset;
    int m_minPos = INT_MIN;
    int m_maxPos = INT_MAX;
};

// A box layout whose draggable widgets the user reorders with the left
// mouse button.
class DragBoxLayout : public QBoxLayout
{
    Q_OBJECT
public:
    explicit DragBoxLayout(QBoxLayout::Direction direction, QWidget *parent = nullptr);

    bool raiseDraggedWidget = true;

    void addDraggableWidget(QWidget *widget);
    QLayoutItem *takeAt(int index) override;
    void setGeometry(const QRect &rect) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    DraggableWidgetItem *draggedItem() const { return m_draggedItem; }
    bool isDragging() const { return m_dragging; }

signals:
    void dragStarted();
    void itemDropped(QWidget *widget);
    void dragEnded();

private:
    bool horizontal() const { return direction() == LeftToRight || direction() == RightToLeft; }
    int axis(const QPoint &p) const { return horizontal() ? p.x() : p.y(); }
    void putDown(QWidget *widget);
    void dragStep(QWidget *watched, const QPoint &pos);

    std::map<int, int> m_positionMap;
    DraggableWidgetItem *m_draggedItem = nullptr;
    QPointer<QWidget> m_draggedWidget;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_pressAnchor;
    QPoint m_lastPos;
};
