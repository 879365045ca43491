#pragma once

#include <QString>
#include <QtGlobal>

namespace DisplayNames {
// The label of a universe protocol kind; the flag asks for the alternate sACN label.
QString protocolName(quint16 kind, bool alternate = false);
} // namespace DisplayNames
