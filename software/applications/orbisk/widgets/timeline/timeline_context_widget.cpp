/*
 * Keeps the row names and the element area in step by driving both from one vertical scroll bar,
 * whose value goes to each as the same offset. The bar's range follows from the number of rows,
 * the row height and the visible height, and is recomputed on model resets, resizes and shows. The
 * constructor builds everything from objects reached through the engine; after that only signals
 * and events drive the panel.
 */
#include "orbisk/widgets/timeline/timeline_context_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/timeline/timeline_element_time_widget.h"
#include "orbisk/widgets/timeline/timeline_rows_widget.h"
#include "orbisk/widgets/timeline/timeline_widget.h"
#include "orbisk/widgets/timeline/timescale_widget.h"

#include "tarnix_widgets/dpi.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QWheelEvent>

// The row height is cut to whole pixels once and then shared by the names, the elements and the
// scroll steps. With differing heights the names would drift away from their rows.
TimelineContextWidget::TimelineContextWidget(LumekAppEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_rowHeight(int(dpiScaled(31))),
      m_splitter(new QSplitter(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("TimelineContextWidget"));
    SceneEditor *editor = engine->sceneEditor();
    m_timeWidget = new TimelineElementTimeWidget(editor);
    m_rows = new TimelineRowsWidget(editor->rowModel(), m_rowHeight);
    m_elements = new TimelineWidget(editor->rowModel(), editor->timelineElementEditor(),
                                    engine->timelineElementPainter(), editor->timescale(), engine->timeCursor(),
                                    m_rowHeight);
    m_ruler = new TimescaleWidget(editor->timescale(), engine->timeCursor());
    m_scrollBar = new QScrollBar(Qt::Vertical);
    m_scrollBar->setSingleStep(m_rowHeight);
    m_scrollBar->setPageStep(m_rowHeight);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_splitter);

    auto *first = new QWidget;
    auto *names = new QVBoxLayout(first);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    // Leaves the ruler's height free above the names, so that the first name lies level with the
    // first element row. The ruler must therefore exist already.
    names->addSpacing(m_ruler->sizeHint().height());
    names->addWidget(m_rows, 1);

    int gap = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    // A style may answer -1 when its spacing depends on the kinds of controls; the second query
    // asks for that. It can be negative too, hence the limits to 0 below.
    if (gap < 0)
        gap = style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, Qt::Horizontal);
    auto *second = new QWidget;
    auto *row = new QHBoxLayout(second);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, std::max(0, gap), 0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_ruler);
    column->addWidget(m_elements, 1);
    row->addLayout(column, 1);
    row->addWidget(m_scrollBar);
    row->addSpacing(std::max(0, gap));
    m_timeWidget->setFixedWidth(int(dpiScaled(300)));
    row->addWidget(m_timeWidget);

    m_splitter->addWidget(first);
    m_splitter->addWidget(second);
    m_splitter->setChildrenCollapsible(false);
    // Index 1 is the part with the ruler and elements, so extra width goes there rather than to
    // the names.
    m_splitter->setStretchFactor(1, 1);

    connect(editor, &SceneEditor::currentSceneChanged, this, [this](Archive::ObjectId sceneId) {
        if (sceneId == Archive::INVALID_OBJECT)
            m_engine->timeCursor()->setVisible(false);
        else
            m_rows->rebuild();
    });
    // Rows come and go with the scene while the panel is on show.
    connect(editor->rowModel(), &TimelineRowModel::modelReset, this, &TimelineContextWidget::updateScrollRange);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_rows->setScrollOffset(value);
        m_elements->setScrollOffset(value);
    });
    updateScrollRange();
}

void TimelineContextWidget::updateScrollRange()
{
    const int rows = m_engine->sceneEditor()->rowModel()->rowCount();
    // Ten rows of 31 pixels in a height of 200 give 310 - 200 = 110. When all rows fit, the
    // maximum is 0 and the bar is hidden. Lowering the maximum below the current value makes the
    // bar correct its value, which scrolls both views back.
    const int maximum = std::max(0, rows * m_rowHeight - m_rows->height());
    m_scrollBar->setMaximum(maximum);
    m_scrollBar->setVisible(maximum > 0);
}

void TimelineContextWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateScrollRange();
}

void TimelineContextWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateScrollRange();
}

void TimelineContextWidget::wheelEvent(QWheelEvent *event)
{
    // Wheel events that reach the panel go to the bar, so both views scroll through its
    // valueChanged signal.
    QCoreApplication::sendEvent(m_scrollBar, event);
}
