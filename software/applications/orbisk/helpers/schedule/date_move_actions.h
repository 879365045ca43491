#pragma once

// Previous, Today and Next of a calendar: moves a date by one day, week or
// month, as the calendar's view mode says.

#include <QDate>
#include <QObject>

#include <memory>

class QAction;
class QStyle;

enum class CalendarViewMode : quint8
{
    Day = 0,
    Week = 1,
    Month = 2
};

class DateMoveActions : public QObject
{
    Q_OBJECT
public:
    explicit DateMoveActions(QObject *parent = nullptr);
    ~DateMoveActions() override;

    QDate date() const { return m_date; }
    void setDate(const QDate &date);
    CalendarViewMode mode() const { return m_mode; }
    void setMode(CalendarViewMode mode);
    void retranslate();
    void updateIcons(double devicePixelRatio, const QStyle *style);
    // 0 today, 1 next, 2 previous.
    void addActionTo(int kind, QWidget *widget);
    void move(int steps);

    QAction *todayAction() const { return m_today.get(); }
    QAction *nextAction() const { return m_next.get(); }
    QAction *previousAction() const { return m_previous.get(); }

signals:
    void dateSelected(const QDate &date);

private:
    void applyModeTexts();

    std::unique_ptr<QAction> m_today;
    std::unique_ptr<QAction> m_next;
    std::unique_ptr<QAction> m_previous;
    QDate m_date;
    CalendarViewMode m_mode = CalendarViewMode::Day;
};
