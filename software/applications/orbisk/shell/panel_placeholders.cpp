#include "orbisk/shell/panel_placeholders.h"

#include "tarnix_widgets/dpi.h"

#include "tarnix_core/settings/recent_files.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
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

LumekProgressOverlayWidget::LumekProgressOverlayWidget(QWidget *parent)
    : QWidget(parent), m_header(new QLabel(this)), m_detail(new QLabel(this)), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("LumekProgressOverlayWidget"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    for (QLabel *label : {m_header, m_detail}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addWidget(m_bar);
    layout->addStretch(1);
    hide();
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

void LumekProgressOverlayWidget::setProgress(quint64 done, quint64 total)
{
    if (done < total || (done == 0 && total == 0)) {
        // The bar counts in ints; large totals are scaled into its range.
        const double scale = total > quint64(INT_MAX) ? double(INT_MAX) / double(total) : 1.0;
        m_bar->setMaximum(int(double(total) * scale));
        m_bar->setValue(int(double(done) * scale));
        if (parentWidget())
            setGeometry(parentWidget()->rect());
        show();
        raise();
        setFocus();
        return;
    }
    hide();
    m_header->clear();
    m_detail->clear();
}

void LumekProgressOverlayWidget::setText(const QString &text, const QString &detail)
{
    m_header->setText(text);
    m_detail->setText(detail);
    repaint();
}

QString LumekProgressOverlayWidget::text() const { return m_header->text(); }
QString LumekProgressOverlayWidget::detail() const { return m_detail->text(); }

bool LumekProgressOverlayWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

LineWidget::LineWidget(Qt::Orientation orientation, QWidget *parent) : QFrame(parent)
{
    setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    setFrameShadow(QFrame::Plain);
    setLineWidth(int(dpiScaled(2)));
}
