#include "orbisk/shell/panel_placeholders.h"

#include "tarnix_widgets/dpi.h"

#include "tarnix_core/settings/recent_files.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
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

LandingWidget::LandingWidget(RecentFiles *recentFiles, QWidget *parent)
    : QWidget(parent), m_recentFiles(recentFiles), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("LandingWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Recent projects"), this));
    layout->addWidget(m_list, 1);
    if (m_recentFiles)
        connect(m_recentFiles, &RecentFiles::changed, this, &LandingWidget::refill);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (m_recentFiles)
            emit m_recentFiles->triggered(item->data(Qt::UserRole).toString());
    });
    refill();
}

void LandingWidget::refill()
{
    m_list->clear();
    if (!m_recentFiles)
        return;
    for (const QString &path : m_recentFiles->files()) {
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), m_list);
        item->setToolTip(path);
        item->setData(Qt::UserRole, path);
    }
}

