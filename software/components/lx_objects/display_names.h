#pragma once

#include <QString>
#include <QtGlobal>

namespace DisplayNames {
// The label of a universe protocol kind; the flag asks for the alternate sACN label.
QString protocolName(quint16 kind, bool alternate = false);
// The object's own name, else the default with its number; read from the
// committed view of the database (empty when the object is absent).
QString timelineName(quint32 timelineId, quint32 dbId = 0);
QString staticSceneName(quint32 sceneId, quint32 dbId = 0);
} // namespace DisplayNames
