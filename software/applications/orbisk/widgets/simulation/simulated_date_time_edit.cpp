#include "orbisk/widgets/simulation/simulated_date_time_edit.h"

#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/schedule/lumek_calendar_widget_renderer.h"

#include "lumek_style/lumek_style.h"
#include "scheduling/gui/calendar_widget.h"
#include "tarnix_widgets/popover_widget.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>

SimulatedDateTimeEdit::SimulatedDateTimeEdit(SimulatedAbsoluteTime *clock, QWidget *parent)
    : TranslatableWidget(parent), m_clock(clock), m_commit(std::make_unique<QAction>()), m_title(new QLabel(this)),
      m_time(new QTimeEdit(this)), m_calendar(new Scheduling::CalendarWidget(this)),
      m_resetButton(new QToolButton(this)), m_commitButton(new QToolButton(this))
{
    connect(m_commit.get(), &QAction::triggered, this, &SimulatedDateTimeEdit::commit);
    m_title->setFont(LumekStyle::bodyFont());

    m_calendar->setContentsMargins(0, 0, 0, 0);
    m_calendar->setMargins(QMargins(10, 10, 10, 10));
    m_calendar->setHoverEnabled(true);
    m_calendar->page().header(Qt::Horizontal)->setVisible(true);
    m_calendar->setCellSize(calendarCellSize());
    m_calendar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_calendar->setRenderer(std::make_unique<LumekCalendarWidgetRenderer>());

    m_time->setFont(LumekStyle::titleFont());
    m_time->setDisplayFormat(wallClockTimeFormat());

    const int icon = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    if (m_clock) {
        m_resetButton->setDefaultAction(m_clock->resetAction());
        // Returning to the present ends the edit.
        connect(m_resetButton, &QToolButton::clicked, this, [this] { PopoverWidget::closePopovers(this); });
    }
    m_commitButton->setDefaultAction(m_commit.get());
    m_resetButton->setIconSize(QSize(icon, icon));
    m_commitButton->setIconSize(QSize(icon, icon));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_title, 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(m_calendar, 1, 0, 1, 2);
    grid->addWidget(m_time, 2, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(m_resetButton, 3, 0, Qt::AlignLeft);
    grid->addWidget(m_commitButton, 3, 1, Qt::AlignRight);
    updateIcons();
}

SimulatedDateTimeEdit::~SimulatedDateTimeEdit()
{
    // The button that shows the action goes before it.
    delete m_commitButton;
}

QString SimulatedDateTimeEdit::wallClockTimeFormat()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            kept += c;
    }
    return kept.trimmed();
}

void SimulatedDateTimeEdit::retranslateUi()
{
    m_title->setText(tr("Set the date and time to simulate"));
    setActionTexts(m_commit.get(), tr("Commit"), tr("Set the simulated date and time"));
}

void SimulatedDateTimeEdit::commit()
{
    const QDateTime chosen(m_calendar->selection().selectedDate(), m_time->time(), Qt::UTC);
    if (m_clock)
        m_clock->setDateTime(chosen.date(), chosen.time());
    PopoverWidget::closePopovers(this);
}

void SimulatedDateTimeEdit::showEvent(QShowEvent *event)
{
    if (m_clock) {
        const QDateTime now = m_clock->dateTime();
        m_calendar->selection().setSelectedDate(now.date());
        m_calendar->page().layout().showMonthOf(now.date());
        m_time->setTime(now.time());
    }
    m_time->setFocus(Qt::OtherFocusReason);
    TranslatableWidget::showEvent(event);
}

void SimulatedDateTimeEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    else if (event->type() == QEvent::LocaleChange)
        m_time->setDisplayFormat(wallClockTimeFormat());
    TranslatableWidget::changeEvent(event);
}

void SimulatedDateTimeEdit::updateIcons()
{
    const auto [previous, next] = makeArrowIconPair(QStyle::PM_ToolBarIconSize, devicePixelRatioF(), style());
    Scheduling::CalendarNavigationBar *bar = m_calendar->navigationBar();
    bar->previousAction()->setIcon(previous);
    bar->nextAction()->setIcon(next);
    m_commit->setIcon(themeIcon(QStringLiteral("commit")));
}
