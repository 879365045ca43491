// The crashed program's block as the reporter reads it: any 436 bytes.
#include "crash_reporter/crash_report_archive.h"
#include "crash_reporter/crash_report_mail.h"
#include "tarnix_core/util/crash_client.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Results are dropped on purpose: a run fails when one of the calls crashes or a sanitizer stops
// it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SharedClientInfo info;
    std::memset(&info, 0, sizeof info);
    // A short input leaves the rest of the block zero and a long one is cut: 10 bytes of input
    // fill bytes 0 to 9.
    std::memcpy(&info, data, size < sizeof info ? size : sizeof info);
    const QString dump = QStringLiteral("/run/x/1-2-3.dmp");
    crashReportFileName(&info, dump);
    ReportData report;
    report.info = &info;
    report.crashTime = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    crashReportXml(report, QStringLiteral("urn:fuzz"));
    CrashReportMailInput mail;
    mail.info = &info;
    mail.dumpPath = dump;
    composeCrashReportMail(mail);
    return 0;
}
