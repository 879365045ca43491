#include "orbisk/helpers/schedule/duration_edit.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

DurationEdit::DurationEdit(QWidget *parent)
    : TranslatableWidget(parent), m_days(new QSpinBox(this)), m_time(new QTimeEdit(this))
{
    m_days->setRange(0, 366);
    static const int secondsType = qRegisterMetaType<std::chrono::seconds>("std::chrono::seconds");
    Q_UNUSED(secondsType);
    m_time->setTimeSpec(Qt::UTC);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_days);
    layout->addWidget(m_time);
    layout->addStretch();
    setFocusProxy(m_days);

    connect(m_days, &QSpinBox::editingFinished, this, [this] { emit editingFinished(value()); });
    connect(m_time, &QTimeEdit::editingFinished, this, [this] { emit editingFinished(value()); });
    connect(m_days, qOverload<int>(&QSpinBox::valueChanged), this, [this] { emit valueChanged(value()); });
    connect(m_time, &QTimeEdit::timeChanged, this, [this] { emit valueChanged(value()); });
    retranslateUi();
}

std::chrono::seconds DurationEdit::value() const
{
    const QTime time = m_time->time();
    return std::chrono::seconds(qint64(m_days->value()) * 86400 + (time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0));
}

void DurationEdit::setValue(std::chrono::seconds value)
{
    const QSignalBlocker daysBlock(m_days);
    const QSignalBlocker timeBlock(m_time);
    const qint64 secs = qMax<qint64>(0, value.count());
    m_days->setValue(int(secs / 86400));
    m_time->setTime(QTime(0, 0).addSecs(int(secs % 86400)));
}

void DurationEdit::setDaysHidden(bool hidden)
{
    m_days->setHidden(hidden);
}

void DurationEdit::retranslateUi()
{
    m_days->setSuffix(tr(" days"));
}
