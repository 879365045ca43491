#pragma once

#include <QAbstractListModel>
#include <QVariant>

#include <functional>

namespace Touch::V1 {

// One row per value of an enumeration with contiguous values: its text for
// display, the value itself under role 256.
template <class E> class EnumListModel : public QAbstractListModel
{
public:
    static constexpr int ValueRole = Qt::UserRole;

    EnumListModel(int count, int first, std::function<QString(E)> name, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_count(count), m_first(first), m_name(std::move(name))
    {}
    ~EnumListModel() override = default;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_count; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return QVariant();
        const E value = E(m_first + index.row());
        if (role == Qt::DisplayRole)
            return m_name ? m_name(value) : QString();
        if (role == ValueRole)
            return QVariant::fromValue(value);
        return QVariant();
    }

private:
    int m_count;
    int m_first;
    std::function<QString(E)> m_name;
};

// The same list with its value role named for QML.
template <class E> class QmlEnumListModel : public EnumListModel<E>
{
public:
    using EnumListModel<E>::EnumListModel;

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = QAbstractListModel::roleNames();
        names.insert(EnumListModel<E>::ValueRole, "value");
        return names;
    }
};

} // namespace Touch::V1
