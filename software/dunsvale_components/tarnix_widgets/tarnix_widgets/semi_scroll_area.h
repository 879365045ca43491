/*
 * Declares a scroll area that works along one axis, fixed at construction. Lengths and positions
 * in its interface are measured along that axis, and vertical() and lengthOf() choose between
 * height and width so that the other methods need no separate code for each orientation.
 */
#pragma once

#include <QAbstractScrollArea>

namespace Tarnix {

// Scrolls one widget in one orientation and sizes it to the viewport in the
// other.
class SemiScrollArea : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit SemiScrollArea(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~SemiScrollArea() override;

    QWidget *widget() const { return m_widget; }
    // Takes ownership: the previous widget is deleted, and the current one is deleted with the
    // area.
    void setWidget(QWidget *widget);
    Qt::Orientation orientation() const { return m_orientation; }
    bool fillViewport() const { return m_fillViewport; }
    void setFillViewport(bool fill);
    bool dragAutoScroll() const { return m_dragAutoScroll; }
    void setDragAutoScroll(bool on);
    // Also true for an unscrolled widget shorter than the viewport, since the view then reaches
    // beyond its end.
    bool isPastEnd() const { return m_pastEnd; }
    bool isAutoScrolling() const { return m_autoScrollTimer != -1; }

    void ensureVisible(int position, int margin);
    void ensureWidgetVisible(QWidget *child, int margin);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    QScrollBar *scrollBar() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent *event) override;

    void updateWidgetGeometry();
    void updateScrollBars();
    void updateAutoScroll(const QPoint &widgetPoint);

private:
    bool vertical() const { return m_orientation == Qt::Vertical; }
    int lengthOf(const QSize &size) const { return vertical() ? size.height() : size.width(); }
    void stopAutoScroll();
    void placeWidget();

    QWidget *m_widget = nullptr;
    Qt::Orientation m_orientation;
    bool m_fillViewport = false;
    bool m_pastEnd = false;
    bool m_dragAutoScroll = false;
    int32_t m_autoScrollMargin = 16;
    int32_t m_autoScrollStep = 20;
    // The running timer's id, or -1 when there is none; stopAutoScroll restores the -1 that
    // isAutoScrolling tests.
    int32_t m_autoScrollTimer = -1;
    // 0 scrolls towards the start, 1 towards the end.
    int32_t m_autoScrollForward = 1;
};

} // namespace Tarnix

using Tarnix::SemiScrollArea;
