#pragma once

#include <QString>
#include <QStringList>

// What the engine and its stand-in members did, in order: member creation
// ("+Name") and release ("-Name"), and the operations called on members that
// other packages will replace ("Name::operation"). Nothing is kept unless a
// log is installed.
namespace EngineLog {

void install(QStringList *log);
bool active();
void note(const QString &entry);

} // namespace EngineLog
