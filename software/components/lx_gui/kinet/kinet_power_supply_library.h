#pragma once

// The KiNET power-supply types the program knows, read once from the
// compiled-in list, with the types of the open project's supplies that the
// list lacks as extra rows behind it.

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <map>
#include <set>
#include <vector>

class KinetPowerSupply;
class QIODevice;

struct KinetPowerSupplyType
{
    QString name;
    quint32 portCount = 0;
    quint8 protocolVersion = 0;
    bool chromasic = false;

    static KinetPowerSupplyType of(const KinetPowerSupply &supply);
    void applyTo(KinetPowerSupply &supply) const;
};

class KinetPowerSupplyLibrary : public QAbstractListModel
{
public:
    enum Role
    {
        NameRole = Qt::UserRole + 1,
        PortCountRole,
        ProtocolVersionRole,
        ChromasicRole,
    };

    static constexpr const char *BuiltInList = ":/kinet/power_supplies.txt";

    // A list that does not open leaves the library empty.
    explicit KinetPowerSupplyLibrary(const QString &listPath = QLatin1String(BuiltInList), QObject *parent = nullptr);

    void load(QIODevice &device);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static QString nameKey(const QString &name);
    QModelIndex indexOfName(const QString &name) const;
    QModelIndex indexOfSerialPrefix(quint16 prefix) const;
    const KinetPowerSupplyType *typeAt(int row) const;

    // A known name key changes nothing.
    void addType(const KinetPowerSupplyType &type);
    void addProjectTypes();
    void removeProjectTypes();
    int listedCount() const { return m_listedCount; }

    // The prefixes of one prefix field: a value, or an inclusive range, at
    // the first match; nothing for a field without one or a reversed range.
    static std::set<quint32> serialPrefixesOf(const QString &field);

private:
    std::vector<KinetPowerSupplyType> m_types;
    std::map<quint16, int> m_serialPrefixToRow;
    std::map<QString, int> m_nameKeyToRow;
    int m_listedCount = 0;
};

// Sorts the names in natural order, runs of digits by value.
class KinetPowerSupplyLibrarySortProxy : public QSortFilterProxyModel
{
public:
    explicit KinetPowerSupplyLibrarySortProxy(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
