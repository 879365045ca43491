#pragma once

#include "tarnix_widgets/popover_widget.h"

#include <QIcon>
#include <QMargins>

// The application's popover look: a rounded frame in the theme's highlight
// colour, a chevron pointing at the anchor and the close button's icon.
class LumekPopoverWidgetDelegate : public Popover::WidgetDelegate
{
public:
    LumekPopoverWidgetDelegate();

    void setArrowEdge(int side) override;
    QMargins contentsMargins(bool withCloseButton) override;
    bool isOverCloseButton(const QRect& rect, const QPoint& point) override;
    void paint(QPainter* painter, const QRect& rect, int side, int arrowOffset, bool withCloseButton,
               bool closeHovered) override;

    void applyTheme();
    QRect closeButtonRect(const QRect& rect) const;
    QMargins arrowMargins() const { return m_margins; }

private:
    QMargins m_margins;
    QIcon m_closeIcon;
};
