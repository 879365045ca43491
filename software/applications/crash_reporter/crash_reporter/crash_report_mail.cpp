#include "crash_reporter/crash_report_mail.h"

#include "crash_monitor/crash_tool_constants.h"
#include "crash_reporter/crash_report_archive.h"
#include "tarnix_core/util/crash_client.h"

#include <QSysInfo>

CrashReportMail composeCrashReportMail(const CrashReportMailInput& input)
{
    CrashReportMail mail;
    mail.from = input.emailAddress.isEmpty() ? input.reportAddress : input.emailAddress;
    mail.to = input.reportAddress;
    if (!input.ccAddress.isEmpty())
        mail.cc.append(input.ccAddress);
    const QString product = crashProductName(input.info);
    const QString version = crashProductVersion(input.info);
    const QString base = dumpBaseName(input.dumpPath);
    mail.subject = product + QLatin1Char(' ') + version + QStringLiteral(" crash report ") + base;

    QString body;
    if (input.info) {
        body += QStringLiteral("Application: ") + product + QLatin1Char('\n');
        body += QStringLiteral("Version: ") + version + QStringLiteral(" (Revision ") +
                crashInfoText(input.info->sourceRevision) + QStringLiteral(")\n");
    }
    body += QStringLiteral("Platform: ") + QSysInfo::prettyProductName() + QLatin1Char('\n');
    body += QStringLiteral("Date/Time: ") + input.crashTime.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) +
            QLatin1Char('\n');
    body += QStringLiteral("UUID: ") + base + QLatin1Char('\n');
    body += QLatin1Char('\n') + input.comments;
    mail.text = body;

    mail.headers.append({QStringLiteral("X-User-Agent"), CrashTools::PLANTRIX_PRODUCT_ID + QLatin1Char(' ') + input.reporterVersion});
    mail.headers.append({QStringLiteral("X-Tirnel-Support-Notification"),
                         input.allowContact ? QStringLiteral("contact") : QStringLiteral("none")});
    return mail;
}
