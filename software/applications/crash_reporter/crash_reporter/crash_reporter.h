#pragma once

#include "tarnix_core/util/software_version.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdint>
#include <functional>
#include <memory>

class CrashReportDialog;
class Mailgun;
class VersionedSettings;

// The reporter's work after a crash: takes over the crashed program's block from the monitor,
// reads the hand-over, packs the project, runs the report dialog and saves or mails the report.
class CrashReporter : public QObject
{
    Q_OBJECT
public:
    static const SoftwareVersion REPORTER_VERSION;

    // arguments: the program, the crashed process's id, the hand-over file.
    explicit CrashReporter(const QStringList& arguments, QObject* parent = nullptr);
    ~CrashReporter() override; // removes the dump, which lies in the private crash folder

    // The crashed program's name from its block, empty without one.
    QString crashedApplicationName() const;

    // False with fewer than two arguments (nothing to report).
    bool readHandOverFile();
    void setUpAppearance();
    void showReportDialog();

    QString reportFileName() const;
    bool writeReportArchive(const QString& destination);
    bool packProject();

    void saveReport();
    void emailReport();
    void onMailStatus(bool success);

    // Asks where the report goes (the save-file dialog); empty when nothing is to be written.
    std::function<QString(QWidget* parent, const QString& defaultName)> chooseReportDestination;

    // Creates the dialog without running it.
    CrashReportDialog& createReportDialog();
    CrashReportDialog* reportDialog() const { return dialog.get(); }
    // Created on first use, under the organisation and application names set by then.
    VersionedSettings& settings();
    const QString& handOverDumpPath() const { return dumpPath; }
    const QDateTime& handOverCrashTime() const { return crashTime; }
    const QStringList& handOverOutputLog() const { return outputLog; }
    bool isSending() const { return sendingInProgress; }

private:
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
    QStringList m_arguments;
    bool m_projectTooLarge = false;
};
