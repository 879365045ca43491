#pragma once

// The undoable edits of stations: creating one from a model or as a copy,
// deleting a set, moving them within or between spaces, setting the serial
// number of a station's remote device and assigning touch-station skins to
// tags. Create and delete keep the removed objects themselves, so that undo
// and redo bring them back under their own ids and numbers.

#include "orbisk/commands/lumek_undo_command.h"
#include "orbisk/commands/tracked_renumber_command.h"

#include "lx_gui/operations/station_operations.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QPointF>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class StationLibrary;

class AbstractCreateStationCommand : public LumekUndoCommand
{
public:
    // The engine's station library; the engine installs it when it starts.
    using StationLibrarySource = std::function<const StationLibrary *(LumekAppEngine *engine)>;
    static void setStationLibrarySource(StationLibrarySource source);
    // Selects a new station as the application selects one: with its remote
    // device and alone, so that no controller or other kind stays selected
    // beside it. The engine installs it; without it only the station and
    // device selections are replaced.
    using StationSelector = std::function<void(LumekAppEngine *engine, Archive::ObjectId station)>;
    static void setStationSelector(StationSelector selector);

    AbstractCreateStationCommand(const QString &text, const QUuid &modelId, const SpaceLocation &location,
                                 LumekAppEngine *engine);
    ~AbstractCreateStationCommand() override;

    // A known model, room for the station and, for a networked model, for
    // its remote device; then the source.
    bool canExecute() override;
    // -1 until the first run.
    qint32 stationId() const { return m_stationId; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

    virtual bool checkSource(VastelOperations::StationParameters &stationTemplate);
    virtual Archive::ObjectId buildStation(const VastelOperations::StationParameters &stationTemplate) = 0;

private:
    VastelOperations::StationParameters m_template;
    qint32 m_stationId = -1;
    VastelOperations::RemovedStation m_snapshot;
};

class CreateStationCommand : public AbstractCreateStationCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    CreateStationCommand(const QUuid &modelId, const SpaceLocation &location, LumekAppEngine *engine);

protected:
    Archive::ObjectId buildStation(const VastelOperations::StationParameters &stationTemplate) override;
};

class CopyStationCommand : public AbstractCreateStationCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // A source that is gone leaves no model, which refuses the command.
    CopyStationCommand(Archive::ObjectId sourceStationId, const SpaceLocation &location, LumekAppEngine *engine);

protected:
    bool checkSource(VastelOperations::StationParameters &stationTemplate) override;
    Archive::ObjectId buildStation(const VastelOperations::StationParameters &stationTemplate) override;

private:
    Archive::ObjectId m_source;
};

class DeleteStationCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    DeleteStationCommand(const bitvector &stations, LumekAppEngine *engine);
    ~DeleteStationCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;

private:
    bitvector m_stations;
    std::vector<VastelOperations::RemovedStation> m_removed;
};

// A station's user number. The tracker keeps one number set for all
// stations; the station's own number counts as free.
class SetStationNumberCommand : public TrackedRenumberCommand<Station, &Station::identity>
{
public:
    SetStationNumberCommand(Archive::ObjectId station, quint32 number, const QString &text)
        : TrackedRenumberCommand(text, station, number, true)
    {
    }
};

class SetStationPositionCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Stations keep the coordinates not given and stay inside their space.
    SetStationPositionCommand(const bitvector &stations, std::optional<qreal> x, std::optional<qreal> y);
    ~SetStationPositionCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    SetStationPositionCommand();
    // As the scene's: to a wanted place exactly, by a step in whole units.
    void addMove(Archive::ObjectId stationId, const std::function<QPointF(const QPointF &current)> &wanted);
    void addStep(Archive::ObjectId stationId, const QPointF &offset);
    void doRedo() override;
    void doUndo() override;

private:
    void keep(Archive::ObjectId stationId, const QPointF &current, const QPointF &target);

    std::map<Archive::ObjectId, QPointF> m_positions;
};

class OffsetStationPositionCommand : public SetStationPositionCommand
{
public:
    OffsetStationPositionCommand(const bitvector &stations, const QPointF &offset);
};

class SetStationSpaceLocationCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Each station keeps its place on the plan in the target space.
    SetStationSpaceLocationCommand(const bitvector &stations, Archive::ObjectId space, LumekAppEngine *engine);
    SetStationSpaceLocationCommand(const VastelOperations::StationPlacements &locations, LumekAppEngine *engine,
                                   const QString &text);
    ~SetStationSpaceLocationCommand() override;

    bool canExecute() override;
    const VastelOperations::StationPlacements &locations() const { return m_locations; }

protected:
    void doRedo() override;
    void doUndo() override;

private:
    VastelOperations::StationPlacements m_locations;
    Archive::EditUndoData m_undo;
};

class SetStationSerialNumber : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // A serial number belongs to one remote device of a kind: the device of
    // the same kind that held it loses it.
    SetStationSerialNumber(LumekAppEngine *engine, Archive::ObjectId stationId, const QString &serial,
                           QUndoCommand *parent = nullptr);
    ~SetStationSerialNumber() override;

    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    void firstRedo();

    Archive::ObjectId m_station;
    Archive::ObjectId m_device;
    QString m_serial;
    Archive::EditUndoData m_undo;
};

class SetTouchStationTaggedSkinMapCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    using TaggedSkins = std::map<quint32, quint8>;

    // Only the touch stations of the set take the map.
    SetTouchStationTaggedSkinMapCommand(const bitvector &stations, const TaggedSkins &skins);
    ~SetTouchStationTaggedSkinMapCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    void swap();

    std::map<Archive::ObjectId, TaggedSkins> m_skins;
};
