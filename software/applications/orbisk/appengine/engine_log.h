#pragma once

#include <QString>
#include <QStringList>

// What the engine and its members did, in order: member creation ("+Name")
// and release ("-Name"), and the project steps called on members
// ("Name::operation"). Nothing is kept unless a log is installed.
namespace EngineLog {

void install(QStringList *log);
bool active();
void note(const QString &entry);

} // namespace EngineLog
