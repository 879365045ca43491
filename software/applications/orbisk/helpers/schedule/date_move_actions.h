#pragma once

// The calendar's Previous, Today and Next: the current date moved by a day,
// a week or a month as the view mode says.

#include "orbisk/helpers/schedule/calendar_view_mode.h"

#include <QDate>
#include <QObject>

#include <memory>

class QAction;
class QStyle;
class QWidget;

class DateMoveActions : public QObject
{
    Q_OBJECT
public:
    enum ActionKind : int { Today = 0, Next = 1, Previous = 2 };

    explicit DateMoveActions(QObject *parent = nullptr);
    ~DateMoveActions() override;

    void setDate(const QDate &date);
    QDate date() const { return m_date; }
    void setMode(CalendarViewMode mode);
    CalendarViewMode mode() const { return m_mode; }
    void retranslate();
    void updateIcons(double devicePixelRatio, const QStyle *style);
    void addActionTo(int kind, QWidget *widget);

    QAction *todayAction() const { return m_today.get(); }
    QAction *nextAction() const { return m_next.get(); }
    QAction *previousAction() const { return m_previous.get(); }

signals:
    void dateSelected(const QDate &date);

private:
    void move(int steps);
    void applyModeTexts();

    std::unique_ptr<QAction> m_today;
    std::unique_ptr<QAction> m_next;
    std::unique_ptr<QAction> m_previous;
    QDate m_date;
    CalendarViewMode m_mode = CalendarViewMode::Day;
};
