/*
 * Covers a host widget with a dimming layer and centres a card on it. Showing the overlay installs
 * event filters on the host and its window, fits it to the host and takes the focus; hiding undoes
 * the filters and hands the focus on. In between, the filter follows the host's resizes and
 * swallows the window's close events.
 */
#include "orbisk/widgets/lumek_overlay_widget.h"

#include "lumek_style/lumek_style.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QResizeEvent>

LumekOverlayFrame::LumekOverlayFrame(QWidget *parent) : QWidget(parent) {}

void LumekOverlayFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    LumekStyle::drawRoundedFrame(&painter, QRectF(rect()), QPen(palette().color(QPalette::AlternateBase)),
                                 palette().brush(QPalette::Current, QPalette::Window), 6);
}

LumekOverlayWidget::LumekOverlayWidget(QWidget *host)
    : QWidget(host, Qt::SubWindow), m_host(host), m_frame(new LumekOverlayFrame(this))
{
    // The card sits in the middle cell of a 3 by 3 grid. The columns share the width 3:4:3, so
    // about 400 of 1000 pixels go to the card where its size limits allow; the middle row has no
    // stretch, so spare height goes above and below.
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_frame, 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 0);
    grid->setRowStretch(2, 1);
}

void LumekOverlayWidget::setFrameSizePolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    m_frame->setSizePolicy(horizontal, vertical);
}

QWidget *LumekOverlayWidget::hostWindow() const
{
    return m_host ? m_host->window() : nullptr;
}

void LumekOverlayWidget::showEvent(QShowEvent *event)
{
    if (m_host) {
        m_host->installEventFilter(this);
        // Remembered so that hideEvent removes the filter from this same window. When the host is
        // itself the window, the one filter on it serves both resize and close.
        m_filteredWindow = m_host->window();
        if (m_filteredWindow && m_filteredWindow != m_host)
            m_filteredWindow->installEventFilter(this);
        // The host's menus and popovers close under the overlay.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowType() != Qt::Popup)
                continue;
            // A popup is a window of its own, so its parent chain tells whether it was opened from
            // inside the host.
            for (QWidget *up = top->parentWidget(); up; up = up->parentWidget()) {
                if (up == m_host) {
                    top->hide();
                    break;
                }
            }
        }
        move(0, 0);
        resize(m_host->size());
    }
    raise();
    setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

void LumekOverlayWidget::hideEvent(QHideEvent *event)
{
    // The keys go on to the overlay still up, not to what it covers.
    if (QWidget *focus = QApplication::focusWidget(); focus && (focus == this || isAncestorOf(focus)))
        if (QWidget *beneath = overlayBeneath())
            beneath->setFocus(Qt::OtherFocusReason);
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_filteredWindow)
        m_filteredWindow->removeEventFilter(this);
    // Forgotten with its filter; the next show looks the window up again.
    m_filteredWindow = nullptr;
    QWidget::hideEvent(event);
}

QWidget *LumekOverlayWidget::overlayBeneath() const
{
    if (!m_host)
        return nullptr;
    const QObjectList &siblings = m_host->children();
    // Qt keeps child widgets in stacking order with the topmost last, so the backward walk meets
    // the upper overlay first.
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        auto *overlay = qobject_cast<LumekOverlayWidget *>(*it);
        if (overlay && overlay != this && overlay->isVisible())
            return overlay;
    }
    auto *covered = qobject_cast<LumekOverlayWidget *>(m_host);
    return covered && covered->isVisible() ? covered : nullptr;
}

bool LumekOverlayWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        resize(static_cast<QResizeEvent *>(event)->size());
    // Returning true keeps the close event from the window, and ignoring it tells Qt that the
    // close was refused.
    if (watched == hostWindow() && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LumekOverlayWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 64 out of 255 darkens by about a quarter: white 255 becomes about 191.
    painter.fillRect(rect(), QColor(0, 0, 0, 64));
}

QWidget *overlayHostWindow(QWidget *widget)
{
    QWidget *current = widget;
    // SubWindow shares bits with other window types, so the whole mask is compared. Overlays are
    // created with this type, which stops the climb at an enclosing overlay; a null widget gives
    // null.
    while (current && !current->isWindow() &&
           (current->windowType() & Qt::SubWindow) != Qt::SubWindow && current->parentWidget())
        current = current->parentWidget();
    return current;
}
