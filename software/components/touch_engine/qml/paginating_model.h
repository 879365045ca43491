/*
 * Declares a proxy that presents a flat source model one page at a time, with the page size and
 * index as properties for QML. Pages count from 0, and both setters adjust values out of range
 * instead of refusing them.
 */
#pragma once

#include <QAbstractProxyModel>
#include <QMetaObject>

#include <vector>

// One page of a flat list: pageSize rows from pageIndex * pageSize.
class PaginatingModel : public QAbstractProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int pageSize READ pageSize WRITE setPageSize NOTIFY pageSizeChanged)
    Q_PROPERTY(int pageIndex READ pageIndex WRITE setPageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)
public:
    explicit PaginatingModel(QObject *parent = nullptr);
    ~PaginatingModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    void setSourceModel(QAbstractItemModel *source) override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    int pageSize() const { return m_pageSize; }
    void setPageSize(int size);
    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int index);
    // The rows on the current page, not the source's total.
    int count() const { return rowCount(); }

signals:
    void pageSizeChanged(int size);
    void pageIndexChanged(int index);
    // Sent after the source's rows or layout changed, or the source was destroyed.
    void modelChanged();

private:
    int sourceRows() const;
    int clampedPageIndex(int request) const;
    void endSourceChange();
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void onSourceDestroyed();

    // Kept at 1 or more by setPageSize().
    int m_pageSize = 1;
    int m_pageIndex = 0;
    // The links to the current source, kept so that they can be cut when another takes its place.
    std::vector<QMetaObject::Connection> m_sourceConnections;
};
