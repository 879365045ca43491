/*
 * Checks what a crash turns into: the report's file name, the archive, the packed project and the
 * mail. Archives are read back with tar, gzip, xxd and xmllint, so the result is judged by other
 * programs than the code that wrote it. The fixtures write their files into a temporary folder of
 * their own, and filledInfo supplies a block in which a test then changes single fields. Many
 * expected texts and header bytes are that helper's values, so a change there has to be followed
 * here.
 */
#include "crash_reporter/crash_report_archive.h"
#include "crash_reporter/crash_report_mail.h"
#include "reporter_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

using ReporterTest::filledInfo;
using ReporterTest::runTool;
using ReporterTest::writeFileBytes;

namespace {

// Constructing this writes both files, as the initialisers run in the order of declaration. dir
// must stay first: the paths are built from it, and being destroyed last it removes the folder
// after everything else. The dump has 5004 bytes and the project 777, two sizes that cannot be
// mistaken for each other in a listing.
struct ArchiveFixtureFiles
{
    QTemporaryDir dir;
    QString dumpPath = dir.path() + QStringLiteral("/1234-5678-9.dmp");
    QString projectPath = dir.path() + QStringLiteral("/packed.project");
    QByteArray dumpBytes = writeFileBytes(dumpPath, QByteArray("MDMP") + QByteArray(5000, 'd'));
    QByteArray projectBytes = writeFileBytes(projectPath, QByteArray(777, 'p'));
};

// One line for each entry, with mode, owner, size, date, time and name. A failing tar is recorded
// as a test failure, yet the list is still returned, so callers check its size before they index
// into it.
QStringList tarListing(const QString& archive)
{
    const auto listing = runTool(QStringLiteral("tar"), {QStringLiteral("-tzvf"), archive});
    EXPECT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    return QString::fromUtf8(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Feeds the document through standard input, which "-" stands for. One line end is removed because
// the tool adds it; any further one belongs to the value. The exit code is not looked at, so a
// failed query shows up as an unexpected text in the caller's comparison.
QString xpath(const QByteArray& xml, const QString& expression)
{
    const auto result = runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, QStringLiteral("-")}, xml);
    QString text = QString::fromUtf8(result.out);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

TEST(CrashInfoText, StopsAtTheFirstZeroOrTheFieldsWidth)
{
    // Eight letters and no zero byte: the field's width alone has to end the text.
    char full[8];
    std::memset(full, 'A', sizeof full);
    EXPECT_EQ(crashInfoText(full), QStringLiteral("AAAAAAAA"));
    // The 'c' behind the zero must not come back; a field may hold leftovers there.
    char shorter[8] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(crashInfoText(shorter), QStringLiteral("ab"));
}

TEST(CrashReportFileName, ProductInLowerCaseVersionInForm1AndTheDumpBaseName)
{
    SharedClientInfo info = filledInfo();
    // The product "Tirnel Orbisk" becomes "tirnel_orbisk", followed by the version and by the
    // dump's name without folder and ending.
    EXPECT_EQ(crashReportFileName(&info, QStringLiteral("/x/1234-5678-9.dmp")),
              QStringLiteral("tirnel_orbisk_4.2.7_crash_report_1234-5678-9.cdp"));
    info.softwareVersion[3] = 0x40 | 3; // a release candidate
    // The last part 0x40 | 3 is 0x43, the value given to SoftwareVersion here, so the expected
    // text follows that class's own form. The dump "a.b.dmp" yields "a": the base name ends at the
    // first dot.
    EXPECT_EQ(crashReportFileName(&info, QStringLiteral("/x/a.b.dmp")),
              QStringLiteral("tirnel_orbisk_") + SoftwareVersion(4, 2, 7, 0x43).toString(true) +
                  QStringLiteral("_crash_report_a.cdp"));
    // A missing block and an empty one differ: without a block both product and version read
    // "unknown", while a zeroed block gives an empty product, hence the leading underscore, and
    // version 0.0.0.
    EXPECT_EQ(crashReportFileName(nullptr, QStringLiteral("/x/d.dmp")), QStringLiteral("unknown_unknown_crash_report_d.cdp"));
    SharedClientInfo empty;
    std::memset(&empty, 0, sizeof empty);
    EXPECT_EQ(crashReportFileName(&empty, QStringLiteral("d.dmp")), QStringLiteral("_0.0.0_crash_report_d.cdp"));
}

TEST(CrashReportArchive, HoldsTheDumpTheReportAndTheProjectInOrder)
{
    ArchiveFixtureFiles files;
    SharedClientInfo info = filledInfo();
    CrashReportContents contents;
    contents.dumpPath = files.dumpPath;
    // The report keeps a pointer to info, which therefore has to live until the archive is
    // written. The angle brackets, the ampersand and the check mark are there to test XML escaping
    // and UTF-8.
    contents.report = {QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)), &info, {QStringLiteral("line <1>")},
                       QStringLiteral("me@example.test"), QString::fromUtf8("Crashed & burned: ✓")};
    contents.reportNamespace = QStringLiteral("http://reports.example.test/crash");
    contents.projectFile = files.projectPath;
    const QString destination = files.dir.path() + QStringLiteral("/report.cdp");
    QString error;
    ASSERT_TRUE(writeCrashReportArchive(destination, contents, &error)) << error.toStdString();

    EXPECT_EQ(runTool(QStringLiteral("gzip"), {QStringLiteral("-t"), destination}).exitCode, 0);
    const QStringList entries = tarListing(destination);
    ASSERT_EQ(entries.size(), 3);
    // The report's length is not known beforehand, so it is unpacked first and its size is then
    // compared with the one in the tar entry.
    const QByteArray xml = runTool(QStringLiteral("tar"), {QStringLiteral("-xzOf"), destination, QStringLiteral("report.xml")}).out;
    const struct
    {
        QString name;
        qint64 size;
    } expected[] = {{QStringLiteral("1234-5678-9.dmp"), files.dumpBytes.size()},
                    {QStringLiteral("report.xml"), xml.size()},
                    {QStringLiteral("1234-5678-9.kmproj"), files.projectBytes.size()}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        // Splitting at spaces gives mode, owner, size, date, time and name, hence at least six
        // fields, with the size at index 2 and the name last. This works because the entry names
        // contain no spaces.
        const QStringList fields = entries[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 6);
        EXPECT_EQ(fields[0], QStringLiteral("-rw-r--r--"));
        EXPECT_EQ(fields[2].toLongLong(), expected[i].size);
        EXPECT_EQ(fields.last(), expected[i].name);
    }

    ASSERT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, xml).exitCode, 0);
    EXPECT_EQ(xpath(xml, QStringLiteral("namespace-uri(/*)")), contents.reportNamespace);
    EXPECT_EQ(xpath(xml, QStringLiteral("local-name(/*)")), QStringLiteral("CrashReport"));
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("Date"), QStringLiteral("03/02/2026")},
        {QStringLiteral("Time"), QStringLiteral("04:05:06")},
        {QStringLiteral("ApplicationInfo/Application"), QStringLiteral("Tirnel Orbisk")},
        {QStringLiteral("ApplicationInfo/Version"), QStringLiteral("4.2.7 (Revision abc123)")},
        {QStringLiteral("ApplicationInfo/CPU"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("OutputLog/Entry"), QStringLiteral("line <1>")},
        {QStringLiteral("EmailAddress"), QStringLiteral("me@example.test")},
        {QStringLiteral("Comments"), QString::fromUtf8("Crashed & burned: ✓")},
    };
    // In XPath 1.0 a name without a prefix matches just elements outside any namespace. These
    // queries thus also fix that the children do not share the root's namespace; if they did, each
    // text would come back empty.
    for (const auto& value : values)
        EXPECT_EQ(xpath(xml, QStringLiteral("string(/*/%1)").arg(value.first)), value.second) << value.first.toStdString();
    // The queries above do not see white space, so the indentation of four spaces a level is
    // checked on the raw bytes: four before Date, eight before Application, which lies one level
    // deeper.
    EXPECT_TRUE(xml.contains("\n    <Date>03/02/2026</Date>\n"));
    EXPECT_TRUE(xml.contains("\n        <Application>"));
}

TEST(CrashReportArchive, AnEmptyOutputLogIsAnEmptyElementAndNoProjectMeansTwoEntries)
{
    ArchiveFixtureFiles files;
    SharedClientInfo info = filledInfo();
    CrashReportContents contents;
    contents.dumpPath = files.dumpPath;
    contents.report.info = &info;
    contents.reportNamespace = QStringLiteral("urn:x");
    const QString destination = files.dir.path() + QStringLiteral("/r.cdp");
    // The error argument may be null. contents.projectFile was left empty, which is what leaves
    // out the third entry.
    ASSERT_TRUE(writeCrashReportArchive(destination, contents, nullptr));
    EXPECT_EQ(tarListing(destination).size(), 2);
    const QByteArray xml = runTool(QStringLiteral("tar"), {QStringLiteral("-xzOf"), destination, QStringLiteral("report.xml")}).out;
    // Both counts are needed: no children alone would also hold if the OutputLog element were
    // missing altogether.
    EXPECT_EQ(xpath(xml, QStringLiteral("count(/*/OutputLog/*)")), QStringLiteral("0"));
    EXPECT_EQ(xpath(xml, QStringLiteral("count(/*/OutputLog)")), QStringLiteral("1"));
}

TEST(CrashReportArchive, AFailedWriteLeavesNothingAndKeepsAnOlderFile)
{
    ArchiveFixtureFiles files;
    SharedClientInfo info = filledInfo();
    const QString existing = files.dir.path() + QStringLiteral("/old.cdp");
    writeFileBytes(existing, "older report");
    struct Case
    {
        const char* name;
        bool withInfo;
        QString dump;
        QString destination;
        const char* error;
    };
    // Each case breaks one condition and leaves the others met, so the message can be tied to its
    // cause. The first three aim at the existing report, which must survive; the last names a
    // folder that does not exist.
    const Case cases[] = {
        {"no shared memory", false, files.dumpPath, existing, "Error: cannot access shared memory segment"},
        {"no dump", true, files.dir.path() + QStringLiteral("/gone.dmp"), existing, "Error: dump file not found"},
        {"empty dump path", true, QString(), existing, "Error: dump file not found"},
        {"folder missing", true, files.dumpPath, files.dir.path() + QStringLiteral("/no/such/r.cdp"),
         "Error: cannot open destination file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashReportContents contents;
        contents.dumpPath = c.dump;
        contents.report.info = c.withInfo ? &info : nullptr;
        QString error;
        EXPECT_FALSE(writeCrashReportArchive(c.destination, contents, &error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        // Read again after each case, so that a damaged older report is blamed on the case that
        // did it.
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("older report"));
    }
    // Hidden files are counted too; a temporary file left behind under a dotted name would
    // otherwise go unnoticed.
    EXPECT_EQ(QDir(files.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // dump, project, old report
}

namespace {

// A working folder with a database folder inside, hidden file included.
struct ProjectFolder
{
    QTemporaryDir dir;
    // payload is the size of a.bin in bytes. With 0 the file still exists but is empty, which
    // leaves a test free to decide the archive's size with a file of its own.
    ProjectFolder(int payload = 100)
    {
        QDir(dir.path()).mkpath(QStringLiteral("archive.wrel/sub"));
        writeFileBytes(dir.path() + QStringLiteral("/archive.wrel/a.bin"), QByteArray(payload, 'a'));
        writeFileBytes(dir.path() + QStringLiteral("/archive.wrel/.hidden"), "h");
        writeFileBytes(dir.path() + QStringLiteral("/archive.wrel/sub/b.bin"), "bb");
    }
};

// Packs into a temporary file and returns all that was written, whatever the outcome; the outcome
// itself goes to result, which must not be null. The default limit of 5242880 bytes is 5 * 1024 *
// 1024, far more than the small fixture needs.
QByteArray packedBytes(const SharedClientInfo& info, ProjectPackResult* result, qint64 limit = 5242880)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    *result = packCrashProject(&info, file, limit);
    // Packing leaves the position behind the last byte written, so reading has to start over from
    // the beginning.
    file.seek(0);
    return file.readAll();
}

} // namespace

TEST(PackProject, PutsTheHeaderOfTheFormatTagBeforeTheArchive)
{
    ProjectFolder project;
    SharedClientInfo info = filledInfo(project.dir.path());
    ProjectPackResult result;
    const QByteArray wrel = packedBytes(info, &result);
    ASSERT_EQ(result, ProjectPackResult::Packed);
    QTemporaryDir out;
    const QString file = out.path() + QStringLiteral("/p");
    writeFileBytes(file, wrel);
    const auto header = runTool(QStringLiteral("xxd"), {QStringLiteral("-p"), QStringLiteral("-l"), QStringLiteral("29"), file});
    // The 29 bytes are the tag "Wrel" (57 72 65 6c), two more bytes, the sixteen bytes a0 to af
    // and seven closing ones: 4 + 2 + 16 + 7. The gzip stream starts right behind them, which is
    // why the listing below skips exactly 29.
    EXPECT_EQ(QString::fromLatin1(header.out).remove(QLatin1Char('\n')),
              QStringLiteral("5772656c0004a0a1a2a3a4a5a6a7a8a9aaabacadaeaf00000000000200"));
    const auto listing = runTool(QStringLiteral("tar"), {QStringLiteral("-tz")}, wrel.mid(29));
    const QStringList names = QString::fromUtf8(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Compared as a set, because the order in which a folder lists its files is not fixed. The
    // folders themselves are entries as well, with a slash at the end.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
              (QSet<QString>{QStringLiteral("archive.wrel/"), QStringLiteral("archive.wrel/a.bin"),
                             QStringLiteral("archive.wrel/.hidden"), QStringLiteral("archive.wrel/sub/"),
                             QStringLiteral("archive.wrel/sub/b.bin")}));

    // The tag lies in memory as o, v, l, O and is written to the file the other way round, as 4f
    // 6c 76 6f or "Olvo". This header ends after the sixteen bytes: 4 + 2 + 16 is 22, without the
    // seven bytes that follow in the other format.
    const uint8_t olvo[4] = {'o', 'v', 'l', 'O'};
    std::memcpy(&info.formatTag, olvo, 4);
    const QByteArray withOlvo = packedBytes(info, &result);
    ASSERT_EQ(result, ProjectPackResult::Packed);
    EXPECT_EQ(withOlvo.left(22).toHex(), QByteArray("4f6c766f0000a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"));
    EXPECT_EQ(runTool(QStringLiteral("tar"), {QStringLiteral("-tz")}, withOlvo.mid(22)).exitCode, 0);

    // A zero tag asks for no header at all.
    info.formatTag = 0;
    const QByteArray plain = packedBytes(info, &result);
    ASSERT_EQ(result, ProjectPackResult::Packed);
    EXPECT_EQ(plain.left(2).toHex(), QByteArray("1f8b")); // the gzip stream at once
}

TEST(PackProject, UnsafeOrMissingProjectPathsPackNothing)
{
    ProjectFolder project;
    const QString inside = project.dir.path();
    // The fourth path leaves the project and comes straight back, as /tmp/x/../x does for /tmp/x.
    // It names a folder that exists and could be packed, so its refusal rests on the ".." alone.
    const QStringList paths = {QString(), QStringLiteral("/"), QStringLiteral("relative/path"),
                               inside + QStringLiteral("/../") + QFileInfo(inside).fileName(),
                               inside + QStringLiteral("/missing")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const SharedClientInfo info = filledInfo(path);
        ProjectPackResult result;
        packedBytes(info, &result);
        EXPECT_EQ(result, ProjectPackResult::NoProject);
    }
    // Here the project path is good and the database name is what leads out of it, so both fields
    // have to be checked.
    SharedClientInfo escaping = filledInfo(inside);
    writeCrashInfoText(escaping.databaseName, sizeof escaping.databaseName, QStringLiteral("../etc"));
    ProjectPackResult result;
    packedBytes(escaping, &result);
    EXPECT_EQ(result, ProjectPackResult::NoProject);
    // A path that fills its field without a zero byte is read to the field's width only.
    SharedClientInfo unterminated = filledInfo(inside);
    std::memset(unterminated.projectPath, 'x', sizeof unterminated.projectPath);
    packedBytes(unterminated, &result);
    EXPECT_EQ(result, ProjectPackResult::NoProject);
    // The file is never opened, so the answer has to come from the missing block and not from a
    // failed write.
    EXPECT_EQ(packCrashProject(nullptr, *std::make_unique<QTemporaryFile>(), 100), ProjectPackResult::NoProject);
}

TEST(PackProject, StopsOnceTheLimitIsPassed)
{
    // The fixture's own file is empty here, so the noise alone decides how large the archive gets.
    ProjectFolder project(0);
    QByteArray noise(300000, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run. Random bytes hardly compress, so the
    // archive stays near 300000 bytes: above the first limit of 100000 and below the second of
    // 1000000. The same project thus gives both outcomes, and the limit is the one thing that
    // changes.
    QRandomGenerator generator(7);
    for (char& c : noise)
        c = char(generator.generate());
    writeFileBytes(project.dir.path() + QStringLiteral("/archive.wrel/noise.bin"), noise);
    const SharedClientInfo info = filledInfo(project.dir.path());
    ProjectPackResult result;
    packedBytes(info, &result, 100000);
    EXPECT_EQ(result, ProjectPackResult::TooLarge);
    packedBytes(info, &result, 1000000);
    EXPECT_EQ(result, ProjectPackResult::Packed);
}

TEST(CrashReportMailText, FieldsBodyAndHeadersAsTheServiceGetsThem)
{
    const SharedClientInfo info = filledInfo();
    CrashReportMailInput input;
    input.info = &info;
    input.dumpPath = QStringLiteral("/f/1234-5678-9.dmp");
    input.crashTime = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
    input.comments = QStringLiteral("It broke");
    input.reportAddress = QStringLiteral("reports@example.test");
    input.reporterVersion = QStringLiteral("1.0.1");
    CrashReportMail mail = composeCrashReportMail(input);
    EXPECT_EQ(mail.from, input.reportAddress); // nobody to answer: from the mailbox to itself
    EXPECT_EQ(mail.to, input.reportAddress);
    EXPECT_TRUE(mail.cc.isEmpty());
    EXPECT_EQ(mail.subject, QStringLiteral("Tirnel Orbisk 4.2.7 crash report 1234-5678-9"));
    // The platform is that of the machine running the test, so it is asked for and not written
    // out. The user's comments follow after an empty line.
    EXPECT_EQ(mail.text, QStringLiteral("Application: Tirnel Orbisk\nVersion: 4.2.7 (Revision abc123)\nPlatform: ") +
                             QSysInfo::prettyProductName() +
                             QStringLiteral("\nDate/Time: 2026-02-03_04-05-06\nUUID: 1234-5678-9\n\nIt broke"));
    EXPECT_EQ(mail.headers, (QList<QPair<QString, QString>>{{QStringLiteral("X-User-Agent"), QStringLiteral("TirnelPlantrix 1.0.1")},
                                                            {QStringLiteral("X-Tirnel-Support-Notification"), QStringLiteral("none")}}));

    // Without a block the subject says "unknown" for both product and version, while the body
    // drops those two lines and begins with the platform.
    input.info = nullptr;
    // With an address and the permission to answer, the mail comes from the user, and the second
    // header changes from "none" to "contact".
    input.emailAddress = QStringLiteral("user@example.test");
    input.allowContact = true;
    mail = composeCrashReportMail(input);
    EXPECT_EQ(mail.from, input.emailAddress);
    EXPECT_EQ(mail.subject, QStringLiteral("unknown unknown crash report 1234-5678-9"));
    EXPECT_TRUE(mail.text.startsWith(QStringLiteral("Platform: ")));
    EXPECT_EQ(mail.headers[1].second, QStringLiteral("contact"));
}
