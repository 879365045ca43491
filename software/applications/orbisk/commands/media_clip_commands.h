#pragma once

// Adding media clips from files the user chose and deleting clips that
// nothing uses; the clip numbers of the media preset templates follow.

#include "orbisk/commands/lumek_undo_command.h"

#include <QCoreApplication>
#include <QStringList>

class ImportMediaClipCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(ImportMediaClipCommand)

public:
    ImportMediaClipCommand(LumekAppEngine *engine, const QStringList &files);
    // Drops files that are missing, that cannot be decoded or whose content
    // is already a media resource; refuses when none is left or the clips
    // do not fit.
    bool canExecute() override;
    const QStringList &files() const { return m_files; }
    const bitvector &clips() const { return m_clips; }

protected:
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }
    void beforeEdit() override;
    void afterEdit() override;

private:
    QStringList m_files;
    bitvector m_clips;
    Archive::EditUndoData m_undo;
    bool m_selected = false;
};

class DeleteMediaClipsCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(DeleteMediaClipsCommand)

public:
    DeleteMediaClipsCommand(const bitvector &clips, LumekAppEngine *engine);
    // Clips in use are never deleted; when some are, the user decides
    // whether the others go.
    bool canExecute() override;
    const bitvector &clips() const { return m_clips; }

protected:
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }
    void beforeEdit() override;

private:
    bitvector m_clips;
    Archive::EditUndoData m_undo;
};
