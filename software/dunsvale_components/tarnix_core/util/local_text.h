#pragma once

#include <QByteArray>
#include <QString>

namespace Tarnix {

// Text files without a byte-order mark come from machines whose 8-bit codec
// was Windows-1252; newer ones are UTF-8. Valid UTF-8 is taken as such, any
// other byte sequence as Windows-1252, so both read the same on every host.
QString decodeLocalText(const QByteArray &bytes);

} // namespace Tarnix
