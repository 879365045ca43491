/*
 * Builds two composite widgets out of plain Qt parts. In the tab widget the tab bar holds the
 * current index: changes go to the bar, whose signal moves the page stack and is then passed on to
 * listeners. Pages and tabs are appended together, so one index serves both. The walkthrough
 * bubble arranges labels and buttons, finds the pressed button itself and reports it by signal. It
 * also paints its own frame and works out the height its wrapped texts need.
 */
#include "orbisk/shell/widgets/widget_stand_ins.h"

#include "tarnix_widgets/dpi.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

LumekTabWidget::LumekTabWidget(QWidget *parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_toolBar(new QToolBar(this)), m_pages(new QStackedWidget(this))
{
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(m_tabs, 0);
    bar->addWidget(m_toolBar, 1);
    layout->addLayout(bar);
    layout->addWidget(m_pages, 1);
    // The stack moves before the signal goes on, so a listener that calls currentWidget() already
    // gets the new page.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

int LumekTabWidget::addTab(QWidget *page, const QString &text)
{
    // QTabBar makes the first tab current as it is added and would announce it. With its signals
    // blocked, adding a tab emits nothing, and the stack has to be set by hand afterwards. The
    // earlier blocking state is put back, in case a caller had blocked the bar.
    const bool blocked = m_tabs->blockSignals(true);
    m_pages->addWidget(page);
    const int index = m_tabs->addTab(text);
    m_tabs->blockSignals(blocked);
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    return index;
}

void LumekTabWidget::addStretch()
{
    // The spacer takes the free width of the tool bar, so whatever is added after it moves to the
    // far end.
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
}

void LumekTabWidget::setCurrentWidget(QWidget *page)
{
    // indexOf gives -1 for a page that was not added, and the current tab then stays.
    const int index = m_pages->indexOf(page);
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
}

void LumekTabWidget::setCurrentIndex(int index) { m_tabs->setCurrentIndex(index); }
int LumekTabWidget::currentIndex() const { return m_tabs->currentIndex(); }
QWidget *LumekTabWidget::currentWidget() const { return m_pages->currentWidget(); }
QWidget *LumekTabWidget::widget(int index) const { return m_pages->widget(index); }
int LumekTabWidget::count() const { return m_tabs->count(); }
void LumekTabWidget::setTabText(int index, const QString &text) { m_tabs->setTabText(index, text); }
void LumekTabWidget::setTabToolTip(int index, const QString &text) { m_tabs->setTabToolTip(index, text); }
QString LumekTabWidget::tabText(int index) const { return m_tabs->tabText(index); }
QString LumekTabWidget::tabToolTip(int index) const { return m_tabs->tabToolTip(index); }

WalkthroughToolTip::WalkthroughToolTip(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_prompt(new QLabel(this)), m_detail(new QLabel(this)),
      m_progress(new QLabel(this)), m_back(new QPushButton(this)), m_next(new QPushButton(this)),
      m_close(new QPushButton(this))
{
    setObjectName(QStringLiteral("walkthroughToolTip"));
    setAutoFillBackground(false);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // Wrapping makes the layout's height depend on its width, which minimumSizeHint() takes into
    // account.
    for (QLabel *label : {m_prompt, m_detail})
        label->setWordWrap(true);
    m_back->setObjectName(QStringLiteral("walkthroughBack"));
    m_next->setObjectName(QStringLiteral("walkthroughNext"));
    m_close->setObjectName(QStringLiteral("walkthroughClose"));
    m_back->setText(tr("Back"));
    m_next->setText(tr("Next"));
    m_close->setText(tr("Close"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(m_close, 0);
    layout->addLayout(top);
    layout->addWidget(m_prompt);
    layout->addWidget(m_detail);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_back);
    bottom->addWidget(m_next);
    layout->addLayout(bottom);
    setNavigable(false);
}

void WalkthroughToolTip::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // childAt looks at visible children only and returns null between them, so a press on a label
    // or on bare background does nothing more than be accepted.
    QWidget *hit = childAt(event->pos());
    if (hit == m_close)
        emit closeRequested();
    else if (hit == m_back && m_navigable)
        emit backRequested();
    else if (hit == m_next && m_navigable)
        emit nextRequested();
}

void WalkthroughToolTip::setTitle(const QString &text) { m_title->setText(text); }
void WalkthroughToolTip::setPrompt(const QString &text) { m_prompt->setText(text); }

void WalkthroughToolTip::setDetail(const QString &text)
{
    m_detail->setText(text);
    // A hidden label takes no room in the layout, so a step without detail leaves no gap.
    m_detail->setVisible(!text.isEmpty());
}

void WalkthroughToolTip::setProgress(qint64 stepIndex, qint64 stepCount)
{
    // The index counts from zero: step 0 of 5 reads "1 of 5". A count of zero or less clears the
    // text.
    m_progress->setText(stepCount > 0 ? tr("%1 of %2").arg(stepIndex + 1).arg(stepCount) : QString());
}

void WalkthroughToolTip::setNavigable(bool on)
{
    m_navigable = on;
    m_back->setVisible(on);
    m_next->setVisible(on);
}

QString WalkthroughToolTip::title() const { return m_title->text(); }
QString WalkthroughToolTip::prompt() const { return m_prompt->text(); }
QString WalkthroughToolTip::progressText() const { return m_progress->text(); }

QSize WalkthroughToolTip::minimumSizeHint() const
{
    const QSize content = QWidget::minimumSizeHint();
    // The bubble is at least 260 scaled units wide, which keeps short texts from making it a
    // narrow column.
    const int width = std::max(content.width(), int(dpiScaled(260)));
    // Wrapped texts need the height of their lines at the width given.
    const int height = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : 0;
    return QSize(width, std::max(content.height(), height));
}

void WalkthroughToolTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), dpiScaled(1)));
    painter.setBrush(palette().toolTipBase());
    const qreal radius = dpiScaled(6);
    // The half-pixel inset keeps the outline, drawn centred on its path, from being cut at the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
