/*
 * Appends notes to a list owned by the caller, which must outlive its installation here.
 */
#include "orbisk/appengine/engine_log.h"

namespace {
QStringList *g_engineLog = nullptr;
}

namespace EngineLog {

void install(QStringList *log) { g_engineLog = log; }
bool active() { return g_engineLog != nullptr; }

void note(const QString &entry)
{
    if (g_engineLog)
        g_engineLog->append(entry);
}

} // namespace EngineLog
