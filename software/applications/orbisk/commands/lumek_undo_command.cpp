#include "orbisk/commands/lumek_undo_command.h"

LumekUndoCommand::LumekUndoCommand(const QString &text, LumekAppEngine *engine)
    : ArchiveCommand(text, nullptr), m_engine(engine)
{}

LumekUndoCommand::~LumekUndoCommand() = default;
