#pragma once

// Edits of the project's controller (object 0 of the controller array): the
// device it is, its GPIO inputs, its VLAN tag, DMX mirroring, and the
// simple Ethernet API record.

#include "orbisk/commands/lumek_undo_command.h"

#include "lx_objects/controller.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <optional>

class AssignDeviceToControllerCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // The capacity is the channels the chosen controller drives; it becomes
    // the project's channel limit, the word the stream keeps after the kind.
    AssignDeviceToControllerCommand(const QString &serial, quint32 capacity, const bitvector &universes,
                                    LumekAppEngine *engine);
    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }
    void afterEdit() override { queueBuilds(m_pending); }

private:
    QString m_serial;
    quint32 m_capacity;
    bitvector m_universes;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};

class ConfigureGpioInputPortsCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    static constexpr quint8 MaxMode = 2;
    static constexpr quint8 MaxHighThreshold = 240;

    // Mode (0 analog, 1 digital, 2 contact closure), low and high threshold.
    ConfigureGpioInputPortsCommand(const GpioInputPort &first, const GpioInputPort &second, LumekAppEngine *engine);
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }

private:
    std::array<GpioInputPort, 2> m_ports;
    Archive::EditUndoData m_undo;
};

class SetControllerVlanTagCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    explicit SetControllerVlanTagCommand(quint16 tag, QUndoCommand *parent = nullptr);
    bool canExecute() override;
    int id() const override { return commandIdOf<SetControllerVlanTagCommand>(); }
    // Successive tag changes are one step back to the tag before the first.
    bool mergeWithNewer(const QUndoCommand *) override { return true; }

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    quint16 m_tag;
};

// Mirroring takes the second DMX universe (key 1, 1) away; switching it off
// brings one back.
class SetDmxMirroredCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetDmxMirroredCommand(bool mirrored, LumekAppEngine *engine);
    // Also false, silently, when the project contradicts the flag: mirroring
    // asked for while the universe is absent, or switched off while it exists.
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }
    void beforeEdit() override;
    void afterEdit() override
    {
        std::swap(m_toRemove, m_created);
        queueBuilds(m_pending);
    }

private:
    bool m_mirrored;
    Archive::ObjectId m_toRemove = Archive::INVALID_OBJECT;
    Archive::ObjectId m_created = Archive::INVALID_OBJECT;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};

class ConfigureSimpleEthernetApiCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    static constexpr quint16 LowestPort = 1025;

    explicit ConfigureSimpleEthernetApiCommand(LumekAppEngine *engine);
    bool canExecute() override;

    // Only the values given are applied.
    std::optional<bool> enabled;
    std::optional<quint16> listenPort;
    std::optional<bool> feedbackEnabled;
    std::optional<quint32> feedbackAddress;
    std::optional<quint16> feedbackPort;

protected:
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }

private:
    Archive::EditUndoData m_undo;
};
