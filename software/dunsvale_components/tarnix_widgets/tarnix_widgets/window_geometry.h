#pragma once

#include <QRect>
#include <QString>

class QWidget;
class VersionedSettings;

namespace Tarnix {

// Where a top-level window was: "Geometry/" + key + "/" (just "Geometry/"
// with an empty key) + "Position", "Size" and "Maximised", in the settings
// of the running version (older versions' values inherited).
QString geometryKeyPrefix(const QString &windowKey);

// Puts the window back where it was, or at the default rectangle. An empty
// default is made from the size hint (else 1024 x 768 scaled for the screen),
// cut to and centred on the screen of centreOn, the parent or the primary
// screen, and written back. A stored place that no screen shows any more is
// centred on the primary screen; unreadable stored values count as absent.
void restoreGeometry(VersionedSettings &settings, QWidget *widget, const QString &windowKey, QRect &defaultRect,
                     QWidget *centreOn = nullptr);
void saveGeometry(VersionedSettings &settings, QWidget *widget, const QString &windowKey);

} // namespace Tarnix

using Tarnix::restoreGeometry;
using Tarnix::saveGeometry;
