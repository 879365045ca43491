#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// A client of a test's X server, as a window manager or a screenshot tool
// would be: it finds top-level windows by title, asks them to close and
// reads their pixels. Kept apart from Qt's own connection.
namespace XClient {

// The mapped top-level windows whose title is exactly the given one.
QList<unsigned long> windowsTitled(const QString &display, const QString &title);
// The window manager's close request (WM_DELETE_WINDOW).
bool requestClose(const QString &display, unsigned long window);
// The window's pixels; the root window (0) gives the whole screen.
QImage grab(const QString &display, unsigned long window);
// Where the window lies on the root window.
QRect geometry(const QString &display, unsigned long window);

} // namespace XClient
