#include "tarnix_widgets/drag_box_layout.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

QEvent::Type DragBoxLayoutChangeEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

DraggableWidgetItem::DraggableWidgetItem(QWidget *widget) : QWidgetItem(widget), m_slotGeometry(widget->geometry()) {}

void DraggableWidgetItem::setGeometry(const QRect &rect)
{
    // A dragged widget stays under the pointer when its slot moves.
    if (!m_dragOffset.isNull())
        m_dragOffset += m_slotGeometry.topLeft() - rect.topLeft();
    m_slotGeometry = rect;
    QWidgetItem::setGeometry(rect.translated(m_dragOffset));
}

DragBoxLayout::DragBoxLayout(QBoxLayout::Direction direction, QWidget *parent) : QBoxLayout(direction, parent) {}

void DragBoxLayout::addDraggableWidget(QWidget *widget)
{
    addChildWidget(widget);
    addItem(new DraggableWidgetItem(widget));
    widget->installEventFilter(this);
}

QLayoutItem *DragBoxLayout::takeAt(int index)
{
    QLayoutItem *item = QBoxLayout::takeAt(index);
    if (!item)
        return nullptr;
    if (item == m_draggedItem) {
        // A widget being destroyed is no longer told anything.
        if (m_draggedWidget) {
            DragBoxLayoutChangeEvent putDownEvent(1);
            QCoreApplication::sendEvent(m_draggedWidget, &putDownEvent);
        }
        m_draggedItem = nullptr;
        m_draggedWidget = nullptr;
        m_dragging = false;
    }
    if (QWidget *widget = item->widget())
        widget->removeEventFilter(this);
    return item;
}

void DragBoxLayout::setGeometry(const QRect &rect)
{
    QBoxLayout::setGeometry(rect);
    m_positionMap.clear();
    const QMargins margins = contentsMargins();
    int leading = 0;
    switch (direction()) {
    case LeftToRight: leading = margins.left(); break;
    case RightToLeft: leading = margins.right(); break;
    case TopToBottom: leading = margins.top(); break;
    case BottomToTop: leading = margins.bottom(); break;
    }
    QWidget *parent = parentWidget();
    const int limit = parent ? (horizontal() ? parent->width() : parent->height()) - 1 : INT_MAX;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        const QRect slot = item->geometry();
        if ((horizontal() ? slot.width() : slot.height()) > 0)
            m_positionMap[axis(slot.center())] = i;
        if (auto *draggable = dynamic_cast<DraggableWidgetItem *>(item)) {
            draggable->setRange(leading, limit);
            if (draggable == m_draggedItem)
                m_pressAnchor = slot.topLeft() + m_pressPos;
        }
    }
}

void DragBoxLayout::putDown(QWidget *widget)
{
    if (m_draggedItem)
        m_draggedItem->setDragOffset(QPoint());
    m_draggedItem = nullptr;
    m_draggedWidget = nullptr;
    if (widget) {
        DragBoxLayoutChangeEvent putDownEvent(1);
        QCoreApplication::sendEvent(widget, &putDownEvent);
    }
}

void DragBoxLayout::dragStep(QWidget *watched, const QPoint &pos)
{
    QWidget *parent = parentWidget();
    if (!parent || !m_draggedWidget)
        return;
    const QPoint p = watched->mapTo(parent, pos);
    const int i = indexOf(m_draggedWidget);
    const int a = axis(p), b = axis(m_pressAnchor), c = axis(m_lastPos);
    const QRect slot = m_draggedItem->geometry();
    const int start = horizontal() ? slot.left() : slot.top();
    const int end = horizontal() ? slot.right() : slot.bottom();

    if (!m_dragging && std::abs(a - b) < QApplication::startDragDistance()) {
        // Not yet a drag.
    } else if (a == c) {
        m_dragging = true;
    } else if (i >= 0) {
        qint64 d = qint64(a) - b;
        if (!(end + d < m_draggedItem->maxPos()))
            d = qint64(m_draggedItem->maxPos()) - end;
        if (start + d < m_draggedItem->minPos())
            d = qint64(m_draggedItem->minPos()) - start;
        m_draggedItem->setDragOffset(horizontal() ? QPoint(int(d), 0) : QPoint(0, int(d)));

        int target = -1;
        if (a > c && !m_positionMap.empty()) {
            auto it = m_positionMap.upper_bound(int(end + d));
            target = it == m_positionMap.begin() ? m_positionMap.begin()->second : std::prev(it)->second;
            if (target <= i)
                target = -1;
        } else if (a < c) {
            auto it = m_positionMap.upper_bound(int(start + d));
            if (it != m_positionMap.end() && it->second < i)
                target = it->second;
        }
        if (target >= 0) {
            QLayoutItem *item = QBoxLayout::takeAt(i);
            insertItem(target, item);
        }
        invalidate();
        m_dragging = true;
    }
    m_lastPos = p;
}

bool DragBoxLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const int index = indexOf(widget);
        auto *item = index >= 0 ? dynamic_cast<DraggableWidgetItem *>(itemAt(index)) : nullptr;
        if (!item)
            break;
        m_draggedItem = item;
        m_draggedWidget = widget;
        m_dragging = false;
        DragBoxLayoutChangeEvent pickUp(0);
        QCoreApplication::sendEvent(widget, &pickUp);
        m_pressPos = mouse->pos();
        m_pressAnchor = m_lastPos = parentWidget() ? widget->mapTo(parentWidget(), mouse->pos()) : mouse->pos();
        if (raiseDraggedWidget)
            widget->raise();
        emit dragStarted();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Without the button held a move is only hovering.
        if (m_draggedItem && (mouse->buttons() & Qt::LeftButton))
            dragStep(widget, mouse->pos());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_draggedItem)
            break;
        // The drop handler may delete the widget.
        const QPointer<QWidget> dragged = m_draggedWidget;
        if (!m_dragging) {
            // Picked up and let go: put down quietly.
            putDown(dragged);
            break;
        }
        emit itemDropped(dragged);
        putDown(dragged);
        m_dragging = false;
        invalidate();
        emit dragEnded();
        break;
    }
    default:
        break;
    }
    return false;
}
