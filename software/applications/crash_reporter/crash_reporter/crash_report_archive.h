#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstddef>

struct SharedClientInfo;
class QFileDevice;

// A text field of the crashed program's block: UTF-8 up to its first zero byte, never beyond the
// field's width (the block comes from a crashed program and may hold anything).
QString crashInfoText(const char* field, size_t width);
template <size_t N>
QString crashInfoText(const char (&field)[N])
{
    return crashInfoText(field, N);
}

// Product name and version (form 1) of the crashed program, "unknown" without its block.
QString crashProductName(const SharedClientInfo* info);
QString crashProductVersion(const SharedClientInfo* info, bool dotSeparator = true);

// The dump's file name up to its first dot.
QString dumpBaseName(const QString& dumpPath);

// <product, lower case, blanks to _>_<version>_crash_report_<dump base>.cdp
QString crashReportFileName(const SharedClientInfo* info, const QString& dumpPath);

struct ReportData
{
    QDateTime crashTime;
    const SharedClientInfo* info = nullptr;
    QStringList outputLog;
    QString emailAddress;
    QString comments;
};

QByteArray crashReportXml(const ReportData& data, const QString& reportNamespace);

struct CrashReportContents
{
    QString dumpPath;
    ReportData report;
    QString reportNamespace;
    QString projectFile; // empty: no project goes along
};

// Writes the gzip-compressed tar archive: the dump, "report.xml" and the optional project. The
// destination is replaced only by a whole archive; on any failure nothing is left and false
// comes back with the reason in error.
bool writeCrashReportArchive(const QString& destination, const CrashReportContents& contents, QString* error);

enum class ProjectPackResult { Packed, NoProject, TooLarge, Failed };

// Packs the crashed program's database folder behind the header its format tag names, into the
// open, empty file. Projects whose path is not absolute, is the root or holds "..", or whose
// database name is not one plain name, are not packed. Stops once the file would pass the limit.
ProjectPackResult packCrashProject(const SharedClientInfo* info, QFileDevice& file, qint64 limit);
