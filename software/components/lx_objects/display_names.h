#pragma once

#include <QString>
#include <QtGlobal>

namespace DisplayNames {
// The label of a universe protocol kind; the flag asks for the alternate sACN label.
QString protocolName(quint16 kind, bool alternate = false);
// The object's own name, else the numbered default (isDefault set then);
// withNumber prefixes the number and ": ". Read from the committed view of
// the current database; an absent object or id -1 gives an empty text.
QString timelineName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString staticSceneName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString spaceName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
QString tagName(qint32 id, bool *isDefault = nullptr);
// A scene of kind 3 is always "Off", without a number.
QString sceneName(qint32 id, bool withNumber = false, bool *isDefault = nullptr);
// The trigger's own name, else "Trigger <number>".
QString triggerName(qint32 id);
} // namespace DisplayNames
