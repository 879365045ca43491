/*
 * Checks the library of KiNET power supply types: reading its list, finding a type by name or
 * serial prefix, and adding the types used in a project. The built-in list is turned into text
 * rows and compared with what a short Python program makes of the same source file, so the two
 * parsers check each other. Faulty lines are tried on a small list held in memory. The project
 * test runs on a database fixture and also covers the sorting proxy, and the last test copies a
 * type onto a supply and back.
 */
#include "lx_gui/kinet/kinet_power_supply_library.h"

#include "lx_objects/kinet_power_supply.h"

#include "operations_project_support.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using OperationsTestSupport::ProjectOperationsDatabase;

// Each row as name|key|ports|protocol|chromasic|prefixes (hex, ascending).
QStringList libraryRows(const KinetPowerSupplyLibrary &library)
{
    std::map<int, QStringList> prefixes;
    // The counter is wider than the prefix: a quint16 would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (quint32 prefix = 0; prefix <= 0xFFFF; ++prefix) {
        const QModelIndex found = library.indexOfSerialPrefix(quint16(prefix));
        if (found.isValid())
            prefixes[found.row()] << QStringLiteral("%1").arg(prefix, 4, 16, QLatin1Char('0'));
    }
    QStringList rows;
    for (int row = 0; row < library.rowCount(); ++row) {
        const QModelIndex index = library.index(row, 0);
        const QString name = index.data(KinetPowerSupplyLibrary::NameRole).toString();
        rows << QStringList{name,
                            KinetPowerSupplyLibrary::nameKey(name),
                            QString::number(index.data(KinetPowerSupplyLibrary::PortCountRole).toUInt()),
                            QString::number(index.data(KinetPowerSupplyLibrary::ProtocolVersionRole).toInt()),
                            index.data(KinetPowerSupplyLibrary::ChromasicRole).toBool() ? QStringLiteral("true")
                                                                                        : QStringLiteral("false"),
                            prefixes[row].join(QLatin1Char(','))}
                    .join(QLatin1Char('|'));
    }
    // A row without prefixes ends in "|" with nothing after it, as map access gives it an empty
    // list. The Python program prints the same form.
    return rows;
}

// The data has to be set before the buffer is opened, since QBuffer ignores setData while open.
void loadList(KinetPowerSupplyLibrary &library, const QByteArray &text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    library.load(buffer);
}

// The same list read by another reader: Python's csv module.
const char *const kinetPythonReader = R"(
import csv, re, sys
with open(sys.argv[1], newline='') as f:
    for rec in csv.reader(f, skipinitialspace=True, escapechar='\\'):
        if not rec or rec[0].startswith('//'):
            continue
        fields = [x.strip() for x in rec]
        if len(fields) < 4:
            continue
        prefixes = set()
        for field in fields[4:]:
            m = re.search(r'0x([0-9a-fA-F]{4,4})(?:-0x([0-9a-fA-F]{4,4}))?', field)
            if m:
                first = int(m.group(1), 16)
                last = int(m.group(2), 16) if m.group(2) else first
                prefixes.update(range(first, last + 1))
        print('|'.join([fields[0], re.sub('[^a-z0-9]', '', fields[0].lower()), str(int(fields[1])),
                        str(int(fields[2])), 'true' if int(fields[3]) else 'false',
                        ','.join('%04x' % p for p in sorted(prefixes))]))
)";

} // namespace

// Needs python3 on the path and the source tree at TIRNEL_SOURCE_DIR. The Python program is
// stricter than the library: int() raises on a field that is no number and the exit code is then
// not 0, whereas the library reads such a field as 0.
TEST(KinetPowerSupplyLibraryTest, TheBuiltInListMatchesAnotherReader)
{
    QFile resource{QLatin1String(KinetPowerSupplyLibrary::BuiltInList)};
    const KinetPowerSupplyLibrary library;
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray bytes = resource.readAll();
    EXPECT_TRUE(bytes.startsWith(
        "// name, port count, protocol version, is chromasic (0/1), serial numbers... (optional)\r\n"));
    // One comment line and 26 types.
    EXPECT_EQ(bytes.count("\r\n"), 27);
    EXPECT_EQ(bytes.count('\n'), 27) << "every line ends in CR LF";

    const QString source = QStringLiteral(TIRNEL_SOURCE_DIR "/software/components/lx_gui/kinet/power_supplies.txt");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "the resource is the source file";

    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kinetPythonReader), source});
    // Also false if python3 could not be started, so a missing interpreter fails the test here.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList expected =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    ASSERT_EQ(library.rowCount(), 26);
    EXPECT_EQ(library.listedCount(), 26);
    EXPECT_EQ(libraryRows(library), expected);

    // The pinned rows.
    const QModelIndex compact = library.indexOfName(QStringLiteral("Accent Compact"));
    const QModelIndex panel = library.indexOfName(QStringLiteral("Luminous Textile Panel"));
    int compactPrefixes = 0, panelPrefixes = 0;
    // The block holds 256 prefixes. The counts 16 and 240 add up to that, so the two types share
    // the block with no gap left over.
    for (quint32 prefix = 0x7000; prefix <= 0x70FF; ++prefix) {
        const QModelIndex row = library.indexOfSerialPrefix(quint16(prefix));
        compactPrefixes += row == compact ? 1 : 0;
        panelPrefixes += row == panel ? 1 : 0;
    }
    EXPECT_EQ(compactPrefixes, 16);
    EXPECT_EQ(panelPrefixes, 240);
    EXPECT_EQ(KinetPowerSupplyLibrary::nameKey(QStringLiteral("PDS-60ca 24V DMX/Ethernet")),
              QStringLiteral("pds60ca24vdmxethernet"));
    const QModelIndex pds = library.indexOfName(QStringLiteral("PDS-60ca 24V DMX/Ethernet"));
    ASSERT_TRUE(pds.isValid());
    // Names are compared by their key, which keeps only lower-case letters and digits; case,
    // spaces and punctuation therefore do not matter.
    for (const char *spelling : {"pds60ca24vdmxethernet", "PDS 60CA 24V DMX Ethernet", "pds-60ca_24v(dmx/ethernet)"})
        EXPECT_EQ(library.indexOfName(QLatin1String(spelling)), pds) << spelling;
    EXPECT_EQ(library.indexOfSerialPrefix(0x3000), pds);
    // The whole key has to match: PDS-150e is listed, but its beginning alone finds nothing.
    EXPECT_FALSE(library.indexOfName(QStringLiteral("PDS-150")).isValid());
    EXPECT_FALSE(library.indexOfSerialPrefix(0x0000).isValid());
    EXPECT_EQ(pds.data(Qt::DisplayRole), pds.data(KinetPowerSupplyLibrary::NameRole));
    // The types of the variants are pinned as well, since toUInt or toInt would also accept other
    // types.
    EXPECT_EQ(pds.data(KinetPowerSupplyLibrary::PortCountRole).type(), QVariant::UInt);
    EXPECT_EQ(pds.data(KinetPowerSupplyLibrary::ProtocolVersionRole).type(), QVariant::Int);
    EXPECT_EQ(pds.data(KinetPowerSupplyLibrary::ChromasicRole).type(), QVariant::Bool);
    EXPECT_FALSE(pds.data(Qt::UserRole + 5).isValid());
    EXPECT_FALSE(library.index(26, 0).data().isValid());
}

// Covers lines that are dropped whole and fields that are read as far as they go. A dropped line
// must not disturb those after it.
TEST(KinetPowerSupplyLibraryTest, BadLinesAreSkippedAndNothingReadsPastThem)
{
    KinetPowerSupplyLibrary library{QString()};
    loadList(library, "// comment, 1, 1, 1\r\n"
                                                      "\r\n"
                                                      "\"Good A\", 2, 3, 1, 0x1234, 0x56789, 0x123, "
                                                      "0x2000-0x1fff, 0x3000-0x30, 0\r\n"
                                                      "\"good-a\", 9, 9, 0, 0x4444\r\n"
                                                      "\"Bad \\q escape\", 1, 1, 0, 0x5555\r\n"
                                                      "\"Unended\\\r\n"
                                                      "\"Short\", 1, 1\r\n"
                                                      "\"Numbers\", x, 2.5, y, zz0x1234zz\r\n"
                                                      "  \"Spaced\" , 300 , 258 , 7 ,\"0x0001-0x0003\"  \r\n"
                                                      "\"Comma, inside\", 1, 1, 0\r\n");
    // Good A loses 0x1234 because the later Numbers line claims it too. 0x56789 counts as 5678,
    // its first four digits; 0x123 is too short; the range 0x2000-0x1fff runs backwards and is
    // empty; 0x3000-0x30 has no proper end and gives 3000 alone. In Spaced, the protocol 258 keeps
    // only its low byte, 2, while the port count 300 stays whole, and any number but 0 means
    // chromasic.
    EXPECT_EQ(libraryRows(library), (QStringList{
                                        "Good A|gooda|2|3|true|3000,5678",
                                        "Numbers|numbers|0|0|false|1234",
                                        "Spaced|spaced|300|2|true|0001,0002,0003",
                                        "Comma, inside|commainside|1|1|false|",
                                    }));
    // "good-a" has the key gooda, as "Good A" does, so the second line is dropped.
    EXPECT_FALSE(library.indexOfSerialPrefix(0x4444).isValid()) << "a dropped line takes its prefixes along";
    EXPECT_FALSE(library.indexOfName(QStringLiteral("Bad q escape")).isValid());
    EXPECT_EQ(library.listedCount(), 4);

    const KinetPowerSupplyLibrary missing{QStringLiteral("/nonexistent/list.txt")};
    EXPECT_EQ(missing.rowCount(), 0);
}

TEST_F(ProjectOperationsDatabase, KinetProjectTypesComeAndGoWithTheProject)
{
    KinetPowerSupplyLibrary library;
    ASSERT_EQ(library.rowCount(), 26);
    // One new type, one that is in the list already and the new one again in another spelling:
    // three supplies, but only one row to add.
    for (const char *type : {"Studio Feeder 9", "PDS-150e", "studio-feeder-9"}) {
        auto *supply = new KinetPowerSupply;
        supply->typeName = QLatin1String(type);
        supply->ports = 9;
        supply->protocol = 3;
        supply->protocolOption = true;
        committed([&] { addObject(KinetPowerSupply::ARRAY_ID, supply); });
    }
    library.addProjectTypes();
    ASSERT_EQ(library.rowCount(), 27);
    const QModelIndex added = library.indexOfName(QStringLiteral("Studio Feeder 9"));
    // Project types come after the 26 listed ones, whose row numbers stay as they are.
    EXPECT_EQ(added.row(), 26);
    EXPECT_EQ(added.data(KinetPowerSupplyLibrary::PortCountRole).toUInt(), 9u);
    EXPECT_EQ(library.indexOfName(QStringLiteral("PDS-150e")).row(), 0) << "a listed type adds no row";

    KinetPowerSupplyLibrarySortProxy sorted;
    sorted.setSourceModel(&library);
    QStringList order;
    for (int row = 0; row < sorted.rowCount(); ++row)
        order << sorted.index(row, 0).data().toString();
    // Compared as plain text, "PDS-150e" would come before "PDS-60ca" because 1 sorts before 6.
    // Taken as numbers, 60 is less than 150.
    EXPECT_LT(order.indexOf(QStringLiteral("PDS-60ca 7.5V DMX/Ethernet")),
              order.indexOf(QStringLiteral("PDS-150e")))
        << "digits compare by value";
    EXPECT_LT(order.indexOf(QStringLiteral("PDS-150e")), order.indexOf(QStringLiteral("PDS-500e")));

    library.removeProjectTypes();
    EXPECT_EQ(library.rowCount(), 26);
    EXPECT_FALSE(library.indexOfName(QStringLiteral("Studio Feeder 9")).isValid());
    // The proxy has to follow the removal, so the model must announce it to the views on top of
    // it.
    EXPECT_EQ(sorted.rowCount(), 26);
}

// Every field is given a value and read back, so one left out by either applyTo or of would show.
// The chromasic flag travels in the supply's protocolOption.
TEST(KinetPowerSupplyLibraryTest, TypeTravelsWithTheSupply)
{
    KinetPowerSupply supply;
    const KinetPowerSupplyType type{QStringLiteral("MPC8"), 8, 3, true};
    type.applyTo(supply);
    EXPECT_EQ(supply.typeName, QStringLiteral("MPC8"));
    EXPECT_EQ(supply.ports, 8u);
    EXPECT_EQ(supply.protocol, 3);
    EXPECT_TRUE(supply.protocolOption);
    const KinetPowerSupplyType back = KinetPowerSupplyType::of(supply);
    EXPECT_EQ(back.name, type.name);
    EXPECT_EQ(back.portCount, 8u);
    EXPECT_EQ(back.protocolVersion, 3);
    EXPECT_TRUE(back.chromasic);
}
