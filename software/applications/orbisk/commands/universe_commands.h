#pragma once

// Adding and deleting output universes and KiNET power supplies (each supply
// with one KiNET universe per port), and a supply's IPv4 address.

#include "orbisk/commands/lumek_undo_command.h"

#include "lx_gui/operations/universe_operations.h"

#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QList>

#include <set>
#include <utility>
#include <vector>

class AddUniverseCommand : public LumekUndoCommand
{
public:
    AddUniverseCommand(LumekAppEngine *engine, const QList<UniverseKey> &keys);
    ~AddUniverseCommand() override;

    bool canExecute() override;
    const QList<UniverseKey> &keys() const { return m_keys; }
    std::vector<Archive::ObjectId> createdUniverses() const;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    bitvector universeSet() const;

    QList<UniverseKey> m_keys;
    std::vector<std::pair<Archive::ObjectId, Archive::ObjectPtr<Universe>>> m_universes;
};

class DeleteUniversesCommand : public LumekUndoCommand
{
public:
    DeleteUniversesCommand(LumekAppEngine *engine, const bitvector &universes);
    ~DeleteUniversesCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    // Emptied while the universes are deleted, filled again by the undo.
    bitvector m_universes;
    PatchRecordContainer m_patches;
    std::vector<Archive::ObjectPtr<Universe>> m_removed;
    PendingBuilds m_pending;
};

class CreateKinetPowerSuppliesCommand : public LumekUndoCommand
{
public:
    CreateKinetPowerSuppliesCommand(LumekAppEngine *engine, const KinetPowerSupplyType &type, quint32 count);
    CreateKinetPowerSuppliesCommand(LumekAppEngine *engine,
                                    const std::multiset<VastelOperations::KinetPowerSupplyDescription> &descriptions);
    ~CreateKinetPowerSuppliesCommand() override;

    bool canExecute() override;
    const bitvector &supplies() const { return m_supplies; }
    const bitvector &universes() const { return m_universeSet; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;

private:
    std::vector<VastelOperations::KinetPowerSupplyDescription> m_descriptions;
    quint64 m_portCount = 0;
    bitvector m_supplies;
    bitvector m_universeSet;
    Archive::EditUndoData m_undo;
};

class DeleteKinetPowerSuppliesCommand : public LumekUndoCommand
{
public:
    DeleteKinetPowerSuppliesCommand(LumekAppEngine *engine, const bitvector &supplies);
    ~DeleteKinetPowerSuppliesCommand() override;

    bool canExecute() override;
    const bitvector &universes() const { return m_universeSet; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    bitvector m_supplies;
    bitvector m_universeSet;
    PatchRecordContainer m_patches;
    PendingBuilds m_pending;
    Archive::EditUndoData m_undo;
};

class SetKinetPowerSupplyAddressCommand : public ArchiveCommand
{
public:
    SetKinetPowerSupplyAddressCommand(quint32 supplyId, quint32 address);
    ~SetKinetPowerSupplyAddressCommand() override;

    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    void swap();

    quint32 m_supply;
    quint32 m_address;
};
