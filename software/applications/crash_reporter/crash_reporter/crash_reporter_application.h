#pragma once

#include <QApplication>

#include <memory>

class CrashReporter;

// The reporter program's application object: names, "connected" for the monitor, then the
// report on the first turn of the event loop.
class VastelCrashReporterApplication : public QApplication
{
    Q_OBJECT
public:
    VastelCrashReporterApplication(int& argc, char** argv);
    ~VastelCrashReporterApplication() override;

    bool event(QEvent* event) override;
    CrashReporter& reporter() { return *m_reporter; }

private:
    std::unique_ptr<CrashReporter> m_reporter;
    QEvent::Type m_startUpType;
};
