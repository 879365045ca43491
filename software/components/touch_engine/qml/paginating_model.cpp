/*
 * Shows a window of a source model's rows and maps indexes by adding or subtracting the rows
 * before the page. Nearly every method rests on the page size and page index, and the index is
 * clamped whenever the size, the request or the source's rows change. Structural changes in the
 * source are passed on as full resets, while data changes are cut down to the visible rows.
 * Signals about the page index follow the new state, so listeners read the new values.
 */
#include "touch_engine/qml/paginating_model.h"

PaginatingModel::PaginatingModel(QObject *parent) : QAbstractProxyModel(parent) {}

PaginatingModel::~PaginatingModel() = default;

int PaginatingModel::sourceRows() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

QModelIndex PaginatingModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only the rows of the page: views must not reach past it.
    if (!sourceModel() || parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex PaginatingModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int PaginatingModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Never negative, whatever the index was left at.
    const long long left = (long long)sourceRows() - (long long)m_pageSize * m_pageIndex;
    // With 25 rows and pages of 10, page 2 has 25 - 20 = 5 rows.
    return int(std::max(0LL, std::min<long long>(left, m_pageSize)));
}

int PaginatingModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

QModelIndex PaginatingModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!sourceModel() || !proxyIndex.isValid() || proxyIndex.model() != this)
        return QModelIndex();
    // Row 3 of page 2, with pages of 10, is source row 23.
    return sourceModel()->index(proxyIndex.row() + m_pageIndex * m_pageSize, proxyIndex.column());
}

QModelIndex PaginatingModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceModel() || !sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    const int row = sourceIndex.row() - m_pageSize * m_pageIndex;
    // Source rows on other pages have no index here: with pages of 10 on page 2, source row 35
    // would be row 15.
    if (row < 0 || row >= m_pageSize)
        return QModelIndex();
    return createIndex(row, sourceIndex.column());
}

int PaginatingModel::clampedPageIndex(int request) const
{
    const int rows = sourceRows();
    // Rounds up to whole pages: 25 rows by 10 is 34 / 10 = 3 pages, so the last is 2. An empty
    // source would give -1, which becomes 0.
    const int last = std::max(0, (rows + m_pageSize - 1) / m_pageSize - 1);
    if (request > last)
        return last;
    return request < 0 ? 0 : request;
}

void PaginatingModel::setPageSize(int size)
{
    // At least 1, because clampedPageIndex() divides by it.
    size = std::max(size, 1);
    if (size == m_pageSize)
        return;
    beginResetModel();
    // Stored before the clamp, which reads it. Going from 10 to 20 on page 2 of 25 rows moves to
    // page 1.
    m_pageSize = size;
    // A larger page can leave the index beyond the last page.
    const int clamped = clampedPageIndex(m_pageIndex);
    const bool moved = clamped != m_pageIndex;
    m_pageIndex = clamped;
    endResetModel();
    emit pageSizeChanged(size);
    if (moved)
        emit pageIndexChanged(m_pageIndex);
}

void PaginatingModel::setPageIndex(int index)
{
    // Clamped before the comparison, so asking for a page past the end while on the last one
    // causes no reset.
    const int clamped = clampedPageIndex(index);
    if (clamped == m_pageIndex)
        return;
    beginResetModel();
    m_pageIndex = clamped;
    endResetModel();
    emit pageIndexChanged(clamped);
}

void PaginatingModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // The old source must stop driving resets here once it is replaced.
    for (const QMetaObject::Connection &connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (m_pageIndex != 0) {
        beginResetModel();
        m_pageIndex = 0;
        endResetModel();
        emit pageIndexChanged(0);
    }
    if (source) {
        // An insertion or removal before the page shifts every row on it, so the change is
        // reported as a reset. Each "about to" signal opens one, and its matching signal closes it
        // through endSourceChange().
        const auto begin = [this] { beginResetModel(); };
        const auto end = [this] { endSourceChange(); };
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin),
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin),
            connect(source, &QAbstractItemModel::rowsInserted, this, end),
            connect(source, &QAbstractItemModel::rowsRemoved, this, end),
            connect(source, &QAbstractItemModel::layoutChanged, this, end),
            connect(source, &QAbstractItemModel::modelReset, this, end),
            connect(source, &QAbstractItemModel::dataChanged, this, &PaginatingModel::onSourceDataChanged),
            connect(source, &QObject::destroyed, this, &PaginatingModel::onSourceDestroyed),
        };
    }
    endResetModel();
}

void PaginatingModel::endSourceChange()
{
    // Removals can empty the last page: with pages of 10, going from 21 rows to 20 moves page 2
    // back to page 1.
    const int clamped = clampedPageIndex(m_pageIndex);
    const bool moved = clamped != m_pageIndex;
    m_pageIndex = clamped;
    endResetModel();
    if (moved)
        emit pageIndexChanged(m_pageIndex);
    emit modelChanged();
}

void PaginatingModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QVector<int> &roles)
{
    if (!sourceModel() || !topLeft.isValid() || !bottomRight.isValid())
        return;
    // With pages of 10 on page 1, a change of source rows 5 to 12 becomes -5 to 2, and is reported
    // as rows 0 to 2.
    const int offset = m_pageIndex * m_pageSize;
    const int top = topLeft.row() - offset;
    const int bottom = bottomRight.row() - offset;
    if (top >= m_pageSize || bottom < 0)
        return;
    // Clamped to the rows this page has, which may be fewer than a page.
    const int last = rowCount() - 1;
    const int first = std::min(std::max(top, 0), m_pageSize - 1);
    const int end = std::min(std::min(bottom, m_pageSize - 1), last);
    // Nothing is left when the change lies below the rows that this page has.
    if (first > end)
        return;
    emit dataChanged(index(first, topLeft.column()), index(end, bottomRight.column()), roles);
}

void PaginatingModel::onSourceDestroyed()
{
    // The rows went with the source: views hear of it even on the first page.
    const bool moved = m_pageIndex != 0;
    beginResetModel();
    m_pageIndex = 0;
    endResetModel();
    if (moved)
        emit pageIndexChanged(0);
    emit modelChanged();
}
