#pragma once

#include <QEvent>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class LumekApp;
class QWidget;

namespace ShellTest {

// The run's one application object, launched once: engine and main window
// exist. Built with the command line "orbisk_shell_tests <root>/first.kmproj".
LumekApp &app();
// While on, a new project asks the new-project wizard as the program does;
// off, it starts from the wizard's default answers without showing it.
void setNewProjectWizardShown(bool shown);
// The events its constructor posted, in the order the event loop took them.
const QList<QEvent::Type> &postedAtConstruction();
// The run's private folder (HOME, the XDG folders).
QString root();
// The folder of the test programs: tirnel_orbisk and tirnel_monitor.
QString binaryFolder();
// Runs one test of this executable as a child whose program folder is the
// given one, where the executable is linked, so that what the program looks
// for beside itself is looked for there. The child sees inFolderChild() true.
// Gives the child's exit code (-1 when it did not end), its output in output.
int runTestFromFolder(const QString &folder, const QString &test, QString *output = nullptr);
bool inFolderChild();
// Installs the build tree under prefix as `cmake --install` does; empty when
// it did, else what went wrong with the install's output.
QString installBuildInto(const QString &prefix);
// Where a test keeps the picture of that name for a look after the run:
// the build's test_screenshots folder, made when missing.
QString shotPath(const char *name);
// Makes the window the active one, for the application and the platform
// alike, and waits until it is: a window an earlier test closed can keep the
// platform's focus, and keys then go nowhere. False when it did not become
// active.
bool activate(QWidget *window);
// Closes the open project, if any, without asking about unsaved changes,
// and lets the closing's posted events run: a test's tear-down.
void closeProjectUnsaved();
// Saves the open project as the file at path (its save dialog answered with
// it), closes it and opens the file again; false, with the failure added,
// when a step fails.
bool saveAsAndReopen(const QString &path);

// The settings (key, value) that point the services the program reaches at
// its start to a closed loopback port, as a user could: no test looks up an
// outside name.
QList<QPair<QString, QString>> loopbackServiceSettings();
// Writes them into the settings file of a program run with its own config
// folder, leaving any the test has set itself.
void writeLoopbackServiceSettings(const QString &configFolder);
// The hosts other than loopback (names and addresses) that the network
// requests and socket connections of this run have asked the application's
// proxy about, in order.
QStringList requestedHosts();
// Those of them that are names the resolver would be asked for, each once.
QStringList outsideHostNames();
// A name the test's own hosts file gives a loopback address: looked up,
// and not counted as outside.
void allowLoopbackName(const QString &host);

} // namespace ShellTest
