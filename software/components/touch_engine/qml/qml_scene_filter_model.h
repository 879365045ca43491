/*
 * Declares a proxy that a theme sets up through spaceId and offVisible and whose size it watches
 * through count.
 */
#pragma once

#include <QSortFilterProxyModel>

namespace Touch::V1 {

// The scenes of one space by number, its off scene last.
class QmlSceneFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int spaceId READ spaceId WRITE setSpaceId)
    Q_PROPERTY(bool offVisible READ offVisible WRITE setOffVisible)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)
public:
    explicit QmlSceneFilterModel(QObject *parent = nullptr);

    int spaceId() const { return m_spaceId; }
    void setSpaceId(int id);
    bool offVisible() const { return m_offVisible; }
    void setOffVisible(bool visible);
    // Counts the rows that passed the filter, not those of the source.
    int count() const { return rowCount(); }

signals:
    void modelChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // -1 means no space is chosen and leaves the model empty.
    int m_spaceId = -1;
    // When false, scenes numbered 0 are filtered out.
    bool m_offVisible = true;
};

} // namespace Touch::V1
