/*
 * Dims the parent widget except for a hole over the current step's target and places the tip
 * bubble beside that hole. Each step change from the executor runs refresh, which fills the bubble
 * and calls layOut; layOut stores the highlight and bubble rectangles that paintEvent and
 * filterEvent then read. The bubble's requests go back to the executor or its sequence. Because
 * the overlay lets the mouse through, filterEvent has to be handed the application's events for
 * the bubble to get its presses.
 */
#include "orbisk/shell/widgets/walkthrough_overlay.h"

#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"

#include "tarnix_widgets/screen_utilities.h"


#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

WalkthroughOverlay::WalkthroughOverlay(WalkthroughExecutor *executor, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_executor(executor), m_toolTip(new WalkthroughToolTip(this))
{
    setObjectName(QStringLiteral("pWalkthroughOverlay"));
    connect(m_toolTip, &WalkthroughToolTip::closeRequested, m_executor, &WalkthroughExecutor::finish);
    // The sequence is fetched at each request, as there may be none by then.
    connect(m_toolTip, &WalkthroughToolTip::backRequested, this, [this] {
        if (WalkthroughSequence *sequence = m_executor->sequence())
            sequence->stepBack();
    });
    connect(m_toolTip, &WalkthroughToolTip::nextRequested, this, [this] {
        if (WalkthroughSequence *sequence = m_executor->sequence())
            sequence->stepForward();
    });
    connect(m_executor, &WalkthroughExecutor::stepChanged, this, &WalkthroughOverlay::refresh);
    connect(m_executor, &WalkthroughExecutor::finished, this, &QWidget::hide);
    if (parent) {
        parent->installEventFilter(this);
        resize(parent->size());
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

bool WalkthroughOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        resize(parentWidget()->size());
        layOut();
    }
    return false;
}

void WalkthroughOverlay::refresh()
{
    const WalkthroughSequence *sequence = m_executor->sequence();
    // The texts go in before layOut, which sizes the bubble from its minimum size hint.
    m_toolTip->setTitle(sequence ? sequence->title() : QString());
    m_toolTip->setPrompt(m_executor->prompt());
    m_toolTip->setDescription(m_executor->detail());
    m_toolTip->setStep(sequence ? quint64(sequence->stepIndex()) : 0, sequence ? quint64(sequence->stepCount()) : 0);
    m_toolTip->setNavigable(sequence && sequence->navigationMode() == 1);
    layOut();
    setVisible(sequence != nullptr);
    raise();
    update();
}

void WalkthroughOverlay::retranslateUi()
{
    // Without a sequence there is no step on show, and the next refresh sets the texts anyway.
    if (m_executor && m_executor->sequence())
        refresh();
}

void WalkthroughOverlay::layOut(const QObject *gone)
{
    // A widget still answers its guarded pointers while it sends destroyed.
    QWidget *target = m_executor->target();
    // The dying target counts as none, so the highlight goes and the bubble moves to the middle.
    if (gone && target == gone)
        target = nullptr;
    // A target that goes mid-step takes its hole in the shade with it.
    if (target != m_watchedTarget) {
        // The old target's connection must go first, or its end would still trigger a layout for a
        // step it no longer belongs to.
        disconnect(m_targetGone);
        m_watchedTarget = target;
        if (target)
            m_targetGone = connect(target, &QObject::destroyed, this, [this](QObject *object) {
                layOut(object);
                update();
            });
    }
    // A hidden target would put the hole over whatever now sits there.
    if (target && target->window() == window() && target->isVisibleTo(window())) {
        QRect rect = m_executor->highlightRect();
        if (rect.isNull())
            rect = target->rect();
        // The target need not be a child of the overlay, so the position goes through their shared
        // window and then into the overlay's coordinates.
        const QPoint inWindow = target->mapTo(target->window(), rect.topLeft());
        m_highlight = QRect(mapFrom(window(), inWindow), rect.size());
    } else {
        m_highlight = QRect();
    }
    // In an overlay of 1000 by 700 a centred bubble of 300 by 120 starts at 350, 290.
    const QSize size = m_toolTip->minimumSizeHint();
    // A step without a target shows its tip in the middle of the window.
    const QPoint topLeft =
        m_highlight.isNull()
            ? QPoint((width() - size.width()) / 2, (height() - size.height()) / 2)
            : popupPosition(QSizeF(size), Tarnix::AnchorPoint(quint16(m_executor->tipAnchor())), QRectF(m_highlight),
                            Tarnix::AnchorPoint(quint16(m_executor->targetAnchor())), QSizeF(this->size()))
                  .toPoint();
    m_toolTipRect = QRect(topLeft, size);
    m_toolTip->setGeometry(m_toolTipRect);
}

void WalkthroughOverlay::paintEvent(QPaintEvent *)
{
    if (m_highlight.isNull())
        return;
    QPainter painter(this);
    QPainterPath shade;
    shade.addRect(rect());
    QPainterPath hole;
    hole.addRect(m_highlight);
    painter.setOpacity(0.75);
    painter.fillPath(shade.subtracted(hole), palette().window());
}

bool WalkthroughOverlay::filterEvent(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The copy handed to the bubble below comes through here again.
        if (!isVisible() || m_highlight.isNull() || receiver == m_toolTip)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint windowPos = mouse->windowPos().toPoint();
        if (m_toolTipRect.contains(windowPos)) {
            // The overlay and its bubble let mouse events through; the
            // bubble gets its presses from here.
            QMouseEvent copy(mouse->type(), m_toolTip->mapFrom(this, mapFrom(window(), windowPos)), mouse->button(),
                             mouse->buttons(), mouse->modifiers());
            // sendEvent returns after delivery, so the local copy lives long enough; returning
            // true then keeps the press from the widget under the bubble.
            QApplication::sendEvent(m_toolTip, &copy);
            return true;
        }
        // A press outside the hole ends the walkthrough and still reaches its widget, as false is
        // returned; one inside just goes through.
        if (!m_highlight.contains(windowPos))
            m_executor->finish();
        return false;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The null test matters because a step without a target would otherwise match a null
        // receiver.
        if (receiver && receiver == m_executor->target()) {
            layOut();
            update();
        }
        return false;
    default:
        return false;
    }
}
