/*
 * Edits a recurrence through a type combo box and a stack with one page per type. The combo's
 * index picks the page and also decides which inputs recurrence() reads, so items and pages must
 * stay in the same order. Each change by the user rebuilds the whole value from the widgets and
 * emits it, while setRecurrence() fills every picker with signals blocked. Texts are left empty at
 * construction and filled by retranslateUi().
 */
#include "orbisk/helpers/schedule/recurrence_edit.h"

#include "orbisk/helpers/schedule/flag_check_boxes.h"

#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes one flag per bit, lowest first: 7 bits give the flags 1, 2, 4 up to 64. The texts stay
// empty because retranslateUi() names the boxes later.
std::map<quint64, QString> emptyTexts(int bits)
{
    std::map<quint64, QString> flags;
    for (int i = 0; i < bits; ++i)
        flags[quint64(1) << i] = QString();
    return flags;
}

// Adding the widgets to the layout makes the page their parent, although the constructor first
// created them under the editor. The trailing stretch keeps them together at the left.
QWidget *rowPage(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *page = new QWidget(parent);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    layout->setAlignment(Qt::AlignTop);
    return page;
}

} // namespace

RecurrenceEdit::RecurrenceEdit(QWidget *parent)
    : TranslatableWidget(parent), m_type(new QComboBox(this)), m_pages(new Tarnix::ShrinkWrappedStackedWidget(this)),
      m_days(new QSpinBox(this)), m_monthlyDate(new QSpinBox(this)),
      m_weekly(new FlagCheckBoxes(emptyTexts(7), Qt::Vertical, this)),
      m_monthlyDays(new FlagCheckBoxes(emptyTexts(7), Qt::Vertical, this)),
      m_monthlyWeeks(new FlagCheckBoxes(emptyTexts(5), Qt::Vertical, this)), m_every(new QLabel(this)),
      m_daysLabel(new QLabel(this)), m_everyWeek(new QLabel(this)), m_weeks(new QLabel(this)),
      m_weekdays(new QLabel(this)), m_day(new QLabel(this)), m_ofEveryMonth(new QLabel(this))
{
    // The member is declared as a plain QStackedWidget, so this call needs the cast. It holds
    // because the initialiser list creates exactly this type.
    static_cast<Tarnix::ShrinkWrappedStackedWidget *>(m_pages)->setFullSizeDirections(1);
    // The static makes the registration run once, when the first editor is built. Qt needs the
    // type's name to carry it in a queued signal.
    static const int recurrenceType = qRegisterMetaType<Scheduling::Recurrence>("Scheduling::Recurrence");
    Q_UNUSED(recurrenceType);
    m_type->setObjectName(QStringLiteral("typeEdit"));
    m_days->setObjectName(QStringLiteral("daysEdit"));
    m_monthlyDate->setObjectName(QStringLiteral("monthlyDateEdit"));
    m_weekly->setObjectName(QStringLiteral("weeklyPicker"));
    m_monthlyDays->setObjectName(QStringLiteral("monthlyDayPicker"));
    m_monthlyWeeks->setObjectName(QStringLiteral("monthlyWeekPicker"));
    // Each item stores its type number as data. setRecurrence() finds the item by that number, and
    // retranslateUi() reads it back to name the item.
    for (int type = 0; type <= 5; ++type)
        m_type->addItem(QString(), type);
    m_days->setRange(1, 366);
    m_monthlyDate->setRange(1, 31);

    m_pages->addWidget(new QWidget(m_pages));
    m_pages->addWidget(rowPage(m_pages, {m_every, m_days, m_daysLabel}));
    auto *weekly = new QWidget(m_pages);
    auto *weeklyLayout = new QVBoxLayout(weekly);
    weeklyLayout->setContentsMargins(0, 0, 0, 0);
    weeklyLayout->addWidget(m_everyWeek);
    weeklyLayout->addWidget(m_weekly);
    weeklyLayout->addStretch();
    m_pages->addWidget(weekly);
    auto *monthlyByDay = new QWidget(m_pages);
    auto *grid = new QGridLayout(monthlyByDay);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_weeks, 0, 0);
    grid->addWidget(m_monthlyWeeks, 1, 0);
    grid->addWidget(m_weekdays, 0, 1);
    grid->addWidget(m_monthlyDays, 1, 1);
    m_pages->addWidget(monthlyByDay);
    m_pages->addWidget(rowPage(m_pages, {m_day, m_monthlyDate, m_ofEveryMonth}));
    // Index 5 has nothing to set, so like index 0 it gets an empty page. Without it the stack
    // would have no page for that index.
    m_pages->addWidget(new QWidget(m_pages));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_type, 0, Qt::AlignLeft);
    layout->addWidget(m_pages);
    setFocusProxy(m_type);

    // An index outside 1 to 5, such as -1 for no selection, shows the empty first page.
    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_pages->setCurrentIndex(index >= 1 && index <= 5 ? index : 0); });
    connect(m_days, qOverload<int>(&QSpinBox::valueChanged), this, &RecurrenceEdit::emitRecurrence);
    connect(m_monthlyDate, qOverload<int>(&QSpinBox::valueChanged), this, &RecurrenceEdit::emitRecurrence);
    connect(m_type, &QComboBox::currentTextChanged, this, &RecurrenceEdit::emitRecurrence);
    for (FlagCheckBoxes *picker : {m_weekly, m_monthlyDays, m_monthlyWeeks})
        connect(picker, &FlagCheckBoxes::flagsChanged, this, &RecurrenceEdit::emitRecurrence);
    retranslateUi();
}

quint8 RecurrenceEdit::weekOfMonthBit(const QDate &date)
{
    // Day 15 gives 14 / 7 = 2 and so bit 4; day 31 gives 30 / 7 = 4 and so bit 16. An invalid date
    // has day 0, and -1 / 7 truncates to 0, which yields the first week.
    return quint8(1u << std::min((date.day() - 1) / 7, 4));
}

Scheduling::Recurrence RecurrenceEdit::recurrence() const
{
    // Stays as constructed when the first item or none is selected. The other pickers keep their
    // values but do not enter the result.
    Scheduling::Recurrence recurrence;
    switch (m_type->currentIndex()) {
    case 1:
        // The interval reaches 366, too large for 8 bits. The masks below do fit: seven boxes
        // reach bit 64 and five reach 16.
        recurrence.setDaily(quint16(m_days->value()));
        break;
    case 2:
        recurrence.setWeekly(quint8(m_weekly->flags()));
        break;
    case 3:
        recurrence.setMonthlyByDay(quint8(m_monthlyDays->flags()), quint8(m_monthlyWeeks->flags()));
        break;
    case 4:
        recurrence.setMonthlyByDate(quint8(m_monthlyDate->value()));
        break;
    case 5:
        recurrence.setTypeByIndex(4);
        break;
    default:
        break;
    }
    return recurrence;
}

void RecurrenceEdit::emitRecurrence()
{
    emit editingFinished(recurrence());
}

void RecurrenceEdit::setRecurrence(const Scheduling::Recurrence &recurrence, const QDate &startDate)
{
    using Scheduling::RecurrenceType;
    // Wednesday the 17th proposes day 17, weekday bit 1 << 2 = 4 and week bit 1 << (16 / 7) = 4.
    // Without a valid date the defaults are day 1, Monday and the first week.
    const int dayOfMonth = startDate.isValid() ? startDate.day() : 1;
    const quint8 weekdayBit = startDate.isValid() ? quint8(1u << (startDate.dayOfWeek() - 1)) : 1;
    const quint8 weekBit = startDate.isValid() ? weekOfMonthBit(startDate) : 1;

    const QSignalBlocker typeBlock(m_type);
    const QSignalBlocker daysBlock(m_days);
    const QSignalBlocker weeklyBlock(m_weekly);
    const QSignalBlocker monthlyDaysBlock(m_monthlyDays);
    const QSignalBlocker monthlyWeeksBlock(m_monthlyWeeks);
    const QSignalBlocker dateBlock(m_monthlyDate);

    // findData() returns -1 for a type that has no item, and the first item is then selected.
    const int index = std::max(0, m_type->findData(int(recurrence.type)));
    m_type->setCurrentIndex(index);
    // The blocker on m_type also silences the connection that turns the pages, so the page has to
    // be set by hand.
    m_pages->setCurrentIndex(index);
    // The spin box clamps to its range: an interval of 0 would show, and be read back, as 1.
    m_days->setValue(recurrence.type == RecurrenceType::Daily ? recurrence.getDayInterval() : 1);
    const bool byWeekday = recurrence.type == RecurrenceType::Weekly || recurrence.type == RecurrenceType::MonthlyByDay;
    const quint8 weekdays = byWeekday ? recurrence.getWeekdayMask() : weekdayBit;
    // Both weekday pickers get the same mask, so switching between the weekly type and the monthly
    // one by weekday starts from the same days. After that each picker keeps its own clicks.
    m_weekly->setFlags(weekdays);
    m_monthlyDays->setFlags(weekdays);
    m_monthlyWeeks->setFlags(recurrence.type == RecurrenceType::MonthlyByDay ? recurrence.getWeekOfMonthMask()
                                                                             : weekBit);
    m_monthlyDate->setValue(recurrence.type == RecurrenceType::MonthlyByDate ? recurrence.getDayOfMonth()
                                                                             : dayOfMonth);
}

void RecurrenceEdit::renameWeekdays(FlagCheckBoxes *picker)
{
    for (const auto &[flag, box] : picker->checkBoxes())
        box->setText(Scheduling::weekdayName(quint8(flag)));
}

void RecurrenceEdit::retranslateUi()
{
    renameWeekdays(m_weekly);
    renameWeekdays(m_monthlyDays);
    for (const auto &[flag, box] : m_monthlyWeeks->checkBoxes())
        box->setText(Scheduling::weekOrdinalName(quint8(flag)));
    for (int i = 0; i < m_type->count(); ++i)
        m_type->setItemText(i, Scheduling::recurrenceTypeName(Scheduling::RecurrenceType(m_type->itemData(i).toInt())));
    // The second argument never appears on screen. It tells translators which sentence the
    // fragment belongs to and is part of the lookup key, so changing it loses existing
    // translations.
    m_every->setText(tr("Every", "Every %1 days"));
    m_daysLabel->setText(tr("days", "Every %1 days"));
    m_everyWeek->setText(tr("Every week on:"));
    m_weeks->setText(tr("Weeks"));
    m_weekdays->setText(tr("Days"));
    m_day->setText(tr("Day", "Day %1 of every month"));
    m_ofEveryMonth->setText(tr("of every month", "Day %1 of every month"));
}
