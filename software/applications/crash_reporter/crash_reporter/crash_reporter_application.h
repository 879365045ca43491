#pragma once

#include "tarnix_core/util/software_version.h"

#include <QApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdint>
#include <functional>
#include <memory>

class CrashReportDialog;
class Mailgun;
class VersionedSettings;

// The reporter program: takes over the crashed program's block from the monitor, reads the
// hand-over, packs the project and runs the report dialog.
class VastelCrashReporterApplication : public QApplication
{
    Q_OBJECT
public:
    static const SoftwareVersion REPORTER_VERSION;

    VastelCrashReporterApplication(int& argc, char** argv);
    ~VastelCrashReporterApplication() override;

    bool event(QEvent* event) override;

    QString reportFileName() const;
    bool writeReportArchive(const QString& destination);
    bool packProject();

    void saveReport();
    void emailReport();
    void onMailStatus(bool success);

    // Asks where the report goes (the save-file dialog); empty when nothing is to be written.
    std::function<QString(QWidget* parent, const QString& defaultName)> chooseReportDestination;

    CrashReportDialog* reportDialog() const { return dialog.get(); }
    VersionedSettings& settings() { return *m_settings; }
    const QString& handOverDumpPath() const { return dumpPath; }

private:
    void readHandOverFile();
    void setUpAppearance();
    void showReportDialog();
    QString settingText(const QString& key, const QString& fallback);

    uint32_t processId = 0;
    QString dumpPath;
    QDateTime crashTime;
    QStringList outputLog;
    bool sendingInProgress = false;
    std::unique_ptr<QTemporaryFile> projectFile;
    std::unique_ptr<CrashReportDialog> dialog;
    Mailgun* mailer = nullptr;
    std::unique_ptr<VersionedSettings> m_settings;
    QEvent::Type m_startUpType;
    bool m_projectTooLarge = false;
};
