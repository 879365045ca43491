#pragma once

// Undoable edits of project-wide records: the remote-site connection, the
// direct-connect addresses, the optional feature switches and the state of
// the guidance suggestions.

#include "orbisk/commands/lumek_undo_command.h"

#include "lx_objects/project_cloud_connection.h"

#include <QCoreApplication>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>

class SetCloudConnectionCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetCloudConnectionCommand)

public:
    // Null disconnects the project from its site.
    SetCloudConnectionCommand(std::shared_ptr<ProjectCloudLink> connection, LumekAppEngine *engine);
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }

private:
    std::shared_ptr<ProjectCloudLink> m_connection;
    Archive::EditUndoData m_undo;
};

class AddDirectConnectAddressCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(AddDirectConnectAddressCommand)

public:
    explicit AddDirectConnectAddressCommand(const QString &address, QUndoCommand *parent = nullptr);
    // Refuses a duplicate and what the address pattern does not match.
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    QString m_address;
};

class RemoveDirectConnectAddressCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(RemoveDirectConnectAddressCommand)

public:
    explicit RemoveDirectConnectAddressCommand(const QString &address, QUndoCommand *parent = nullptr);
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    QString m_address;
};

class EditGuiFeaturesCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Holds the feature only when its state differs from the new one.
    EditGuiFeaturesCommand(int feature, int state, QUndoCommand *parent = nullptr);
    bool canExecute() override;
    // Whether the edit may run at all; subclasses may narrow it.
    virtual bool isApplicable() const { return true; }

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    std::map<int, int> m_states;
};

class MarkSuggestionAsDoneCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    MarkSuggestionAsDoneCommand(const QUuid &suggestion, bool done, LumekAppEngine *engine);
    bool canExecute() override;

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    QUuid m_suggestion;
    bool m_done;
};

class SetSuggestionIgnoredCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetSuggestionIgnoredCommand(const QUuid &suggestion, bool ignored, LumekAppEngine *engine);
    bool canExecute() override;

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    QUuid m_suggestion;
    bool m_ignored;
};
