#pragma once

// The project's universes sorted by protocol kind, then number, each as one
// line of protocol label and name: the patch page's universe chooser.

#include <QSortFilterProxyModel>

class PatchUniverseProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // Source roles of the universe list.
    static constexpr int ObjectIdRole = 257;
    static constexpr int NumberRole = 258;
    static constexpr int KindRole = 261;

    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString universeText(const QModelIndex &index) const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
