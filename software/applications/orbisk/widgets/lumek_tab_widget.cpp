/*
 * Joins a tab bar, a tool bar and a stack of pages into one widget. The tab bar leads: a selection
 * goes to it, its signal switches the stack, and the stack's own signal is passed on as
 * currentChanged. Tabs and pages are matched by index alone, so both must be kept in the same
 * order.
 */
#include "orbisk/widgets/lumek_tab_widget.h"

#include "orbisk/widgets/propped_up_tool_bar.h"

#include "tarnix_widgets/dpi.h"

#include <QActionEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

LumekTabWidget::LumekTabWidget(QWidget *parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_toolBar(new ProppedUpToolBar(this)),
      m_pages(new QStackedWidget(this))
{
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    const int margin = int(dpiScaled(4));
    const int rule = int(dpiScaled(2));
    // The rule sits in the top margin, clear of the pages.
    m_pages->setContentsMargins(margin, margin + rule, margin, margin);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_tabs, 0);
    // The tool bar has the only stretch in the row, so it takes all the width the tabs leave.
    row->addWidget(m_toolBar, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row, 0);
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // Forwarded from the stack and not from the tab bar, so listeners find the new page already
    // current.
    connect(m_pages, &QStackedWidget::currentChanged, this, &LumekTabWidget::currentChanged);
}

int LumekTabWidget::addTab(QWidget *page, const QString &text)
{
    // The first tab becomes current before its page exists, and the stack ignores that index. The
    // stack then makes the first page inserted its current one, so both end at 0.
    const int index = m_tabs->addTab(text);
    m_pages->insertWidget(index, page);
    return index;
}

QAction *LumekTabWidget::addSeparator() { return m_toolBar->addSeparator(); }

void LumekTabWidget::addStretch()
{
    // An expanding empty widget pushes the items added later to the right.
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
}

QAction *LumekTabWidget::addToolBarWidget(QWidget *widget) { return m_toolBar->addWidget(widget); }

int LumekTabWidget::indexOf(QWidget *page) const { return m_pages->indexOf(page); }

QWidget *LumekTabWidget::currentWidget() const { return m_pages->currentWidget(); }

void LumekTabWidget::setCurrentWidget(QWidget *page)
{
    const int index = m_pages->indexOf(page);
    // Goes through the tab bar so that tab and page change together; a page that is not in the
    // stack has index -1 and is ignored.
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
}

void LumekTabWidget::setTabText(int index, const QString &text) { m_tabs->setTabText(index, text); }
void LumekTabWidget::setTabToolTip(int index, const QString &text) { m_tabs->setTabToolTip(index, text); }
void LumekTabWidget::setCurrentIndex(int index) { m_tabs->setCurrentIndex(index); }
int LumekTabWidget::currentIndex() const { return m_tabs->currentIndex(); }
QWidget *LumekTabWidget::widget(int index) const { return m_pages->widget(index); }
int LumekTabWidget::count() const { return m_tabs->count(); }
QString LumekTabWidget::tabText(int index) const { return m_tabs->tabText(index); }
QString LumekTabWidget::tabToolTip(int index) const { return m_tabs->tabToolTip(index); }
QToolBar *LumekTabWidget::toolBar() const { return m_toolBar; }

bool LumekTabWidget::event(QEvent *event)
{
    // Qt sends these events when actions are added to or removed from this widget. They are
    // mirrored on the tool bar, and the base class still handles them afterwards.
    if (event->type() == QEvent::ActionAdded)
        m_toolBar->addAction(static_cast<QActionEvent *>(event)->action());
    else if (event->type() == QEvent::ActionRemoved)
        m_toolBar->removeAction(static_cast<QActionEvent *>(event)->action());
    return QWidget::event(event);
}

void LumekTabWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double width = dpiScaled(2);
    QPen pen(palette().color(QPalette::AlternateBase), width, Qt::SolidLine);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect stack = m_pages->geometry();
    // The pen is centred on the line, so half its width is added: a width of 2 at a top of 30
    // gives y = 31. Children paint over this widget, so the rule depends on the extra top margin
    // that the constructor gives the pages.
    const double y = stack.top() + width / 2;
    painter.drawLine(QPointF(stack.topLeft().x(), y), QPointF(stack.topRight().x(), y));
}
