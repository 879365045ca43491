#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QString>

#include <array>
#include <memory>

class PopoverWidgetAction;
class QAction;
class QDateTime;
class QLabel;
class QToolButton;
class SimulatedAbsoluteTime;
class SimulatedDateTimeEdit;

// The simulation clock's strip: the simulated date-time (a button that
// opens its editor), the rate and the buttons that step and reset it.
class SimulatedAbsoluteTimeWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    static constexpr std::array<unsigned, 10> RATES{1, 10, 30, 60, 120, 240, 480, 900, 1800, 3600};

    SimulatedAbsoluteTimeWidget(SimulatedAbsoluteTime *clock, QWidget *parent = nullptr);
    ~SimulatedAbsoluteTimeWidget() override;

    void retranslateUi() override;
    void increaseRate();
    void decreaseRate();
    void resetRate();

    static QString rateText(unsigned rate);

    PopoverWidgetAction *popoverAction() const { return m_popover; }
    SimulatedDateTimeEdit *editor() const { return m_editor.get(); }
    QToolButton *dateTimeButton() const { return m_dateTimeButton; }
    QLabel *rateLabel() const { return m_rateLabel; }
    QAction *increaseAction() const { return m_increase; }
    QAction *decreaseAction() const { return m_decrease; }
    QAction *resetAction() const { return m_reset; }
    QToolButton *increaseButton() const { return m_increaseButton; }
    QToolButton *decreaseButton() const { return m_decreaseButton; }
    QToolButton *resetButton() const { return m_resetButton; }
    const QString &displayFormat() const { return m_format; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateIcons();
    void updateFormat();
    void showTime(const QDateTime &time);
    void showRate(unsigned rate);

    SimulatedAbsoluteTime *m_clock;
    std::unique_ptr<SimulatedDateTimeEdit> m_editor;
    QLabel *m_rateLabel = nullptr;
    PopoverWidgetAction *m_popover;
    QAction *m_increase;
    QAction *m_decrease;
    QAction *m_reset;
    QToolButton *m_dateTimeButton = nullptr;
    QToolButton *m_decreaseButton = nullptr;
    QToolButton *m_increaseButton = nullptr;
    QToolButton *m_resetButton = nullptr;
    QString m_format;
    std::array<unsigned, 10> m_rates = RATES;
};
