#include "orbisk/shell/lumek_gui.h"

#include "orbisk/appengine/engine_log.h"

LumekGui::LumekGui(LumekApp *app, LumekAppEngine *engine) : m_app(app), m_engine(engine)
{
    setObjectName(QStringLiteral("LumekGui"));
    setWindowTitle(QStringLiteral("Orbisk"));
}

void LumekGui::buildLayout() { resize(960, 600); }

void LumekGui::onSelectionChanged(const IdChangeSet &, const IdChangeSet &)
{
    EngineLog::note(QStringLiteral("LumekGui::onSelectionChanged"));
}

bool LumekGui::filterWalkthroughEvent(QObject *, QEvent *) { return false; }
