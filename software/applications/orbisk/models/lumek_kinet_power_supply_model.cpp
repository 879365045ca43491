/*
 * Turns an address edit into an undoable command instead of writing to the model. It refuses with
 * false when services, undo manager or index are lacking, and otherwise returns what the push
 * reports.
 */
#include "orbisk/models/lumek_kinet_power_supply_model.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/models/object_model_services.h"

LumekKinetPowerSupplyModel::LumekKinetPowerSupplyModel(ObjectModelServices *services) : m_services(services) {}

bool LumekKinetPowerSupplyModel::setIpAddress(const QModelIndex &index, uint address)
{
    LumekUndoManager *undo = m_services ? m_services->undoManager() : nullptr;
    if (!undo || !index.isValid())
        return false;
    // The row follows when the commit's change arrives.
    const quint32 supply = index.data(ObjectIdRole).toUInt();
    // The command gets the object id, not the index, since a row number may have changed by the
    // time of an undo.
    return undo->push(std::make_unique<SetKinetPowerSupplyAddressCommand>(supply, address));
}
