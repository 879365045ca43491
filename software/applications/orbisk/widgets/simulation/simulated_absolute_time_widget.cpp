/*
 * Shows the simulated clock's time and rate in a row, with buttons to change the rate and a
 * popover to edit the time. The buttons trigger actions that call setRate on the clock; the labels
 * follow the clock's timeChanged and rateChanged signals, so the display isn't updated by the
 * buttons themselves. Without a clock the row is still built, but the rate actions do nothing.
 */
#include "orbisk/widgets/simulation/simulated_absolute_time_widget.h"

#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/simulation/simulated_date_time_edit.h"

#include "tarnix_widgets/popover_widget_action.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

// The multiplication sign, given by code point so that the source file's encoding doesn't matter.
const QChar TIMES(0x00D7);

} // namespace

SimulatedAbsoluteTimeWidget::SimulatedAbsoluteTimeWidget(SimulatedAbsoluteTime *clock, QWidget *parent)
    : TranslatableWidget(parent), m_clock(clock), m_popover(new PopoverWidgetAction(this)),
      m_increase(new QAction(this)), m_decrease(new QAction(this)), m_reset(new QAction(this))
{
    m_popover->setPopoverEdge(Qt::TopEdge);
    // Has no parent and belongs to the unique_ptr, while the popover shows it; the destructor's
    // order depends on this.
    m_editor = std::make_unique<SimulatedDateTimeEdit>(clock);
    m_popover->setWidget(m_editor.get());

    m_rateLabel = new QLabel(this);
    m_rateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Room for four digits, so that the buttons beside the label don't shift as the rate grows
    // from 1 to 1000.
    m_rateLabel->setMinimumWidth(
        QFontMetrics(m_rateLabel->font()).horizontalAdvance(QStringLiteral("Rate: 0000") + TIMES));

    m_decreaseButton = new QToolButton(this);
    m_decreaseButton->setDefaultAction(m_decrease);
    m_increaseButton = new QToolButton(this);
    m_increaseButton->setDefaultAction(m_increase);
    m_resetButton = new QToolButton(this);
    m_resetButton->setDefaultAction(m_reset);
    m_decreaseButton->setIconSize(QSize(18, 18));
    m_increaseButton->setIconSize(QSize(18, 18));
    const int icon = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    m_resetButton->setIconSize(QSize(icon, icon));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget *button = m_popover->requestWidget(this);
    m_dateTimeButton = qobject_cast<QToolButton *>(button);
    // A style may return -1 for this metric, which would be no usable gap.
    const int gap = std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    if (button)
        row->addWidget(button);
    row->addSpacing(gap);
    row->addWidget(m_rateLabel);
    row->addWidget(m_decreaseButton);
    row->addWidget(m_increaseButton);
    row->addSpacing(gap);
    row->addWidget(m_resetButton);

    connect(m_increase, &QAction::triggered, this, &SimulatedAbsoluteTimeWidget::increaseRate);
    connect(m_decrease, &QAction::triggered, this, &SimulatedAbsoluteTimeWidget::decreaseRate);
    connect(m_reset, &QAction::triggered, this, &SimulatedAbsoluteTimeWidget::resetRate);

    // The format has to exist before showTime below uses it for the first text.
    updateIcons();
    updateFormat();
    if (m_clock) {
        // The signals report changes only, so the current state is fetched once by hand.
        showTime(m_clock->dateTime());
        showRate(m_clock->rate());
        connect(m_clock, &SimulatedAbsoluteTime::timeChanged, this, &SimulatedAbsoluteTimeWidget::showTime);
        connect(m_clock, &SimulatedAbsoluteTime::rateChanged, this, &SimulatedAbsoluteTimeWidget::showRate);
    }
    retranslateUi();
}

SimulatedAbsoluteTimeWidget::~SimulatedAbsoluteTimeWidget()
{
    // The popover's button and the popover itself go before their content.
    delete m_popover;
    m_editor.reset();
}

QString SimulatedAbsoluteTimeWidget::rateText(unsigned rate)
{
    return tr("Rate") + QStringLiteral(": ") + QString::number(rate) + TIMES;
}

// The rate label contains a translated word, so it is rebuilt along with the action texts.
void SimulatedAbsoluteTimeWidget::retranslateUi()
{
    setActionTexts(m_increase, tr("Increase rate"), tr("Increase the simulation rate"));
    setActionTexts(m_decrease, tr("Decrease rate"), tr("Decrease the simulation rate"));
    setActionTexts(m_reset, tr("Reset rate"), tr("Reset the simulation rate"));
    if (m_clock)
        showRate(m_clock->rate());
}

void SimulatedAbsoluteTimeWidget::increaseRate()
{
    if (!m_clock)
        return;
    // Finds the first step above the current rate, which needs m_rates in ascending order. The
    // rate itself need not be a step: with steps 1, 2 and 5, a rate of 3 goes to 5. At the highest
    // step nothing happens.
    const auto next = std::upper_bound(m_rates.begin(), m_rates.end(), m_clock->rate());
    if (next != m_rates.end())
        m_clock->setRate(*next);
}

void SimulatedAbsoluteTimeWidget::decreaseRate()
{
    if (!m_clock)
        return;
    // Finds the first step not below the rate and takes the one before it. With steps 1, 2 and 5,
    // a rate of 3 goes to 2 and a rate of 2 goes to 1; at the lowest step nothing happens.
    const auto at = std::lower_bound(m_rates.begin(), m_rates.end(), m_clock->rate());
    if (at != m_rates.begin())
        m_clock->setRate(*(at - 1));
}

void SimulatedAbsoluteTimeWidget::resetRate()
{
    if (m_clock)
        m_clock->setRate(1);
}

void SimulatedAbsoluteTimeWidget::showTime(const QDateTime &time) { m_popover->setText(time.toString(m_format)); }

void SimulatedAbsoluteTimeWidget::showRate(unsigned rate) { m_rateLabel->setText(rateText(rate)); }

// Joins the system locale's short date with the editor's time format, so that button and editor
// write the time alike. Only the format changes here; the text follows with the next showTime.
void SimulatedAbsoluteTimeWidget::updateFormat()
{
    const QLocale locale = QLocale::system();
    m_format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + SimulatedDateTimeEdit::wallClockTimeFormat();
}

void SimulatedAbsoluteTimeWidget::updateIcons()
{
    const double ratio = devicePixelRatioF();
    // The arrows are drawn for the palette and pixel ratio of this moment, so they have to be made
    // again when the style changes. The size 18 matches the icon size set in the constructor.
    m_decrease->setIcon(arrowIcon(Qt::LeftArrow, 18, ratio, palette()));
    m_increase->setIcon(arrowIcon(Qt::RightArrow, 18, ratio, palette()));
    m_reset->setIcon(themeIcon(QStringLiteral("reset")));
}

void SimulatedAbsoluteTimeWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    else if (event->type() == QEvent::LocaleChange)
        updateFormat();
    // The base class gets the event in each case, including the two handled above.
    TranslatableWidget::changeEvent(event);
}
