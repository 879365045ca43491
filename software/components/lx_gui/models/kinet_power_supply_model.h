/*
 * Declares a read-only table of power supplies that subclasses can make editable by overriding the
 * four setters, and a small lookup interface through which other code can find a supply's row
 * without knowing the model class. The owner fills it with reload() and then forwards archive
 * changes to the two handlers.
 */
#pragma once

#include "tarnix_core/models/archive_object_model.h"
#include "tarnix_core/util/bitvector.h"

#include <QModelIndex>

#include <map>

// Finds the row of a power supply by its object id.
class KinetPowerSupplyMapperInterface
{
public:
    virtual ~KinetPowerSupplyMapperInterface() = default;
    // The index is invalid when the supply has no row.
    virtual QModelIndex indexForKinetPowerSupply(Archive::ObjectId id) const = 0;
};

// The project's KiNET power supplies with the controllers that drive
// universes on each.
class KinetPowerSupplyModel : public ArchiveObjectModel, public KinetPowerSupplyMapperInterface
{
    Q_OBJECT
public:
    enum Columns
    {
        NumberColumn = 0,
        TypeColumn = 1,
        NameColumn = 2,
        AddressColumn = 3,
        // Has to stay last and equal to the number of columns: columnCount() and the row-wide
        // change signal both use it.
        ColumnCount = 4,
    };
    enum Roles
    {
        // The roles lie above Qt::UserRole (256), clear of Qt's own.
        SortKeyRole = 258,
        // Yields the supply's bitvector wrapped in a QVariant.
        ControllersRole = 259,
    };
    // The capacity of the controller array.
    static constexpr int ControllerBits = 40;

    KinetPowerSupplyModel() = default;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The editing a subclass allows; none here.
    virtual bool setIpAddress(const QModelIndex &index, uint address);
    virtual bool setName(const QModelIndex &index, const QString &name);
    virtual bool setType(const QModelIndex &index, const QString &type);
    virtual bool setNumber(const QModelIndex &index, uint number);

    QModelIndex indexForKinetPowerSupply(Archive::ObjectId id) const override;

    void reload();
    void clear() { clearEntries(); }
    void onPowerSuppliesChanged(const Archive::ArrayChangeSignal &changes);
    void onUniversesChanged(const Archive::ArrayChangeSignal &changes);

private:
    void refreshControllers(Archive::ObjectId supply);
    void announceRow(Archive::ObjectId supply);

    // Keyed by supply id; a supply with no universe on its ports has no entry.
    std::map<Archive::ObjectId, bitvector> m_controllers;
};
