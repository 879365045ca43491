#pragma once

#include "tarnix_core/tarnix_app/archive_command.h"

class LumekAppEngine;

// The project commands' base: an archive command that reaches the selection,
// the patch cache and the other engine services through the engine.
class LumekUndoCommand : public ArchiveCommand
{
public:
    LumekUndoCommand(const QString &text, LumekAppEngine *engine);
    ~LumekUndoCommand() override;

    LumekAppEngine *engine() const { return m_engine; }

private:
    // Borrowed.
    LumekAppEngine *m_engine;
};
