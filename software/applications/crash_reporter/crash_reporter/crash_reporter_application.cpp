/*
 * Creates the reporter, announces itself on standard output and posts itself one event, so the
 * hand-over is read and the dialog shown once the event loop runs. Either way that event ends in
 * quit().
 */
#include "crash_reporter/crash_reporter_application.h"

#include "crash_monitor/crash_tool_constants.h"
#include "crash_reporter/crash_reporter.h"

#include <cstdio>

// The resources live in a static library: the linker keeps them only when named.
static void initialiseReporterResources()
{
    Q_INIT_RESOURCE(crash_reporter_fonts);
}

VastelCrashReporterApplication::VastelCrashReporterApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_startUpType(QEvent::Type(QEvent::registerEventType()))
{
    initialiseReporterResources();
    m_reporter = std::make_unique<CrashReporter>(arguments());
    // The reporter's settings take the names in force at their first use, so both are set before
    // the posted event can run.
    setOrganizationName(CrashTools::ORGANISATION_NAME);
    const QString name = m_reporter->crashedApplicationName();
    if (!name.isEmpty())
        setApplicationName(name);
    // Standard output to a pipe is buffered, so without the flush the word could stay here while
    // the dialog is open.
    std::fputs("connected\n", stdout);
    std::fflush(stdout);
    // quit() has no effect before exec() has started, hence the detour through the event queue.
    QCoreApplication::postEvent(this, new QEvent(m_startUpType));
}

VastelCrashReporterApplication::~VastelCrashReporterApplication() = default;

bool VastelCrashReporterApplication::event(QEvent* event)
{
    if (event->type() != m_startUpType)
        return QApplication::event(event);
    if (!m_reporter->readHandOverFile()) {
        QCoreApplication::quit();
        return true;
    }
    m_reporter->setUpAppearance();
    m_reporter->showReportDialog();
    QCoreApplication::quit();
    return true;
}
