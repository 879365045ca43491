#include "orbisk/helpers/controller/set_node_clock_page.h"

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

SetNodeClockPage::SetNodeClockPage(HelperWidget *wizard, NodeWatcher *watcher)
    : HelperPage(wizard), m_watcher(watcher), m_title(new LumekTitleLabel(this)), m_system(new QRadioButton(this)),
      m_manual(new QRadioButton(this)), m_timeLabel(new QLabel(this)), m_time(new QTimeEdit(this)),
      m_dateLabel(new QLabel(this)), m_date(new QDateEdit(this)), m_timer(new QTimer(this))
{
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_system);
    group->addButton(m_manual);
    m_system->setChecked(true);

    const QLocale locale = QLocale::system();
    m_time->setDisplayFormat(locale.timeFormat(QLocale::LongFormat));
    m_date->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat));
    for (QWidget *w : {static_cast<QWidget *>(m_timeLabel), static_cast<QWidget *>(m_time),
                       static_cast<QWidget *>(m_dateLabel), static_cast<QWidget *>(m_date)})
        w->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_system);
    layout->addWidget(m_manual);
    layout->addWidget(m_timeLabel);
    layout->addWidget(m_time);
    layout->addWidget(m_dateLabel);
    layout->addWidget(m_date);
    layout->addStretch(1);
    setFocusProxy(m_system);
    setTabOrder(m_system, m_manual);
    setTabOrder(m_manual, m_time);
    setTabOrder(m_time, m_date);

    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &SetNodeClockPage::updateSystemTimeText);
    connect(m_manual, &QRadioButton::toggled, this, &SetNodeClockPage::onManualToggled);
}

void SetNodeClockPage::updateSystemTimeText()
{
    m_system->setText(tr("Set the time from the system clock: %1").arg(m_watcher->currentTimeTextAtNode()));
}

void SetNodeClockPage::onManualToggled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(m_timeLabel), static_cast<QWidget *>(m_time),
                       static_cast<QWidget *>(m_dateLabel), static_cast<QWidget *>(m_date)})
        w->setVisible(on);
    if (!on)
        return;
    const QDateTime now = m_watcher->nodeLocalTime();
    m_time->setTime(now.time());
    m_date->setDate(now.date());
    m_time->setFocus(Qt::OtherFocusReason);
}

void SetNodeClockPage::showEvent(QShowEvent *event)
{
    updateSystemTimeText();
    m_timer->start();
    HelperPage::showEvent(event);
}

void SetNodeClockPage::entered()
{
    m_system->setChecked(true);
}

void SetNodeClockPage::retranslateUi()
{
    m_title->setText(tr("Set the time and date"));
    updateSystemTimeText();
    m_manual->setText(tr("Set the clock manually"));
    m_timeLabel->setText(tr("Enter the time"));
    m_dateLabel->setText(tr("Enter the date"));
    setFinishButtonText(tr("Commit"));
}

bool SetNodeClockPage::canLeave(HelperLeaveReason reason)
{
    if (reason != HelperLeave::Next && reason != HelperLeave::Finish)
        return true;
    if (m_system->isChecked())
        return m_watcher->setClockToNow();
    // The fields as typed, on the controller's own wall clock.
    return m_watcher->setClock(QDateTime(m_date->date(), m_time->time(), Qt::UTC));
}
