/*
 * Builds the crash report, a tar.gz with the dump, an XML description and, where there is one, the
 * project, and can pack a project by itself under a size limit. Both ways take their details from
 * SharedClientInfo, whose fixed-width text fields are read through crashInfoText. The report goes
 * to a durable file that is committed only after the archive has closed without error. The packed
 * project is streamed through ReportLimitedDevice into a file the caller has opened, and there a
 * failure can leave part of the output behind.
 */
#include "crash_reporter/crash_report_archive.h"

#include "os/durable_file.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/util/crash_client.h"
#include "tarnix_core/util/software_version.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>
#include <QXmlStreamWriter>

#include <cstring>

namespace {

constexpr uint32_t REPORT_TAG_WREL = 0x5772656Cu;
constexpr uint32_t REPORT_TAG_OLVO = 0x4F6C766Fu;

// The tag as its four letters stand in the block.
uint32_t reportFormatTag(const SharedClientInfo& info)
{
    // Put together low byte first, so the result is the same on any machine: the bytes 6C 65 72 57
    // give 0x5772656C.
    uint8_t bytes[4];
    std::memcpy(bytes, &info.formatTag, 4);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Passes writes through to the file until the limit would be passed, then refuses them.
class ReportLimitedDevice : public QIODevice
{
public:
    // Keeps a reference, so the target must outlive this device and already be open for writing.
    ReportLimitedDevice(QIODevice& target, qint64 limit) : m_target(target), m_limit(limit) {}
    bool isSequential() const override { return true; }
    // Lets the caller tell a refused write from any other failure.
    bool limitReached() const { return m_limitReached; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // A block is refused whole: with a limit of 100 and 90 written, 20 more bytes are turned
        // away and the file stays at 90. Reaching exactly 100 is allowed.
        if (m_written + size > m_limit) {
            m_limitReached = true;
            return -1;
        }
        const qint64 n = m_target.write(data, size);
        // Counts what the target took, which may be less than was offered.
        if (n > 0)
            m_written += n;
        return n;
    }

private:
    QIODevice& m_target;
    qint64 m_limit;
    qint64 m_written = 0;
    bool m_limitReached = false;
};

// Accepts a single path component only, so that joining it to a folder cannot lead out of that
// folder.
bool reportPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/'));
}

} // namespace

QString crashInfoText(const char* field, size_t width)
{
    // A field filled to its last byte has no terminator: 8 letters in a field of 8 give all 8,
    // while 3 letters and a zero give 3.
    const void* end = std::memchr(field, 0, width);
    const size_t length = end ? size_t(static_cast<const char*>(end) - field) : width;
    return QString::fromUtf8(field, int(length));
}

QString crashProductName(const SharedClientInfo* info)
{
    return info ? crashInfoText(info->productName) : QStringLiteral("unknown");
}

QString crashProductVersion(const SharedClientInfo* info, bool dotSeparator)
{
    if (!info)
        return QStringLiteral("unknown");
    const QByteArray bytes(reinterpret_cast<const char*>(info->softwareVersion), 4);
    return SoftwareVersion::fromByteArray(bytes).toString(dotSeparator);
}

QString dumpBaseName(const QString& dumpPath)
{
    const QString name = QFileInfo(dumpPath).fileName();
    // Cuts at the first dot, not the last: 1-2-3.dmp gives 1-2-3, and a.b.dmp gives a.
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString crashReportFileName(const SharedClientInfo* info, const QString& dumpPath)
{
    // A product "Foo Bar" with the dump 1-2-3.dmp gives foo_bar_, the version, then
    // _crash_report_1-2-3.cdp. Without client info both name and version read "unknown".
    QString name = crashProductName(info).toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QLatin1Char('_') + crashProductVersion(info) + QStringLiteral("_crash_report_") +
           dumpBaseName(dumpPath) + QStringLiteral(".cdp");
}

QByteArray crashReportXml(const ReportData& data, const QString& reportNamespace)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    // Must come before the root element to be declared on it. The child elements are written
    // without the namespace.
    xml.writeNamespace(reportNamespace);
    xml.writeStartElement(reportNamespace, QStringLiteral("CrashReport"));
    xml.writeTextElement(QStringLiteral("Date"), data.crashTime.toString(QStringLiteral("dd/MM/yyyy")));
    xml.writeTextElement(QStringLiteral("Time"), data.crashTime.toString(QStringLiteral("hh:mm:ss")));
    xml.writeStartElement(QStringLiteral("ApplicationInfo"));
    // Without client info the values here are empty, not "unknown", and the version text is just "
    // (Revision )".
    xml.writeTextElement(QStringLiteral("Application"), data.info ? crashInfoText(data.info->productName) : QString());
    const QString revision = data.info ? crashInfoText(data.info->sourceRevision) : QString();
    xml.writeTextElement(QStringLiteral("Version"), (data.info ? crashProductVersion(data.info, false) : QString()) +
                                                        QStringLiteral(" (Revision ") + revision + QLatin1Char(')'));
    xml.writeTextElement(QStringLiteral("CPU"), QSysInfo::currentCpuArchitecture());
    xml.writeTextElement(QStringLiteral("Platform"), QSysInfo::prettyProductName());
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("OutputLog"));
    for (const QString& entry : data.outputLog)
        xml.writeTextElement(QStringLiteral("Entry"), entry);
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("EmailAddress"), data.emailAddress);
    xml.writeTextElement(QStringLiteral("Comments"), data.comments);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool writeCrashReportArchive(const QString& destination, const CrashReportContents& contents, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Both checks come before the destination is opened, so a refused report does not touch an
    // existing file.
    if (!contents.report.info)
        return fail(QStringLiteral("Error: cannot access shared memory segment"));
    if (contents.dumpPath.isEmpty() || !QFileInfo(contents.dumpPath).isFile())
        return fail(QStringLiteral("Error: dump file not found"));

    Os::DurableFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Error: cannot open destination file"));
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &out, FileArchive::TarGz)) {
        out.discard();
        return fail(QStringLiteral("Error: cannot start the archive"));
    }
    // From here ok carries the first failure along, and later entries are skipped once it is
    // false.
    bool ok = archive.add(contents.dumpPath);
    ok = ok && archive.addData(crashReportXml(contents.report, contents.reportNamespace), QStringLiteral("report.xml"));
    // A project that is missing is no error; the report is then written without it.
    if (ok && !contents.projectFile.isEmpty() && QFileInfo::exists(contents.projectFile)) {
        const QString extension = crashInfoText(contents.report.info->projectExtension);
        // Named after the dump and not the project file, so 1-2-3.dmp is joined by 1-2-3 with the
        // product's extension.
        ok = archive.add(contents.projectFile, dumpBaseName(contents.dumpPath) + QLatin1Char('.') + extension);
    }
    // close stands first so that it runs even after a failure. It has to finish the archive before
    // the file is committed.
    ok = archive.close() && ok;
    if (!ok) {
        out.discard();
        return fail(QStringLiteral("Error: cannot write the archive"));
    }
    if (!out.commit())
        return fail(QStringLiteral("Error: cannot write the destination file"));
    return true;
}

ProjectPackResult packCrashProject(const SharedClientInfo* info, QFileDevice& file, qint64 limit)
{
    if (!info)
        return ProjectPackResult::NoProject;
    const QString projectPath = crashInfoText(info->projectPath);
    const QString database = crashInfoText(info->databaseName);
    // The path must be absolute, not the root and without a ".." component: /x/../y is refused,
    // while /x/a..b passes because whole components are compared.
    if (projectPath.isEmpty() || !QDir::isAbsolutePath(projectPath) || QDir::cleanPath(projectPath) == QLatin1String("/") ||
        projectPath.split(QLatin1Char('/')).contains(QStringLiteral("..")) || !reportPlainName(database))
        return ProjectPackResult::NoProject;
    const QString source = projectPath + QLatin1Char('/') + database;
    if (!QFileInfo::exists(source))
        return ProjectPackResult::NoProject;

    ReportLimitedDevice out(file, limit);
    // Opens only the wrapper; the file itself must already be open.
    out.open(QIODevice::WriteOnly);
    const uint32_t tag = reportFormatTag(*info);
    bool ok = true;
    // The header goes out uncompressed ahead of the archive and counts towards the limit. With a
    // tag that is neither of the two, the file is a bare archive.
    if (tag == REPORT_TAG_WREL) {
        ProjectFileHeader header;
        header.version = ProjectFileHeader::CurrentVersion;
        header.uuid = QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(info->projectUuid), 16));
        header.kind = info->projectKind;
        ok = header.write(out);
    } else if (tag == REPORT_TAG_OLVO) {
        // 4 letters, 2 zero bytes and the 16-byte UUID make 22 bytes.
        QByteArray header("Olvo", 4);
        header.append(char(0)).append(char(0));
        header.append(reinterpret_cast<const char*>(info->projectUuid), 16);
        ok = out.write(header) == header.size();
    }
    FileArchive archive;
    ok = ok && archive.open(FileArchive::Write, &out, FileArchive::TarGz);
    ok = ok && archive.add(source);
    ok = archive.close() && ok;
    // Pushes buffered bytes to the system, so a full disk shows up here and not after success was
    // reported.
    ok = ok && file.flush();
    if (ok)
        return ProjectPackResult::Packed;
    // On either result the file keeps what was written before the failure, so its contents are not
    // a usable archive.
    return out.limitReached() ? ProjectPackResult::TooLarge : ProjectPackResult::Failed;
}
