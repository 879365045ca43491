/*
 * Splits a popover into a widget, which holds the state, and a replaceable delegate for its look.
 * The delegate's paint takes the arrow edge, arrow offset, closability and hover state as
 * arguments, matching fields the widget keeps. The constructor is private, so other classes obtain
 * a popover through the static showPopover and then hold a QPointer, which turns null once the
 * popover is destroyed.
 */
#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QPainter;

namespace Popover {

// The look of a popover: frame, arrow and close button.
class WidgetDelegate
{
public:
    virtual ~WidgetDelegate() = default;
    virtual void setArrowEdge(int edge);
    virtual QMargins contentsMargins(bool closable);
    virtual bool isOverCloseButton(const QRect& popoverRect, const QPoint& pos);
    virtual void paint(QPainter* painter, const QRect& popoverRect, int arrowEdge, int arrowOffset, bool closable,
                       bool closeHovered);
};

} // namespace Popover

// A content widget in a frame laid over the anchor's window, next to the anchor.
class PopoverWidget : public QWidget
{
    Q_OBJECT

public:
    // The action's openPopover passes a button's geometry with the button's parent as anchor, so
    // rect is given in the anchor's coordinates.
    static QPointer<PopoverWidget> showPopover(QWidget* content, QWidget* anchor, const QRect& rect, Qt::Edge side,
                                               bool closable = false, Popover::WidgetDelegate* delegate = nullptr);
    static void closePopovers(QWidget* widget = nullptr);
    static void closePopover(const QPointer<PopoverWidget>& popover);
    static QWidget* contentWidget(const QPointer<PopoverWidget>& popover);
    static void setDefaultDelegate(Popover::WidgetDelegate* delegate);
    static bool filterApplicationEvent(QObject* receiver, QEvent* event);

    int arrowEdge() const { return m_arrowEdge; }
    int arrowOffset() const { return m_arrowOffset; }
    QRect anchorRect() const { return m_anchorRect; }
    bool isCloseHovered() const { return m_closeHovered; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PopoverWidget(QWidget* parent, QWidget* anchor, Popover::WidgetDelegate* delegate);
    void setArrowEdge(int edge);
    void applyMargins();
    void updatePlacement();
    void closeNow();

    bool m_closable = false;
    bool m_closeHovered = false;
    QWidget* m_anchor = nullptr;
    QRect m_anchorRect;
    // Zero matches no Qt::Edge value, as those start at 1, so a new popover has no arrow edge yet.
    int m_arrowEdge = 0;
    int m_arrowOffset = 0;
    // Guarded, because content and its former surroundings can be deleted elsewhere; both pointers
    // must be tested before use.
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_contentParent;
    Popover::WidgetDelegate* m_delegate = nullptr;
};
