#include "orbisk/helpers/schedule/calendar_page.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

CalendarPage::CalendarPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(wizard), m_engine(engine), m_newEvent(new QAction(this))
{
    m_newEvent->setObjectName(QStringLiteral("newEventAction"));
    auto *add = new QToolButton(this);
    add->setDefaultAction(m_newEvent);
    auto *column = new QVBoxLayout(this);
    column->addWidget(add, 0, Qt::AlignLeft | Qt::AlignTop);
    // The Add action leaves the start to the wizard.
    connect(m_newEvent, &QAction::triggered, this, [this] { emit addNewEvent(); });
    retranslateUi();
}

CalendarPage::~CalendarPage() = default;

void CalendarPage::retranslateUi() { m_newEvent->setText(tr("Add")); }

void CalendarPage::showEvent(Archive::ObjectId eventId) { m_lastShown = eventId; }
