/*
 * Shows a turning arc while a build runs, with the action's visibility as the only switch.
 * setBuilding() starts or cancels a delay timer, whose timeout makes the action visible; the
 * resulting changed signal starts the time line, and its frames repaint the widgets made by
 * createWidget(). Hiding the action stops the time line the same way.
 */
#include "lx_gui/widgets/rebuild_progress_action.h"

#include "lx_engine/programming/build_queue.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTimeLine>
#include <QTimer>
#include <QToolTip>

RebuildProgressAction::RebuildProgressAction(QObject *parent)
    : QWidgetAction(parent), m_showDelay(new QTimer(this)), m_spinner(new QTimeLine(TurnMs, this))
{
    setVisible(false);
    connect(this, &QAction::changed, this, &RebuildProgressAction::onChanged);
    m_showDelay->setSingleShot(true);
    m_showDelay->setInterval(ShowDelayMs);
    connect(m_showDelay, &QTimer::timeout, this, [this] { setVisible(true); });
    // Linear easing gives an even speed in place of the default slow start and end, and a loop
    // count of 0 repeats without end.
    m_spinner->setEasingCurve(QEasingCurve::Linear);
    m_spinner->setLoopCount(0);
    m_spinner->setFrameRange(0, FrameCount);
}

void RebuildProgressAction::setBuilding(bool building)
{
    if (!building) {
        // Stopped before hiding, or a pending timeout would show the action after the build has
        // ended.
        m_showDelay->stop();
        setVisible(false);
        return;
    }
    // Repeated calls during the delay do not restart it, so they cannot put off the moment it
    // shows.
    if (!m_showDelay->isActive())
        m_showDelay->start();
}

// The changed signal also comes for other properties, such as the text; comparing with the running
// state keeps those from restarting the turn.
void RebuildProgressAction::onChanged()
{
    const bool running = m_spinner->state() == QTimeLine::Running;
    if (isVisible() && !running)
        m_spinner->start();
    else if (!isVisible() && running)
        m_spinner->stop();
}

QWidget *RebuildProgressAction::createWidget(QWidget *parent)
{
    auto *widget = new RebuildProgressWidget(parent);
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    widget->setToolTip(RebuildProgressWidget::tr("Rebuilding programming..."));
    // One time line drives the widgets of this action, so they turn in step.
    connect(m_spinner, &QTimeLine::frameChanged, widget, &RebuildProgressWidget::setFrame);
    return widget;
}

namespace {

// Shared by all progress widgets; while it is empty, the tooltip asks the build queue.
RebuildProgressWidget::PendingCount &rebuildPendingCountSource()
{
    static RebuildProgressWidget::PendingCount source;
    return source;
}

} // namespace

RebuildProgressWidget::RebuildProgressWidget(QWidget *parent) : QWidget(parent) {}

void RebuildProgressWidget::setPendingCountSource(PendingCount source)
{
    rebuildPendingCountSource() = std::move(source);
}

void RebuildProgressWidget::setFrame(int frame)
{
    m_frame = frame;
    update();
}

QString RebuildProgressWidget::remainingText(int count)
{
    return count == 1 ? tr("1 task remaining") : tr("%1 tasks remaining").arg(count);
}

QSize RebuildProgressWidget::sizeHint() const
{
    if (!m_sizeHint.isValid()) {
        QStyleOptionToolButton option;
        m_sizeHint = style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(24, 24), this);
    }
    return m_sizeHint;
}

bool RebuildProgressWidget::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto &source = rebuildPendingCountSource();
    const int count = source ? source() : TimelineBuilder::pendingCount();
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), remainingText(count), this, rect());
    return true;
}

void RebuildProgressWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(palette().color(QPalette::Link)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Angles count counterclockwise from three o'clock in sixteenths of a degree. Frame 0 starts
    // at 7200 % 5760 = 1440, the top, and frame 1440 at 0, so the quarter arc turns clockwise.
    // Frame 5760 gives 1440 again, which makes the loop seamless.
    painter.drawArc(QRect(4, 4, 24, 24), arcStart(m_frame), ArcSpan);
}
