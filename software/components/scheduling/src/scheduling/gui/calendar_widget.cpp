/*
 * Puts a navigation bar above a month page and connects them. Mouse, size and paint events go from
 * the view into the page, whose signals come back as repaints and a new minimum size. The bar's
 * buttons step the layout's month; the page then reports the new month, which updates the bar's
 * label and is passed on as the widget's own signal. So the label follows the layout and not the
 * buttons.
 */
#include "scheduling/gui/calendar_widget.h"

#include "tarnix_core/util/date_time.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace Scheduling {

CalendarPageView::CalendarPageView(CalendarPage *page, QWidget *parent) : QWidget(parent), m_page(page)
{
    connect(m_page, &CalendarPage::update, this, [this](const QRect &region) {
        if (region.isNull())
            QWidget::update();
        else
            QWidget::update(region);
    });
    connect(m_page, &CalendarPage::minimumSizeChanged, this, [this](const QSize &size) { setMinimumSize(size); });
    const QFontMetrics metrics(font());
    // Set after the connections above, because the new size is announced by a signal that sets
    // this widget's minimum size. Two digits are measured, the most a day number has.
    m_page->setCellSize(QSize(metrics.horizontalAdvance(QStringLiteral("25")), metrics.height()));
}

void CalendarPageView::leaveEvent(QEvent *)
{
    m_page->leave();
}

void CalendarPageView::mouseMoveEvent(QMouseEvent *event)
{
    m_page->mouseMove(event->localPos());
}

void CalendarPageView::mousePressEvent(QMouseEvent *event)
{
    m_page->mousePress(event->localPos());
}

void CalendarPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_page->paint(painter);
}

void CalendarPageView::resizeEvent(QResizeEvent *)
{
    m_page->setViewSize(size());
}

void CalendarPageView::showEvent(QShowEvent *)
{
    m_page->setViewSize(size());
}

CalendarNavigationBar::CalendarNavigationBar(QWidget *parent)
    : TranslatableWidget(parent), m_label(new QLabel(this)), m_next(std::make_unique<QAction>()),
      m_previous(std::make_unique<QAction>())
{
    auto spacer = [this] {
        auto *w = new QWidget(this);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return w;
    };
    m_previous->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    addAction(m_previous.get());
    // The two expanding spacers share the free room, which keeps the label midway between the
    // buttons.
    addWidget(spacer());
    addWidget(m_label);
    addWidget(spacer());
    addAction(m_next.get());
    connect(m_next.get(), &QAction::triggered, this, &CalendarNavigationBar::showNext);
    connect(m_previous.get(), &QAction::triggered, this, &CalendarNavigationBar::showPrevious);
    retranslateUi();
}

CalendarNavigationBar::~CalendarNavigationBar()
{
    // The actions go before the bar that shows them.
    removeAction(m_next.get());
    removeAction(m_previous.get());
}

void CalendarNavigationBar::retranslateUi()
{
    m_next->setToolTip(tr("Next month"));
    m_previous->setToolTip(tr("Previous month"));
    updateLabel();
}

void CalendarNavigationBar::setMonth(Tarnix::Month month)
{
    if (month == m_month)
        return;
    m_month = month;
    updateLabel();
}

void CalendarNavigationBar::setYear(int year)
{
    if (year == m_year)
        return;
    m_year = year;
    updateLabel();
}

QString CalendarNavigationBar::labelText() const
{
    // Until a month is set the name stays empty, and the text is a blank followed by the year.
    const QString name = m_month < Tarnix::NoMonth ? Tarnix::monthName(uint8_t(m_month)) : QString();
    return name + QLatin1Char(' ') + QString::number(m_year);
}

void CalendarNavigationBar::updateLabel()
{
    m_label->setText(labelText());
}

CalendarWidget::CalendarWidget(QWidget *parent) : QFrame(parent)
{
    connect(&m_selection, &CalendarSelection::selectedDateChanged, this, &CalendarWidget::selectionChanged);
    m_page = std::make_unique<CalendarPage>(&m_selection);
    m_bar = new CalendarNavigationBar(this);
    m_view = new CalendarPageView(m_page.get(), this);
    connect(m_page.get(), &CalendarPage::visibleMonthChanged, this, [this](Tarnix::Month month, int year) {
        m_bar->setMonth(month);
        m_bar->setYear(year);
        emit currentPageChanged(year, month);
    });
    CalendarLayout *layout = &m_page->layout();
    connect(m_bar, &CalendarNavigationBar::showNext, layout, &CalendarLayout::showNextMonth);
    connect(m_bar, &CalendarNavigationBar::showPrevious, layout, &CalendarLayout::showPreviousMonth);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_bar);
    box->addWidget(m_view);
    // The page picked its first month in its own constructor, before the connection above existed,
    // so the bar has to be set by hand once.
    m_bar->setMonth(layout->month());
    m_bar->setYear(layout->year());
}

CalendarWidget::~CalendarWidget()
{
    // The view holds a pointer to the page; it goes first.
    delete m_view;
}

void CalendarWidget::setRenderer(std::unique_ptr<AbstractRenderer> renderer)
{
    if (!renderer)
        return;
    // Straight into the renderer: the page repaints anyway.
    renderer->setPaletteQuietly(palette());
    m_page->setRenderer(std::move(renderer));
}

void CalendarWidget::setHoverEnabled(bool enabled)
{
    // Without mouse tracking Qt reports moves just while a button is held, and plain hovering
    // would go unseen.
    m_view->setMouseTracking(enabled);
    m_page->setHoverEnabled(enabled);
}

void CalendarWidget::changeEvent(QEvent *event)
{
    // The page is no widget and gets no change events, so the new palette has to be handed on from
    // here.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        m_page->setPalette(palette());
    QFrame::changeEvent(event);
}

} // namespace Scheduling
