/*
 * Builds a row of a check box and two labels that start hidden, and turns the box's toggles into a
 * signal carrying the row's weekday. The handler reads day at the moment of the toggle, so the
 * owner can set it after construction; toggled earlier, the row reports 7.
 */
#include "orbisk/helpers/configure_tags/day_check_box_widget.h"

#include "lumek_style/lumek_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

DayCheckBoxWidget::DayCheckBoxWidget(QWidget *parent)
    : QWidget(parent), m_check(new QCheckBox), m_owner(new QLabel), m_notSet(new QLabel)
{
    // toggled also fires when code changes the tick, so a caller that loads state has to block the
    // box's signals.
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) { emit dayToggled(day, checked); });
    m_owner->hide();
    m_notSet->hide();
    // Under another application style the label keeps its default text colour.
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style())) {
        QPalette palette = m_notSet->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::WindowText, style->palette().colour(LumekStyle::Negative));
        m_notSet->setPalette(palette);
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_check, 1);
    layout->addWidget(m_owner);
    layout->addWidget(m_notSet);
    layout->addStretch(2);
}

void DayCheckBoxWidget::clearLabels()
{
    m_owner->clear();
    m_owner->hide();
    m_notSet->clear();
    m_notSet->hide();
}
