/*
 * Makes widgets report size hints that follow their content, so that the surrounding layout grows
 * and shrinks with them. The text edit and the list view cache their hint: the first recomputes it
 * on document signals, the second drops it when its model, root or directions change and rebuilds
 * it when next asked. The stacked widget caches nothing and passes on its current page's hints.
 * All three rely on updateGeometry() to make the parent layout ask again. Two free helpers adjust
 * size policies and grid label columns.
 */
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace Tarnix {

ShrinkWrappedTextEdit::ShrinkWrappedTextEdit(QWidget *parent) : QTextEdit(parent)
{
    // Fixed vertically, so the layout takes the hint's height as it is. The hint stays invalid
    // until one of these signals first runs updateSizeHint().
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &ShrinkWrappedTextEdit::updateSizeHint);
    connect(document(), &QTextDocument::documentLayoutChanged, this, &ShrinkWrappedTextEdit::updateSizeHint);
    // Rewrapping at a new width changes the height without a content change.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ShrinkWrappedTextEdit::updateSizeHint);
}

void ShrinkWrappedTextEdit::setMinimumLines(uint32_t lines)
{
    if (lines == m_minimumLines)
        return;
    m_minimumLines = lines;
    // A bounded maximum is pulled up rather than left below the minimum: with a maximum of 3, a
    // minimum of 5 makes both 5. A maximum of 0 stays unbounded.
    if (m_maximumLines != 0 && m_maximumLines < lines)
        m_maximumLines = lines;
    updateSizeHint();
}

void ShrinkWrappedTextEdit::setMaximumLines(uint32_t lines)
{
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    // Here the minimum gives way instead: with a minimum of 5, a maximum of 2 makes both 2.
    if (lines != 0 && lines < m_minimumLines)
        m_minimumLines = lines;
    updateSizeHint();
}

void ShrinkWrappedTextEdit::updateSizeHint()
{
    int height = 50;
    if (const QTextDocument *doc = document()) {
        const int lineSpacing = fontMetrics().lineSpacing();
        // Without a minimum line count the text area is at least 50 pixels high. The maximum is
        // applied later and may cut below that.
        const int minimumContent = m_minimumLines == 0 ? 50 : static_cast<int>(m_minimumLines) * lineSpacing;
        // The document's height includes its margins, so they are taken off before line counts are
        // compared and added back afterwards. A height of 108 with margins of 4 gives 100; a
        // maximum of 3 lines at 16 pixels cuts that to 48, and the result is 56 plus the frame.
        const int d = static_cast<int>(doc->size().height());
        const int g = static_cast<int>(2 * doc->documentMargin());
        int content = d - g > minimumContent ? d - g : minimumContent;
        if (m_maximumLines != 0)
            content = std::min(content, static_cast<int>(m_maximumLines) * lineSpacing);
        height = content + static_cast<int>(2 * doc->documentMargin());
    }
    const QSize hint(50, height + 2 * frameWidth());
    // Asking for a new layout only when the hint differs ends the cycle in which a new width
    // rewraps the text and the document's size signal leads back here.
    if (hint != m_cachedSizeHint) {
        m_cachedSizeHint = hint;
        updateGeometry();
    }
}

QSize ShrinkWrappedTextEdit::minimumSizeHint() const
{
    const QSize base = QTextEdit::minimumSizeHint();
    return m_cachedSizeHint.isValid() ? QSize(base.width(), m_cachedSizeHint.height()) : base;
}

ShrinkWrappedStackedWidget::ShrinkWrappedStackedWidget(QWidget *parent) : QStackedWidget(parent)
{
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

void ShrinkWrappedStackedWidget::setFullSizeDirections(uint32_t directions)
{
    if (directions == m_fullSizeDirections)
        return;
    m_fullSizeDirections = directions;
    updateGeometry();
}

QSize ShrinkWrappedStackedWidget::sizeHint() const
{
    QSize size = currentWidget() ? currentWidget()->sizeHint() : QSize(0, 0);
    if (m_fullSizeDirections & 3) {
        // This hint comes from the stacked layout, which spans all pages. With a current page of
        // 100x40 and a largest of 300x200, directions 1 gives 300x40.
        const QSize full = QFrame::sizeHint();
        if (m_fullSizeDirections & 1)
            size.setWidth(full.width());
        if (m_fullSizeDirections & 2)
            size.setHeight(full.height());
    }
    return size;
}

QSize ShrinkWrappedStackedWidget::minimumSizeHint() const
{
    QSize size = currentWidget() ? currentWidget()->minimumSizeHint() : QSize(0, 0);
    if (m_fullSizeDirections & 3) {
        const QSize full = QWidget::minimumSizeHint();
        if (m_fullSizeDirections & 1)
            size.setWidth(full.width());
        if (m_fullSizeDirections & 2)
            size.setHeight(full.height());
    }
    return size;
}

bool ShrinkWrappedStackedWidget::event(QEvent *event)
{
    // A page whose own hint changed arrives here as a layout request. This widget's hint depends
    // on it, so the request is passed outwards.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QStackedWidget::event(event);
}

ShrinkWrappedListView::ShrinkWrappedListView(QWidget *parent) : QListView(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ShrinkWrappedListView::resetSizeHint()
{
    // An invalid size marks the cache as empty.
    m_cachedSizeHint = QSize(-1, -1);
    updateGeometry();
}

void ShrinkWrappedListView::setShrinkWrapDirections(uint32_t directions)
{
    if (directions == m_shrinkWrapDirections)
        return;
    m_shrinkWrapDirections = directions;
    // The constructor sets the same policy that directions 3 gives here, since the early return
    // skips this for the initial value.
    setSizePolicy((directions & 1) ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                  (directions & 2) ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    resetSizeHint();
}

void ShrinkWrappedListView::setModel(QAbstractItemModel *newModel)
{
    // A lambda cannot be named again for disconnecting, so the handles are kept. Without this step
    // a replaced model would go on resetting this view's hint.
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    QListView::setModel(newModel);
    if (newModel) {
        auto reset = [this] { resetSizeHint(); };
        m_modelConnections << connect(newModel, &QAbstractItemModel::modelReset, this, reset)
                           << connect(newModel, &QAbstractItemModel::dataChanged, this, reset)
                           << connect(newModel, &QAbstractItemModel::rowsInserted, this, reset)
                           << connect(newModel, &QAbstractItemModel::rowsRemoved, this, reset);
    }
    resetSizeHint();
}

void ShrinkWrappedListView::setRootIndex(const QModelIndex &index)
{
    QListView::setRootIndex(index);
    resetSizeHint();
}

QSize ShrinkWrappedListView::sizeHint() const
{
    if (m_cachedSizeHint.isValid())
        return m_cachedSizeHint;
    if (m_shrinkWrapDirections != 0) {
        int w = 0;
        int h = 0;
        if (const QAbstractItemModel *m = model()) {
            const int rows = m->rowCount(rootIndex());
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = m->index(row, 0, rootIndex());
                if (!index.isValid())
                    continue;
                w = std::max(w, sizeHintForIndex(index).width());
                // Three rows of 20 pixels without spacing and a frame of 1 end up as a height of
                // 62; an empty model leaves just the frame.
                h += visualRect(index).height() + 2 * spacing();
            }
        }
        // The scroll bar's width is counted in whether or not one is showing.
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        m_cachedSizeHint = QSize(w + extent + 2 * frameWidth() + 2 * spacing(), h + 2 * frameWidth());
    }
    const QSize base = QAbstractScrollArea::sizeHint();
    // A direction that does not shrink-wrap takes the scroll area's hint. With directions 0 both
    // do, so the cache is filled even though the block above was skipped.
    if (!(m_shrinkWrapDirections & 1))
        m_cachedSizeHint.setWidth(base.width());
    if (!(m_shrinkWrapDirections & 2))
        m_cachedSizeHint.setHeight(base.height());
    return m_cachedSizeHint;
}

QSize ShrinkWrappedListView::minimumSizeHint() const
{
    // A shrink-wrapped dimension may go below the scroll area's minimum.
    QSize size = QListView::minimumSizeHint();
    const QSize hint = sizeHint();
    if (m_shrinkWrapDirections & 1)
        size.setWidth(std::min(size.width(), hint.width()));
    if (m_shrinkWrapDirections & 2)
        size.setHeight(std::min(size.height(), hint.height()));
    return size;
}

void setRetainSizeWhenHidden(QWidget *widget)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

int alignGridLabelColumns(const QList<QGridLayout *> &layouts, int minimumWidth)
{
    int width = minimumWidth;
    for (const QGridLayout *layout : layouts) {
        if (!layout)
            continue;
        for (int row = 0; row < layout->rowCount(); ++row) {
            QLayoutItem *label = layout->itemAtPosition(row, 0);
            // The same item in both columns is one that spans them, and its width says nothing
            // about the label column. The first row that passes this test stands for its grid.
            if (!label || label == layout->itemAtPosition(row, 1))
                continue;
            width = std::max(width, label->minimumSize().width());
            break;
        }
    }
    // The width is known only once every grid has been measured, hence the second pass. With a
    // minimum of 60 and labels of 80 and 45, both grids get 80.
    for (QGridLayout *layout : layouts)
        if (layout)
            layout->setColumnMinimumWidth(0, width);
    return width;
}

} // namespace Tarnix
