#pragma once

// A timeline's length with its editor's visible range kept inside it, and
// the capacity checks of timelines and pixel matrices that commands run
// before they create them.

#include <QtGlobal>

class Timeline;

namespace VastelOperations {

// Inside the caller's edit; answers the previous length.
qint32 setTimelineLength(Timeline &timeline, qint32 length);

} // namespace VastelOperations

bool confirmTimelineCapacity(quint64 n);
bool confirmPixelMatrixCapacity(quint64 n);
