#pragma once

#include <QEvent>
#include <QList>
#include <QString>

class LumekApp;

namespace ShellTest {

// The run's one application object, launched once: engine and main window
// exist. Built with the command line "orbisk_shell_tests <root>/first.kmproj".
LumekApp &app();
// The events its constructor posted, in the order the event loop took them.
const QList<QEvent::Type> &postedAtConstruction();
// The run's private folder (HOME, the XDG folders).
QString root();
// The folder of the test programs: tirnel_orbisk and tirnel_monitor.
QString binaryFolder();
// Closes the open project, if any, without asking about unsaved changes,
// and lets the closing's posted events run: a test's tear-down.
void closeProjectUnsaved();

} // namespace ShellTest
