#pragma once

#include "lx_gui/models/kinet_power_supply_model.h"

class ObjectModelServices;

// The power-supply list whose address column edits through the undo history.
class LumekKinetPowerSupplyModel : public KinetPowerSupplyModel
{
    Q_OBJECT
public:
    explicit LumekKinetPowerSupplyModel(ObjectModelServices *services);

    bool setIpAddress(const QModelIndex &index, uint address) override;

private:
    ObjectModelServices *m_services;
};
