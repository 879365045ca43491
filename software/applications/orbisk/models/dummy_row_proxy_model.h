/*
 * Declares an abstract proxy in which the subclass decides whether the extra row exists, what it
 * shows and how it may be used, while the base handles counting, mapping and the source's signals.
 */
#pragma once

#include <QAbstractProxyModel>

// A flat proxy that shows its source's rows and, when the subclass asks, one
// extra row after them.
class DummyRowProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit DummyRowProxyModel(QAbstractItemModel *source, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex buddy(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Goes by the id alone and does not check the model, so only indexes of this proxy may be
    // passed; a source index carries an id of its own meaning.
    bool isDummyRow(const QModelIndex &index) const { return index.isValid() && index.internalId() == 1; }

protected:
    // Asked afresh by each rowCount() call. A subclass whose answer changes has to announce the
    // row's insertion or removal, or a reset, itself.
    virtual bool hasDummyRow() const = 0;
    virtual Qt::ItemFlags dummyRowFlags(int column) const = 0;
    virtual QVariant dummyRowData(int column, int role) const = 0;

private:
    void connectSource();
    int sourceRows() const;

    // Holds the connections to the current source only; setSourceModel() empties it before
    // connecting again.
    QList<QMetaObject::Connection> m_connections;
};
