/*
 * Lets a generic command run without any condition unless a subclass overrides canExecute.
 */
#include "tarnix_core/tarnix_app/generic_command.h"

GenericCommand::GenericCommand(const QString &text, QUndoCommand *parent) : QUndoCommand(text, parent) {}

GenericCommand::~GenericCommand() = default;

bool GenericCommand::canExecute()
{
    return true;
}
