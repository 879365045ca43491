/*
 * Fills a bare widget with one centred label; the layout and the label belong to the panel and are
 * deleted with it.
 */
#include "orbisk/shell/panel_placeholders.h"

#include <QLabel>
#include <QVBoxLayout>

PanelPlaceholder::PanelPlaceholder(const QString &objectName, const QString &className, QWidget *parent)
    : QWidget(parent), m_className(className)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(className, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
