/*
 * Declares a weekday list, a form that shows and edits one scheduled open period, and the wizard
 * page that hosts the form. The owner sets tagSetId and creating on the page before it is entered,
 * then selects an existing period or one made by createPeriod.
 */
#pragma once

// The tags wizard's page for one open period in detail: the weekday and
// time it opens and the weekday and time it closes.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QComboBox>

class LumekAppEngine;
class LumekTitleLabel;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QTimeEdit;

// The seven weekdays, Monday first, whatever the locale.
class DaySelect : public TranslatableWidget<QComboBox, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit DaySelect(QWidget *parent = nullptr);
    void retranslateUi() override;
    // Uses the numbering of day(): 1 for Monday up to 6 for Saturday, and 0 for Sunday.
    void selectDay(quint8 weekday);
    quint8 day() const;
};

class ConfigureOpenPeriodWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit ConfigureOpenPeriodWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void selectPeriod(Archive::ObjectId id);
    void refresh();
    void clear();
    void retranslateUi() override;
    bool showsPeriod() const;
    bool isSameDayMode() const;

    // Goes into the pushed commands; the page sets it in entered and clear resets it.
    Archive::ObjectId tagSetId = Archive::INVALID_OBJECT;
    // Can name an event the model does not hold, so showsPeriod is the test for a loaded period.
    Archive::ObjectId eventId = Archive::INVALID_OBJECT;
    DaySelect *openingDay;
    QTimeEdit *openingTime;
    QCheckBox *sameDayCheck;
    DaySelect *closingDay;
    QTimeEdit *closingTime;
    QStackedWidget *closingDayStack;
    QStackedWidget *closingLabelStack;
    QLabel *opensLabel;
    QLabel *openingTimeLabel;
    QLabel *closesLabel;
    QLabel *closingTimeLabel;
    QLabel *sameDayLabel;

signals:
    // Emitted after each successful refresh, even if the weekday stayed the same.
    void startDayChanged();

private:
    void setSameDayMode(bool sameDay);
    void pushStart(bool move);
    void pushEnd();

    LumekAppEngine *appEngine;
};

class ConfigureOpenPeriodPage : public HelperPage
{
    Q_OBJECT
public:
    ConfigureOpenPeriodPage(QWidget *wizard, LumekAppEngine *engine);

    void selectPeriod(Archive::ObjectId id);
    // The new period's scheduled event, or -1 with nothing kept.
    Archive::ObjectId createPeriod(const OpenPeriod &range);

    void retranslateUi() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    ConfigureOpenPeriodWidget *widget() const { return periodWidget; }
    LumekTitleLabel *title() const { return titleLabel; }

    Archive::ObjectId tagSetId = Archive::INVALID_OBJECT;
    // Selects the wording of title, undo text and finish button. Leaving the page does not reset
    // it.
    bool creating = false;

private:
    void updateTitle();

    LumekTitleLabel *titleLabel;
    ConfigureOpenPeriodWidget *periodWidget;
};
