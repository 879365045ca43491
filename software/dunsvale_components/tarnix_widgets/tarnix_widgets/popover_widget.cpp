/*
 * Shows a content widget in a frame beside an anchor, inside the anchor's window. showPopover
 * borrows the content from its parent, sizes and places the popover, and the show event appends it
 * to a shared list whose last entry is the current one. On closing, the hide event takes the
 * popover off the list and gives the content back, and deletion follows later.
 * filterApplicationEvent turns presses, Escape and window changes into closing, while a delegate
 * supplies margins, painting and the close button's area.
 */
#include "tarnix_widgets/popover_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QList<QPointer<PopoverWidget>>& popoverOpenList()
{
    static QList<QPointer<PopoverWidget>> list;
    return list;
}

PopoverWidget* popoverCurrent()
{
    // Entries turn null when their popover is destroyed; dropping them from the end leaves the
    // newest living one last.
    auto& list = popoverOpenList();
    while (!list.isEmpty() && list.last().isNull())
        list.removeLast();
    return list.isEmpty() ? nullptr : list.last().data();
}

Popover::WidgetDelegate* popoverBuiltInDelegate()
{
    static Popover::WidgetDelegate delegate;
    return &delegate;
}

Popover::WidgetDelegate*& popoverDefaultDelegate()
{
    static Popover::WidgetDelegate* delegate = popoverBuiltInDelegate();
    return delegate;
}

// Keeps [pos, pos + length) inside [0, limit); answers how far it moved back.
int popoverKeepInside(int& pos, int length, int limit)
{
    if (pos < 0) {
        const int offset = pos;
        pos = 0;
        return offset;
    }
    if (pos + length >= limit) {
        // Positive when pushed back from the far end: pos 90 with length 30 and limit 100 becomes
        // 70 and answers 20. In the branch above, -8 becomes 0 and answers -8.
        const int offset = pos + length - limit;
        pos = limit - length;
        return offset;
    }
    return 0;
}

} // namespace

namespace Popover {

void WidgetDelegate::setArrowEdge(int) {}

QMargins WidgetDelegate::contentsMargins(bool)
{
    return QMargins();
}

bool WidgetDelegate::isOverCloseButton(const QRect&, const QPoint&)
{
    return false;
}

void WidgetDelegate::paint(QPainter* painter, const QRect& popoverRect, int, int, bool, bool)
{
    painter->fillRect(popoverRect, QPalette().brush(QPalette::Window));
}

} // namespace Popover

PopoverWidget::PopoverWidget(QWidget* parent, QWidget* anchor, Popover::WidgetDelegate* delegate)
    : QWidget(parent), m_anchor(anchor), m_delegate(delegate ? delegate : popoverDefaultDelegate())
{
    // The layout has to exist before applyMargins, which reaches it through layout().
    new QVBoxLayout(this);
    m_arrowEdge = Qt::TopEdge;
    m_delegate->setArrowEdge(m_arrowEdge);
    applyMargins();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    anchor->installEventFilter(this);
}

QPointer<PopoverWidget> PopoverWidget::showPopover(QWidget* content, QWidget* anchor, const QRect& rect, Qt::Edge side,
                                                   bool closable, Popover::WidgetDelegate* delegate)
{
    if (!content || !anchor || content->isVisible())
        return nullptr;
    auto* popover = new PopoverWidget(anchor->window(), anchor, delegate);
    if (closable) {
        popover->m_closable = true;
        popover->setMouseTracking(true);
        popover->applyMargins();
        popover->update();
    }
    // Noted before addWidget moves the content under the popover, so that hideEvent can give it
    // back.
    popover->m_contentParent = content->parentWidget();
    popover->m_content = content;
    popover->layout()->addWidget(content);
    content->show();
    // side says where the popover goes, while the arrow sits on the popover's own edge facing the
    // anchor, hence the opposite.
    switch (side) {
    case Qt::TopEdge: popover->setArrowEdge(Qt::BottomEdge); break;
    case Qt::LeftEdge: popover->setArrowEdge(Qt::RightEdge); break;
    case Qt::RightEdge: popover->setArrowEdge(Qt::LeftEdge); break;
    default: popover->setArrowEdge(Qt::TopEdge); break;
    }
    // updatePlacement starts from the current size, so this has to come first.
    popover->adjustSize();
    QWidget* window = anchor->window();
    popover->m_anchorRect = QRect(anchor->mapTo(window, rect.topLeft()), anchor->mapTo(window, rect.bottomRight()));
    popover->updatePlacement();
    popover->show();
    popover->raise();
    return popover;
}

void PopoverWidget::closePopovers(QWidget* widget)
{
    while (PopoverWidget* popover = popoverCurrent()) {
        // Worked out before closing, because the hide event clears m_content. With a null widget
        // the loop runs until the list is empty.
        const bool holdsWidget = widget && popover->m_content &&
                                 (popover->m_content == widget || popover->m_content->isAncestorOf(widget));
        popover->closeNow();
        if (holdsWidget)
            break;
    }
}

void PopoverWidget::closePopover(const QPointer<PopoverWidget>& popover)
{
    if (popover.isNull())
        return;
    // Popovers opened later are closed first, down to and including the one asked for.
    while (popoverOpenList().contains(popover)) {
        PopoverWidget* current = popoverCurrent();
        if (!current)
            break;
        current->closeNow();
        if (current == popover.data())
            break;
    }
}

QWidget* PopoverWidget::contentWidget(const QPointer<PopoverWidget>& popover)
{
    return popover ? popover->m_content.data() : nullptr;
}

void PopoverWidget::setDefaultDelegate(Popover::WidgetDelegate* delegate)
{
    popoverDefaultDelegate() = delegate ? delegate : popoverBuiltInDelegate();
}

void PopoverWidget::closeNow()
{
    // WA_DeleteOnClose deletes through the event loop, so the object still exists for the next
    // line and for callers that compare its pointer.
    close();
    // Detached at once, so the window's layout and painting no longer see it before it is deleted.
    setParent(nullptr);
}

void PopoverWidget::setArrowEdge(int edge)
{
    if (edge == m_arrowEdge)
        return;
    m_arrowEdge = edge;
    m_delegate->setArrowEdge(edge);
    applyMargins();
}

void PopoverWidget::applyMargins()
{
    layout()->setContentsMargins(m_delegate->contentsMargins(m_closable));
}

void PopoverWidget::updatePlacement()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        setArrowEdge(0);
        move(0, 0);
        resize(sizeHint());
        return;
    }
    const QSize wanted = size();
    const QSize prefer = sizeHint();
    const QSize min = minimumSizeHint();
    const QRect& r = m_anchorRect;
    int edge = m_arrowEdge;
    QRect target(QPoint(0, 0), wanted);
    int offset = 0;

    if (edge == Qt::TopEdge || edge == Qt::BottomEdge) {
        const int above = r.top();
        const int below = parent->height() + 1 - r.bottom();
        // Edge 0 means no arrow: with neither side tall enough for the minimum, the popover goes
        // to the window's top left corner.
        if (above < min.height() && below < min.height()) {
            edge = 0;
        } else {
            if (edge == Qt::TopEdge) {
                // Flips when the space below is under the minimum, or under the preferred height
                // while above offers more. In a window 400 high with the anchor from 300 to 349,
                // below is 52 and above is 300, so a preferred height of 120 flips it.
                if (below < min.height() || (below < prefer.height() && below < above))
                    edge = Qt::BottomEdge;
            } else if (above < min.height() || (above < prefer.height() && above < below)) {
                edge = Qt::TopEdge;
            }
            const int width = std::max(std::min(wanted.width(), parent->width()), min.width());
            int y, height;
            if (edge == Qt::TopEdge) {
                y = r.bottom() + 1;
                height = std::min(wanted.height(), parent->height() - y);
            } else {
                y = r.top() - wanted.height();
                height = wanted.height();
                // Too tall for the space above: with the anchor's top at 300 and a height of 320,
                // y would be -20, so the popover starts at 0 and is cut to 300.
                if (y < 0) {
                    y = 0;
                    height = r.top();
                }
            }
            int x = r.center().x() - width / 2;
            // The distance pushed from the centred place goes to the delegate's paint, which can
            // use it to keep an arrow pointing at the anchor.
            offset = popoverKeepInside(x, width, parent->width());
            target = QRect(x, y, width, height);
        }
    } else if (edge == Qt::LeftEdge || edge == Qt::RightEdge) {
        const int left = r.left();
        const int right = parent->width() + 1 - r.right();
        if (left < min.width() && right < min.width()) {
            edge = 0;
        } else {
            // The same flip rule as for heights, applied to widths; equal space on both sides
            // keeps the present edge.
            if (edge == Qt::LeftEdge) {
                if (right < min.width() || (right < prefer.width() && right < left))
                    edge = Qt::RightEdge;
            } else if (!(left >= min.width() && (left >= prefer.width() || left >= right))) {
                edge = Qt::LeftEdge;
            }
            const int height = std::max(std::min(wanted.height(), parent->height()), min.height());
            int x, width;
            if (edge == Qt::LeftEdge) {
                x = r.right() + 1;
                width = std::min(wanted.width(), parent->width() - x);
            } else {
                x = r.left() - wanted.width();
                width = wanted.width();
                if (x < 0) {
                    x = 0;
                    width = r.left();
                }
            }
            int y = r.center().y() - height / 2;
            offset = popoverKeepInside(y, height, parent->height());
            target = QRect(x, y, width, height);
        }
    } else {
        edge = 0;
    }
    m_arrowOffset = offset;
    // The edge chosen here is stored along with its margins, so the next placement starts from it.
    setArrowEdge(edge);
    move(target.topLeft());
    resize(target.size());
}

bool PopoverWidget::event(QEvent* event)
{
    // A closed popover waiting for deletion no longer places itself (its delegate may be gone).
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        const QSize before = size();
        // Going back to the full hint undoes a cut made by an earlier placement; if the size stays
        // the same, no new placement is needed.
        resize(sizeHint());
        if (size() != before)
            updatePlacement();
        return true;
    }
    return QWidget::event(event);
}

bool PopoverWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor && event->type() == QEvent::Hide)
        closePopover(this);
    return QWidget::eventFilter(watched, event);
}

void PopoverWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    auto& list = popoverOpenList();
    if (!list.contains(this))
        list.append(this);
    if (m_content && m_content->focusPolicy() != Qt::NoFocus)
        m_content->setFocus(Qt::OtherFocusReason);
}

void PopoverWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The closing loops depend on this removal to reach the next popover and to end.
    popoverOpenList().removeAll(this);
    if (m_content) {
        // Taken out of the popover, or the content would be deleted along with it as its child.
        m_content->setParent(m_contentParent.data());
        m_content = nullptr;
        m_contentParent = nullptr;
    }
}

void PopoverWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_delegate->paint(&painter, rect(), m_arrowEdge, m_arrowOffset, m_closable, m_closeHovered);
}

bool PopoverWidget::filterApplicationEvent(QObject* receiver, QEvent* event)
{
    PopoverWidget* current = popoverCurrent();
    // Qt also sends mouse events to window objects, which are not widgets and must not reach the
    // cast below.
    if (!current || !receiver || !receiver->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(receiver);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        if (widget == current) {
            if (current->m_closeHovered)
                current->closeNow();
            return false;
        }
        // A press on a child such as the content has another receiver, so it is recognised by
        // position.
        if (current->rect().contains(current->mapFromGlobal(global)))
            return false;
        // A popup such as a combo box list may reach beyond the popover; a press inside it must
        // not close the popover.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (popup->rect().contains(popup->mapFromGlobal(global)))
                return false;
        }
        QWidget* parent = current->parentWidget();
        // Computed before closing, which cuts off the parent. A press on the anchor is then
        // swallowed, or it could open the popover again right after closing it.
        const bool onAnchor = parent && current->m_anchorRect.contains(parent->mapFromGlobal(global));
        current->closeNow();
        return onAnchor;
    }
    case QEvent::MouseMove:
        if (current->m_closable) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
            const bool hovered =
                widget == current && current->m_delegate->isOverCloseButton(current->rect(), current->mapFromGlobal(global));
            if (hovered != current->m_closeHovered) {
                current->m_closeHovered = hovered;
                current->update();
            }
        }
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            current->closeNow();
        return false;
    case QEvent::Resize:
    case QEvent::Close:
    case QEvent::NonClientAreaMouseButtonPress:
        // The anchor's rect is kept in window coordinates and may be stale after a resize, so the
        // whole stack closes.
        if (widget == current->window())
            closePopovers(nullptr);
        return false;
    case QEvent::Wheel: {
        const QPoint global = static_cast<QWheelEvent*>(event)->globalPosition().toPoint();
        // Swallowed outside the popover, so that the anchor does not scroll away while the popover
        // stays open.
        return !current->rect().contains(current->mapFromGlobal(global));
    }
    default:
        return false;
    }
}
