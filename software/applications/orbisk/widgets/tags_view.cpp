#include "orbisk/widgets/tags_view.h"

#include "orbisk/models/suggestion_delegates.h"

#include "tarnix_widgets/dpi.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

TagsView::TagsView(QWidget *parent) : QAbstractItemView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
}

void TagsView::setItemDelegate(TaggingItemDelegate *delegate)
{
    if (delegate)
        delegate->orientation = m_mode;
    m_delegate = delegate;
    m_layoutDirty = true;
    QAbstractItemView::setItemDelegate(delegate);
}

void TagsView::setLayoutMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (m_delegate)
        m_delegate->orientation = mode;
    m_layoutDirty = true;
    viewport()->update();
}

void TagsView::setModel(QAbstractItemModel *model)
{
    QAbstractItemView::setModel(model);
    m_layoutDirty = true;
}

void TagsView::reset()
{
    m_layoutDirty = true;
    QAbstractItemView::reset();
    viewport()->update();
}

// Resets, sorts and removals all come through here.
void TagsView::doItemsLayout()
{
    m_layoutDirty = true;
    QAbstractItemView::doItemsLayout();
}

void TagsView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles)
{
    m_layoutDirty = true;
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void TagsView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    m_layoutDirty = true;
    QAbstractItemView::rowsInserted(parent, start, end);
    scheduleDelayedItemsLayout();
}

void TagsView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    m_layoutDirty = true;
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    scheduleDelayedItemsLayout();
}

void TagsView::relayout()
{
    m_layoutDirty = true;
    ensureLayout();
    viewport()->update();
    updateGeometries();
}

QSizeF TagsView::itemSize(const QModelIndex &index) const
{
    QAbstractItemDelegate *delegate = itemDelegate(index);
    if (!delegate)
        return QSizeF();
    return QSizeF(m_layoutOptions ? delegate->sizeHint(*m_layoutOptions, index)
                                  : delegate->sizeHint(viewOptions(), index));
}

void TagsView::ensureLayout() const
{
    if (!m_layoutDirty)
        return;
    m_groups.clear();
    m_verticalStep = viewport()->height();
    const int width = m_contentWidth, height = m_contentHeight;
    int newWidth = 0, newHeight = 0;
    if (model()) {
        // One set of options for every item of the pass.
        const QStyleOptionViewItem options = viewOptions();
        m_layoutOptions = &options;
        if (m_mode == SideBySide)
            layoutSideBySide();
        else if (m_mode == Stacked)
            layoutStacked();
        m_layoutOptions = nullptr;
        newWidth = m_contentWidth;
        newHeight = m_contentHeight;
    }
    m_layoutDirty = false;
    m_contentWidth = width;
    m_contentHeight = height;
    if (newWidth != width || newHeight != height) {
        m_contentWidth = newWidth;
        m_contentHeight = newHeight;
        m_geometryDirty = true;
    }
    viewport()->update();
}

void TagsView::layoutSideBySide() const
{
    QAbstractItemModel *m = model();
    const double vw = viewport()->width();
    const int g = int(dpiScaled(10));
    double y = 0, hw = 0;
    const int groups = m->rowCount(rootIndex());
    for (int row = 0; row < groups; ++row) {
        const QSizeF size = itemSize(m->index(row, 0, rootIndex()));
        Group group;
        group.header = QRectF(QPointF(0, y), size);
        hw = std::max(hw, size.width());
        y += size.height();
        m_groups.push_back(std::move(group));
    }
    double t = 0, cw = 0;
    for (int row = 0; row < groups; ++row) {
        Group &group = m_groups[size_t(row)];
        if (group.header.top() != t)
            group.header.moveTop(t);
        const QModelIndex parent = m->index(row, 0, rootIndex());
        double x = 0, ly = 0, lh = 0;
        const int chips = m->rowCount(parent);
        for (int c = 0; c < chips; ++c) {
            const QSizeF size = itemSize(m->index(c, 0, parent));
            lh = std::max(lh, size.height());
            cw = std::max(cw, size.width());
            m_verticalStep = std::min(m_verticalStep, int(lh));
            if (x > 0 && x + size.width() >= vw - hw - g) {
                ly += lh;
                ++group.lines;
                lh = size.height();
                x = 0;
            }
            group.chips.emplace_back(QPointF(hw + g + x, t + ly), size);
            x += size.width();
        }
        t += ly + lh;
    }
    // Nothing to show takes no room, not even the gap.
    m_contentWidth = groups > 0 ? int(hw + cw + g) : 0;
    m_contentHeight = int(t);
}

void TagsView::layoutStacked() const
{
    QAbstractItemModel *m = model();
    const double vw = viewport()->width();
    const int g = int(dpiScaled(10));
    double y = 0, cw = 0;
    const int groups = m->rowCount(rootIndex());
    for (int row = 0; row < groups; ++row) {
        const QModelIndex parent = m->index(row, 0, rootIndex());
        const QSizeF headerSize = itemSize(parent);
        Group group;
        group.header = QRectF(0, y, std::max(vw, headerSize.width()), headerSize.height());
        y += headerSize.height();
        double x = 0, ly = 0, lh = 0;
        const int chips = m->rowCount(parent);
        for (int c = 0; c < chips; ++c) {
            const QSizeF size = itemSize(m->index(c, 0, parent));
            lh = std::max(lh, size.height());
            cw = std::max(cw, size.width());
            m_verticalStep = std::min(m_verticalStep, int(lh));
            if (x > 0 && x + size.width() >= vw) {
                ly += lh;
                ++group.lines;
                lh = size.height();
                x = 0;
            }
            group.chips.emplace_back(QPointF(x, y + ly), size);
            x += size.width();
        }
        y += ly + lh + g;
        m_groups.push_back(std::move(group));
    }
    m_contentWidth = int(cw);
    m_contentHeight = groups > 0 ? int(y - g) : 0;
}

QRectF TagsView::contentRect(const QModelIndex &index) const
{
    if (!index.isValid() || !model())
        return QRectF();
    ensureLayout();
    const QModelIndex parent = index.parent();
    if (parent == rootIndex()) {
        if (index.row() < int(m_groups.size()))
            return m_groups[size_t(index.row())].header;
        return QRectF();
    }
    if (parent.parent() == rootIndex() && parent.row() < int(m_groups.size())) {
        const Group &group = m_groups[size_t(parent.row())];
        if (index.row() < int(group.chips.size()))
            return group.chips[size_t(index.row())];
    }
    return QRectF();
}

QRect TagsView::visualRect(const QModelIndex &index) const
{
    const QRectF r = contentRect(index);
    if (r.isNull())
        return QRect();
    return r.translated(-horizontalOffset(), -verticalOffset()).toRect();
}

QModelIndex TagsView::chip(int group, int row) const
{
    if (!model() || group < 0 || group >= int(m_groups.size()))
        return QModelIndex();
    const QModelIndex parent = model()->index(group, 0, rootIndex());
    if (row < 0 || row >= int(m_groups[size_t(group)].chips.size()))
        return QModelIndex();
    return model()->index(row, 0, parent);
}

QModelIndex TagsView::indexAt(const QPoint &point) const
{
    if (!model())
        return QModelIndex();
    ensureLayout();
    const QPointF p(point.x() + horizontalOffset(), point.y() + verticalOffset());
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const Group &group = m_groups[g];
        if (group.header.contains(p))
            return model()->index(int(g), 0, rootIndex());
        for (size_t c = 0; c < group.chips.size(); ++c)
            if (group.chips[c].contains(p))
                return chip(int(g), int(c));
    }
    return QModelIndex();
}

QModelIndex TagsView::chipAt(int group, const QPointF &contentPoint) const
{
    if (group < 0 || group >= int(m_groups.size()))
        return QModelIndex();
    const Group &g = m_groups[size_t(group)];
    for (size_t c = 0; c < g.chips.size(); ++c)
        if (g.chips[c].contains(contentPoint))
            return chip(group, int(c));
    return QModelIndex();
}

void TagsView::scrollTo(const QModelIndex &index, ScrollHint)
{
    if (m_geometryDirty)
        updateGeometries();
    const QRect a = viewport()->rect();
    const QRect r = visualRect(index);
    if (r.isNull())
        return;
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    if (r.left() < a.left())
        h->setValue(h->value() + r.left() - a.left());
    else if (r.right() > a.right())
        h->setValue(h->value() + std::min(r.left() - a.left(), r.right() - a.right()));
    if (r.top() < a.top())
        v->setValue(v->value() + r.top() - a.top());
    else if (r.bottom() > a.bottom())
        v->setValue(v->value() + std::min(r.top() - a.top(), r.bottom() - a.bottom()));
    viewport()->update();
}

QModelIndex TagsView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid() || current.parent() == rootIndex())
        return QModelIndex();
    ensureLayout();
    const int group = current.parent().row();
    const int row = current.row();
    if (group >= int(m_groups.size()))
        return QModelIndex();
    const Group &g = m_groups[size_t(group)];
    if (row >= int(g.chips.size()))
        return QModelIndex();
    const QRectF r = g.chips[size_t(row)];
    const int groups = int(m_groups.size());
    auto lastChip = [&](int at) { return chip(at, int(m_groups[size_t(at)].chips.size()) - 1); };
    auto orLast = [&](int at, const QModelIndex &found) { return found.isValid() ? found : lastChip(at); };
    switch (action) {
    case MoveUp:
        if (r.top() != g.chips.front().top())
            return orLast(group, chipAt(group, QPointF(r.center().x(), r.center().y() - r.height())));
        if (group == 0 || m_groups[size_t(group - 1)].chips.empty())
            return QModelIndex();
        return orLast(group - 1,
                      chipAt(group - 1, QPointF(r.center().x(), m_groups[size_t(group - 1)].chips.back().center().y())));
    case MoveDown:
        if (r.bottom() != g.chips.back().bottom())
            return orLast(group, chipAt(group, QPointF(r.center().x(), r.center().y() + r.height())));
        if (group + 1 >= groups || m_groups[size_t(group + 1)].chips.empty())
            return QModelIndex();
        return orLast(group + 1, chipAt(group + 1, QPointF(r.center().x(),
                                                           m_groups[size_t(group + 1)].chips.front().center().y())));
    case MoveLeft:
    case MovePrevious:
        if (row > 0)
            return chip(group, row - 1);
        for (int at = group - 1; at >= 0; --at)
            if (!m_groups[size_t(at)].chips.empty())
                return lastChip(at);
        return QModelIndex();
    case MoveRight:
    case MoveNext:
        if (row + 1 < int(g.chips.size()))
            return chip(group, row + 1);
        for (int at = group + 1; at < groups; ++at)
            if (!m_groups[size_t(at)].chips.empty())
                return chip(at, 0);
        return QModelIndex();
    case MoveHome: return chip(0, 0);
    case MoveEnd: return groups > 0 ? lastChip(groups - 1) : QModelIndex();
    case MovePageUp:
        if (group == 0)
            return QModelIndex();
        return orLast(group - 1, chip(group - 1, row));
    case MovePageDown:
        if (group + 1 >= groups)
            return QModelIndex();
        return orLast(group + 1, chip(group + 1, row));
    }
    return QModelIndex();
}

int TagsView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int TagsView::verticalOffset() const { return verticalScrollBar()->value(); }

QRegion TagsView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += visualRect(index);
    return region;
}

QStyleOptionViewItem TagsView::viewOptions() const
{
    QStyleOptionViewItem option = QAbstractItemView::viewOptions();
    option.font.setPointSizeF(11.25);
    return option;
}

void TagsView::scrollContentsBy(int dx, int dy)
{
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

void TagsView::updateGeometries()
{
    ensureLayout();
    const int vw = viewport()->width(), vh = viewport()->height();
    QScrollBar *h = horizontalScrollBar();
    h->setSingleStep(QFontMetrics(viewOptions().font).horizontalAdvance(QLatin1Char('n')));
    h->setPageStep(vw);
    h->setRange(0, std::max(0, m_contentWidth - vw));
    QScrollBar *v = verticalScrollBar();
    v->setSingleStep(m_verticalStep);
    v->setPageStep(vh);
    v->setRange(0, std::max(0, m_contentHeight - vh));
    m_geometryDirty = false;
}

void TagsView::paintEvent(QPaintEvent *)
{
    if (!model())
        return;
    ensureLayout();
    if (m_geometryDirty)
        updateGeometries();
    QPainter painter(viewport());
    const QStyleOptionViewItem base = viewOptions();
    const int height = viewport()->height();
    const bool focused = hasFocus() || viewport()->hasFocus();
    auto paintItem = [&](const QModelIndex &index) {
        const QRect r = visualRect(index);
        if (!r.isValid() || r.bottom() < 0 || r.top() > height)
            return;
        QStyleOptionViewItem option = base;
        option.rect = r;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focused && index == currentIndex())
            option.state |= QStyle::State_HasFocus;
        if (index == m_hovered)
            option.state |= QStyle::State_MouseOver;
        if (QAbstractItemDelegate *delegate = itemDelegate(index))
            delegate->paint(&painter, option, index);
    };
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const QModelIndex header = model()->index(int(g), 0, rootIndex());
        paintItem(header);
        for (size_t c = 0; c < m_groups[g].chips.size(); ++c)
            paintItem(model()->index(int(c), 0, header));
    }
}

void TagsView::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    relayout();
}

void TagsView::showEvent(QShowEvent *event)
{
    QAbstractItemView::showEvent(event);
    relayout();
}

void TagsView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex under = indexAt(event->pos());
    if (under != QModelIndex(m_hovered)) {
        if (m_hovered.isValid())
            emit exited(m_hovered);
        m_hovered = under;
        viewport()->update();
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void TagsView::leaveEvent(QEvent *event)
{
    if (m_hovered.isValid()) {
        emit exited(m_hovered);
        m_hovered = QPersistentModelIndex();
        viewport()->update();
    }
    QAbstractItemView::leaveEvent(event);
}

void TagsView::mousePressEvent(QMouseEvent *event)
{
    QAbstractItemView::mousePressEvent(event);
    const QModelIndex under = indexAt(event->pos());
    if (under.isValid() && selectionModel())
        selectionModel()->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
}

void TagsView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space: {
        const QModelIndex current = currentIndex();
        if (current.isValid() && current.parent() != rootIndex()) {
            // A delegate that acts on Space itself takes it first.
            if (!edit(current, AnyKeyPressed, event))
                emit activated(current);
            event->accept();
            return;
        }
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: event->ignore(); return;
    default: break;
    }
    QAbstractItemView::keyPressEvent(event);
}

void TagsView::focusInEvent(QFocusEvent *event)
{
    if (!currentIndex().isValid() && selectionModel()) {
        ensureLayout();
        const QModelIndex first = chip(0, 0);
        if (first.isValid()) {
            selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            scrollTo(first);
        }
    }
    QAbstractItemView::focusInEvent(event);
}
