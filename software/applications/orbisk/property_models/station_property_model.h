#pragma once

#include "orbisk/property_models/fixture_property_model.h"

#include "lx_objects/value_records.h"

#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/software_version.h"

#include <QHostAddress>

#include <array>
#include <functional>

class NodeController;
class SpaceFilterModel;

// A station's hardware kind as it travels in a QVariant.
enum HardwareType : quint8
{
};
Q_DECLARE_METATYPE(HardwareType)

// What the station model needs of the engine; tests give it the pieces.
struct StationPropertyServices
{
    LumekAppEngine *engine = nullptr;
    // Asked on use: the engine makes them after its property models.
    std::function<LumekSelectionManager *()> selection;
    std::function<LumekUndoManager *()> undo;
    NodeController *network = nullptr;
    SpaceTransformCache *transforms = nullptr;
    QAbstractItemModel *spaceList = nullptr;
    // Runs the wizard of a wizard action (0 to 3) modally for the selected
    // stations and the common device key.
    std::function<void(int action, const bitvector &stations, const NodeKey &device)> runWizard;
    // Shows the simulation window of one station.
    std::function<void(Archive::ObjectId station)> showStation;
};

// The station page's model: the selected stations, what the controller
// network knows of their devices, every edit one undoable command, and the
// station actions.
class StationPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property {
        Name = 0, Number = 1, Space = 2, X = 3, Y = 4, LayoutSize = 5, DeviceSettings = 6, SerialNumber = 7,
        HardwareTypeProperty = 8, DeviceKey = 9, Online = 10, FirmwareVersion = 11, IpAddress = 12
    };
    enum Action {
        EditInterfaceAction = 0, ChangeStationAction, ReloadFirmwareAction, ConfigureStationAction, DeleteAction,
        PreviewInterfaceAction, ActionCount
    };
    static constexpr quint8 AppStationKind = 113;
    static constexpr uint32_t DefaultValue = 0x100;

    explicit StationPropertyModel(const StationPropertyServices &services, QObject *parent = nullptr);
    ~StationPropertyModel() override;

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    void refresh();
    void refreshDevices();
    void onNodesChanged();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void onStationsChanged();
    void reloadLayoutSize();
    void reloadIcons();
    void updateChangeStationTexts();
    SpaceFilterModel *spaceFilterModel() const { return m_spaceFilter.get(); }

private:
    bool push(std::unique_ptr<ArchiveCommand> command);
    LumekSelectionManager *selection() const;
    NodeKey commonKey() const;
    void trigger(int id);

    StationPropertyServices m_services;
    std::unique_ptr<SpaceFilterModel> m_spaceFilter;
    std::array<QAction *, ActionCount> m_actions{};
    bitvector m_stations;
    QSize m_layoutSize;
    PropertyCell<QString> m_name;
    PropertyCell<bool> m_nameGenerated;
    PropertyCell<quint32> m_number, m_space;
    PropertyCell<double> m_x, m_y;
    int m_deviceCount = 0;
    PropertyCell<quint8> m_kind;
    PropertyCell<QString> m_serial;
    PropertyCell<bool> m_online;
    PropertyCell<quint32> m_version;
    PropertyCell<QString> m_address;
};
