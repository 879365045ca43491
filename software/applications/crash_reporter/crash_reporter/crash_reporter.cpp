#include "crash_reporter/crash_reporter.h"

#include "crash_monitor/crash_hand_over.h"
#include "crash_monitor/crash_tool_constants.h"
#include "crash_reporter/crash_report_archive.h"
#include "crash_reporter/crash_report_dialog.h"
#include "crash_reporter/crash_report_mail.h"
#include "lumek_style/lumek_style.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/tarnix_app/file_dialogs.h"
#include "tarnix_core/util/crash_client.h"
#include "tarnix_core/util/mailgun.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

const QString REPORTER_MAIL_DOMAIN_KEY = QStringLiteral("Mail/SendingDomain");
const QString REPORTER_MAIL_KEY_KEY = QStringLiteral("Mail/ApiKey");
const QString REPORTER_MAIL_URL_KEY = QStringLiteral("Mail/ServiceUrl");
const QString REPORTER_MAIL_ADDRESS_KEY = QStringLiteral("Mail/CrashReportAddress");
const QString REPORTER_NAMESPACE_KEY = QStringLiteral("CrashReport/Namespace");

} // namespace

const SoftwareVersion CrashReporter::REPORTER_VERSION(1, 0, 1);

CrashReporter::CrashReporter(const QStringList& arguments, QObject* parent) : QObject(parent), m_arguments(arguments)
{
    if (arguments.size() >= 2) {
        processId = arguments[1].toUInt();
        // The block belongs to the crashed program: keep what it holds.
        setCrashInfoKey(processId, CrashClient::KEEP_CONTENTS);
    }
    chooseReportDestination = [](QWidget* parent, const QString& defaultName) {
        return chooseSaveFile(parent, tr("Choose a location for the crash report"), tr("Crash report"),
                              QStringLiteral("cdp"), defaultName,
                              DialogLocation{QStringLiteral("File/LastCrashReport"), QStandardPaths::DocumentsLocation,
                                             QString()},
                              ConfirmOverwrite);
    };
}

CrashReporter::~CrashReporter()
{
    // Only a dump in the private crash folder is ours to remove.
    if (!dumpPath.isEmpty() && isInCrashToolsFolder(dumpPath))
        QFile::remove(dumpPath);
    dialog.reset();
    projectFile.reset();
}

QString CrashReporter::crashedApplicationName() const
{
    const SharedClientInfo* info = crashInfoSharedMemory();
    return info ? crashInfoText(info->applicationName) : QString();
}

VersionedSettings& CrashReporter::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<VersionedSettings>(REPORTER_VERSION);
    return *m_settings;
}

bool CrashReporter::readHandOverFile()
{
    if (m_arguments.size() < 3)
        return false;
    const QString path = m_arguments[2];
    // Only a hand-over in the private crash folder is read and removed: a name from the command
    // line must not make us delete or trust anything else.
    if (isInCrashToolsFolder(path)) {
        QFile file(path);
        CrashHandOver handOver;
        if (file.open(QIODevice::ReadOnly) && readCrashHandOver(file, handOver)) {
            if (isInCrashToolsFolder(handOver.dumpPath))
                dumpPath = handOver.dumpPath;
            crashTime = handOver.crashTime;
            outputLog = handOver.outputLog;
        }
        file.close();
        QFile::remove(path);
    }
    return true;
}

void CrashReporter::setUpAppearance()
{
    QDir::setSearchPaths(QStringLiteral("tnrl"), {QStringLiteral(":/light"), QStringLiteral(":/")});
    QDirIterator fonts(QStringLiteral("tnrl:/fonts"));
    while (fonts.hasNext()) {
        QFile font(fonts.next());
        if (font.open(QIODevice::ReadOnly))
            QFontDatabase::addApplicationFontFromData(font.readAll());
    }
    auto* style = new LumekStyle;
    QApplication::setStyle(style);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans"), 10));
    QApplication::setPalette(style->standardPalette());
}

CrashReportDialog& CrashReporter::createReportDialog()
{
    const bool packed = packProject();
    dialog = std::make_unique<CrashReportDialog>(settings());
    if (packed && projectFile)
        dialog->setProjectFile(projectFile->fileName());
    else if (m_projectTooLarge)
        dialog->setProjectTooLarge();
    connect(dialog.get(), &CrashReportDialog::saveButtonClicked, this, &CrashReporter::saveReport);
    connect(dialog.get(), &CrashReportDialog::emailButtonClicked, this, &CrashReporter::emailReport);
    return *dialog;
}

void CrashReporter::showReportDialog()
{
    createReportDialog().exec();
}

bool CrashReporter::packProject()
{
    const SharedClientInfo* info = crashInfoSharedMemory();
    if (!info || crashInfoText(info->projectPath).isEmpty())
        return false;
    projectFile = std::make_unique<QTemporaryFile>(crashToolsFolder() + QStringLiteral("/project.XXXXXX"));
    if (crashToolsFolder().isEmpty() || !projectFile->open()) {
        projectFile.reset();
        return false;
    }
    const ProjectPackResult result = packCrashProject(info, *projectFile, CrashReportDialog::PROJECT_SIZE_LIMIT);
    if (result != ProjectPackResult::Packed) {
        // A partial file is never offered.
        projectFile.reset();
        m_projectTooLarge = result == ProjectPackResult::TooLarge;
        return false;
    }
    return true;
}

QString CrashReporter::reportFileName() const
{
    return crashReportFileName(crashInfoSharedMemory(), dumpPath);
}

QString CrashReporter::settingText(const QString& key, const QString& fallback)
{
    return settings().value(key, fallback, true).toString();
}

bool CrashReporter::writeReportArchive(const QString& destination)
{
    CrashReportContents contents;
    contents.dumpPath = dumpPath;
    contents.report.crashTime = crashTime;
    contents.report.info = crashInfoSharedMemory();
    contents.report.outputLog = outputLog;
    contents.report.emailAddress = dialog ? dialog->emailAddress() : QString();
    contents.report.comments = dialog ? dialog->comments() : QString();
    contents.reportNamespace = settingText(REPORTER_NAMESPACE_KEY, QStringLiteral("http://www.tirnel.example/crashreport"));
    if (dialog && dialog->includeProject() && projectFile)
        contents.projectFile = projectFile->fileName();
    QString error;
    if (!writeCrashReportArchive(destination, contents, &error)) {
        qDebug("%s", qPrintable(error));
        return false;
    }
    return true;
}

void CrashReporter::saveReport()
{
    const QString path = chooseReportDestination ? chooseReportDestination(QApplication::activeWindow(), reportFileName()) : QString();
    if (path.isEmpty())
        return;
    if (!writeReportArchive(path))
        QMessageBox::warning(QApplication::activeWindow(), tr("Crash Reporter"), tr("The crash report could not be saved to %1.").arg(path));
}

void CrashReporter::emailReport()
{
    if (sendingInProgress)
        return;
    sendingInProgress = true;
    if (dialog) {
        dialog->sending = true;
        dialog->updateButtons();
    }
    if (!mailer) {
        Mailgun::setServiceUrl(QUrl(settingText(REPORTER_MAIL_URL_KEY, Mailgun::serviceUrl().toString())));
        mailer = new Mailgun(settingText(REPORTER_MAIL_DOMAIN_KEY, QStringLiteral("mail.tirnel.example")),
                             settingText(REPORTER_MAIL_KEY_KEY, QString()), this);
        connect(mailer, &Mailgun::mailStatus, this, &CrashReporter::onMailStatus);
    }
    CrashReportMailInput input;
    input.info = crashInfoSharedMemory();
    input.dumpPath = dumpPath;
    input.crashTime = crashTime;
    input.emailAddress = dialog ? dialog->emailAddress() : QString();
    input.comments = dialog ? dialog->comments() : QString();
    input.allowContact = dialog && dialog->allowContact();
    input.reportAddress = settingText(REPORTER_MAIL_ADDRESS_KEY, QStringLiteral("crash-reports@tirnel.example"));
    input.reporterVersion = REPORTER_VERSION.toString(true);
    const CrashReportMail mail = composeCrashReportMail(input);

    // The archive holds process memory: it is staged in the private folder, not the shared one.
    const QString folder = crashToolsFolder();
    const QString path = folder + QLatin1Char('/') + reportFileName();
    if (folder.isEmpty() || !writeReportArchive(path)) {
        // A report without its archive is no report.
        onMailStatus(false);
        return;
    }
    mailer->send(mail.from, mail.to, mail.subject, mail.text, {path}, mail.cc, {}, mail.headers);
    // The post has the file open and reads it from its handle.
    QFile::remove(path);
}

void CrashReporter::onMailStatus(bool success)
{
    if (success)
        QMessageBox::information(QApplication::activeWindow(), tr("Crash Reporter"), tr("Message sent ok"), QMessageBox::Ok);
    else
        QMessageBox::warning(QApplication::activeWindow(), tr("Crash Reporter"), tr("Message send failed"));
    if (dialog) {
        dialog->sending = false;
        dialog->updateButtons();
    }
    sendingInProgress = false;
}
