#include "orbisk/appengine/engine_stand_ins.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/project/installed_folders.h"

#include "lx_engine/playback/space_state.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/running_version.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSvgRenderer>

void StandIn::record(const char *operation) const
{
    if (EngineLog::active())
        EngineLog::note(QString::fromLatin1(m_name) + QStringLiteral("::") + QString::fromLatin1(operation));
}

// For operation names put together at run time; the note has the same form as above.
void StandIn::record(const QString &operation) const
{
    if (EngineLog::active())
        EngineLog::note(QString::fromLatin1(m_name) + QStringLiteral("::") + operation);
}

// The entry is logged as given, without a member name in front.
void pendingOperation(const char *entry)
{
    if (EngineLog::active())
        EngineLog::note(QString::fromLatin1(entry));
}

void applyProjectServiceSettings()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("applyProjectServiceSettings"));
}

void resetProjectServiceSettings()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("resetProjectServiceSettings"));
}

std::unique_ptr<QAction> placeholderAction(const char *context, const char *text)
{
    // A null text is not translated and gives an action with an empty label.
    auto action = std::make_unique<QAction>(text ? QCoreApplication::translate(context, text) : QString());
    action->setEnabled(false);
    return action;
}

void SelectionStandIn::onSelectionChanged(const IdChangeSet &, const IdChangeSet &) { record("onSelectionChanged"); }

PropertyModelStandIn::PropertyModelStandIn(const char *name) : SelectionStandIn(name) {}
// Destroys the actions in the map, which needs the complete QAction included above.
PropertyModelStandIn::~PropertyModelStandIn() = default;

QAction *PropertyModelStandIn::action(int32_t id) const
{
    const auto found = m_actions.find(id);
    // The map keeps ownership, so callers must not delete the result; an unknown id gives null.
    return found == m_actions.end() ? nullptr : found->second.get();
}

void PropertyModelStandIn::addPlaceholderAction(int32_t id, const char *context, const char *text)
{
    // Adding an id again releases its former action, so a pointer obtained earlier for that id
    // must no longer be used.
    m_actions[id] = placeholderAction(context, text);
}





