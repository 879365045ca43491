#include "orbisk/helpers/schedule/schedule_helper.h"

#include "orbisk/widgets/util/helper/helper_page.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

ScheduleHelper::ScheduleHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine), m_newEvent(new QAction(this))
{
    m_newEvent->setObjectName(QStringLiteral("newEventAction"));
    auto *calendar = new HelperPage(this);
    auto *add = new QToolButton(calendar);
    add->setDefaultAction(m_newEvent);
    auto *column = new QVBoxLayout(calendar);
    column->addWidget(add, 0, Qt::AlignLeft | Qt::AlignTop);
    addPage(0, calendar);
    retranslateUi();
}

ScheduleHelper::~ScheduleHelper() = default;

bool ScheduleHelper::start() { return setCurrentPage(0); }

void ScheduleHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    m_newEvent->setText(tr("Add"));
}
