#include "orbisk/helpers/schedule/date_move_actions.h"

#include "orbisk/models/action_helpers.h"

#include <QAction>
#include <QStyle>
#include <QWidget>

DateMoveActions::DateMoveActions(QObject *parent)
    : QObject(parent), m_today(std::make_unique<QAction>()), m_next(std::make_unique<QAction>()),
      m_previous(std::make_unique<QAction>()), m_date(QDate::currentDate())
{
    connect(m_today.get(), &QAction::triggered, this, [this] { setDate(QDate::currentDate()); });
    connect(m_next.get(), &QAction::triggered, this, [this] { move(1); });
    connect(m_previous.get(), &QAction::triggered, this, [this] { move(-1); });
    retranslate();
}

DateMoveActions::~DateMoveActions() = default;

void DateMoveActions::setDate(const QDate &date)
{
    if (date == m_date)
        return;
    m_date = date;
    emit dateSelected(date);
}

void DateMoveActions::setMode(CalendarViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    applyModeTexts();
}

void DateMoveActions::move(int steps)
{
    QDate next = m_date;
    switch (m_mode) {
    case CalendarViewMode::Day:
        next = m_date.addDays(steps);
        break;
    case CalendarViewMode::Week:
        next = m_date.addDays(7 * qint64(steps));
        break;
    case CalendarViewMode::Month:
        next = m_date.addMonths(steps);
        break;
    }
    setDate(next);
}

void DateMoveActions::retranslate()
{
    setActionTexts(m_today.get(), tr("Today"), tr("Go to today"));
    applyModeTexts();
}

void DateMoveActions::applyModeTexts()
{
    switch (m_mode) {
    case CalendarViewMode::Day:
        setActionTexts(m_next.get(), tr("Next"), tr("Go to next day"));
        setActionTexts(m_previous.get(), tr("Previous"), tr("Go to previous day"));
        break;
    case CalendarViewMode::Week:
        setActionTexts(m_next.get(), tr("Next"), tr("Go to next week"));
        setActionTexts(m_previous.get(), tr("Previous"), tr("Go to previous week"));
        break;
    case CalendarViewMode::Month:
        setActionTexts(m_next.get(), tr("Next"), tr("Go to next month"));
        setActionTexts(m_previous.get(), tr("Previous"), tr("Go to previous month"));
        break;
    }
}

void DateMoveActions::updateIcons(double devicePixelRatio, const QStyle *style)
{
    const auto [left, right] = makeArrowIconPair(QStyle::PM_SmallIconSize, devicePixelRatio, style);
    m_previous->setIcon(left);
    m_next->setIcon(right);
}

void DateMoveActions::addActionTo(int kind, QWidget *widget)
{
    QAction *actions[] = {m_today.get(), m_next.get(), m_previous.get()};
    if (widget && kind >= 0 && kind < 3)
        widget->addAction(actions[kind]);
}
