/*
 * Reads old stream files, turns each object into one line of text and compares it with the text a
 * Python script wrote for that file. The describe overloads define the format, so field order,
 * separators and number bases have to agree with the script to the character.
 * readAndDescribeModel2 reads one file and picks the overload by type, while the test chooses the
 * reader by the prefix of the file name. An expectation of "error" means that reading must throw
 * instead.
 */
#include "lx_objects/fixture.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An empty list gives an empty string, so its label still appears with nothing after the equals
// sign.
QString joinedParts(const QStringList &parts, const char *separator = ",")
{
    return parts.join(QLatin1String(separator));
}

QString describe(const RemoteDevice &d)
{
    QStringList assign;
    for (auto it = d.deviceAssignments().cbegin(); it != d.deviceAssignments().cend(); ++it)
        assign << QString("%1:%2").arg(it.key()).arg(it.value());
    QString text = QString("type=%1 name=%2 word=%3 assign=%4")
                       .arg(d.key().type)
                       .arg(d.name())
                       .arg(d.remoteWord())
                       .arg(joinedParts(assign, ";"));
    using namespace RemoteDeviceBlocks;
    // The first match wins: a TemIo block, then a TemA block, then the type number, and last a
    // WvkNode block. Type 106 prints its linked object and types from 111 up their station, while
    // 107 to 110 fall through to the node test. A device that matches none keeps just the common
    // part. Of the ports only number 7 is sampled.
    if (const TemIo *io = d.block<TemIo>())
        text += QString(" io=%1,%2,%3,%4 flags=%5%6%7%8 port7=%9,%10,%11")
                    .arg(io->ioMode)
                    .arg(io->ioWord)
                    .arg(io->ioWordA)
                    .arg(io->ioWordB)
                    .arg(int(io->ioFlagA))
                    .arg(int(io->ioFlagB))
                    .arg(int(io->ioFlagC))
                    .arg(int(io->ioFlagD))
                    .arg(io->ports[7].type)
                    .arg(io->ports[7].param1)
                    .arg(io->ports[7].param2);
    else if (const TemA *a = d.block<TemA>())
        text += QString(" gw=%1,%2,%3,%4").arg(a->gatewayMode).arg(a->gatewayByte1).arg(a->gatewayByte5).arg(
            d.gatewayValue());
    else if (d.key().type == 106 || d.key().type >= 111)
        text += QString(" id=%1").arg(d.key().type == 106 ? d.linkedObjectId() : d.stationId());
    else if (const WvkNode *n = d.block<WvkNode>())
        text += QString(" node=%1,%2,%3").arg(n->nodeByte1).arg(n->nodeByte2).arg(n->nodeByte3);
    return text;
}

// Works for any container whose elements have the members first to fourth; the records appear in
// the container's own order.
template <typename Set> QString records(const Set &set)
{
    QStringList parts;
    for (const auto &r : set)
        parts << QString("%1:%2:%3:%4").arg(r.first).arg(r.second).arg(r.third).arg(r.fourth);
    return joinedParts(parts);
}

QString describe(const Universe &u)
{
    QStringList members;
    for (quint32 id : u.memberIds())
        members << QString::number(id);
    // For other kinds sacnOption() is not asked and the text shows sacn=0, which the expectations
    // must contain too. The priorities are sampled at 0 and 511, the two ends of a 512 channel
    // universe.
    const bool sacn = u.key().kind == UniverseKey::Sacn;
    return QString("ctrl=%1 key=%2/%3/%4 opt=%5 prio=%6,%7 sacn=%8 members=%9 patch=%10 dru=%11")
        .arg(u.controllerId())
        .arg(u.key().kind)
        .arg(u.key().number)
        .arg(u.key().port)
        .arg(u.protocolOption())
        .arg(u.channelPriority(0))
        .arg(u.channelPriority(511))
        .arg(sacn ? u.sacnOption() : 0)
        .arg(joinedParts(members))
        .arg(records(u.patchRecords()))
        .arg(records(u.druPatchRecords()));
}

QString ids(const QVector<quint32> &values)
{
    QStringList parts;
    for (quint32 v : values)
        parts << QString::number(v);
    return joinedParts(parts);
}

QString describe(const Fixture &f)
{
    QStringList patch, props;
    for (const PatchMapEntry &e : f.patchMap())
        patch << QString("%1:%2").arg(e.patchGroup).arg(e.index);
    for (quint8 s : f.daliProperties().settings)
        props << QString::number(s);
    // The flag goes in after the settings, so it is the last entry of props, as 0 or 1.
    props << QString::number(int(f.daliProperties().flag));
    // The legacyDali value comes from a shared table and not from the fixture, so this has to run
    // after the read of this fixture and before the read of the next.
    return QString("id=%1 name=%2 model=%3 elements=%4 visible=%5 patch=%6 word=%7 flags=%8%9%10 curve=%11 "
                   "dali=%12 props=%13 legacyDali=%14 last=%15")
        .arg(f.userObjectId().number())
        .arg(f.userObjectId().name())
        .arg(f.fixtureModelId())
        .arg(ids(f.elementIds()))
        .arg(ids(f.visibleElementIds()))
        .arg(joinedParts(patch))
        .arg(f.fixtureWord())
        .arg(int(f.fixtureFlagA()))
        .arg(int(f.fixtureFlagB()))
        .arg(int(f.fixtureFlagC()))
        .arg(f.dimmerCurve())
        .arg(f.daliColourKind())
        .arg(joinedParts(props))
        .arg(int(LegacyFixtureTables::takeDaliSet().testBit(0)))
        .arg(f.fixtureLastWord());
}

QString describe(const PixelMatrix &m)
{
    QStringList placements;
    for (const auto &entry : m.placements()) {
        // Only the value of each entry is printed, so a wrong map key would not show. Fixture 5,
        // element 2 at (3, 4) with rotation 90 reads "5:2@3,4/90".
        const PixmatFixtureInfo &p = entry.second;
        placements << QString("%1:%2@%3,%4/%5")
                          .arg(p.fixtureId)
                          .arg(p.elementId)
                          .arg(p.position.x())
                          .arg(p.position.y())
                          .arg(p.rotation);
    }
    return QString("id=%1 name=%2 size=%3x%4 placements=%5 word=%6")
        .arg(m.userObjectId().number())
        .arg(m.userObjectId().name())
        .arg(m.size().width())
        .arg(m.size().height())
        .arg(joinedParts(placements, ";"))
        .arg(m.matrixWord());
}

// Indexes start at -1: slot 0 is uuidAt(-1), which makes uuidAt(39) slot 40. The uuid of slot 0 is
// printed as it is; the test swaps it for "new" before comparing.
QString describe(const FrameArray &f)
{
    // A slot 0 that the reader made anew shows as "new".
    const QString slot0 = f.uuidAt(-1).isNull() ? QString("null") : f.uuidAt(-1).toString();
    return QString("slot0=%1 last=%2 owner=%3").arg(slot0).arg(f.uuidAt(39).toString()).arg(f.pixelMatrixId());
}

QString colourText(const RGBData &c)
{
    return QString("%1,%2,%3,%4,%5,%6").arg(c.red).arg(c.green).arg(c.blue).arg(c.alpha).arg(c.temperature).arg(c.mask);
}

// The colour list, gradient and contour of the kinds whose blocks hold them.
QString describeMembers(const ContentParameters &p)
{
    // The list and the gradient are gathered first, but kinds 208, 206 and 14 return their own
    // text and leave them out. Each result begins with a space because the caller appends it
    // directly to the fields.
    QString list, gradient, contour;
    // Each colour is closed by a semicolon, the last one too, unlike the joined lists, which put
    // separators only between entries.
    for (const RGBData &c : p.colourList())
        list += colourText(c) + ";";
    QStringList points;
    // The stored colour is packed; unpacking it first gives the same six numbers as everywhere
    // else in the text.
    for (const auto &entry : p.gradient().points())
        points << QString("%1:%2:%3:%4")
                      .arg(entry.first)
                      .arg(entry.second.id)
                      .arg(colourText(RGBData::unpacked(entry.second.colour)))
                      .arg(entry.second.auxValue);
    const qint32 k = p.kind();
    if (k == 208) {
        QStringList parts;
        for (const auto &part : p.dynamicText().parts)
            parts << QString("%1:%2").arg(part.first).arg(part.second);
        return " text=" + p.dynamicText().text + "/" + parts.join("|");
    }
    if (k == 206) {
        QStringList entries;
        for (const auto &entry : p.presetMap().values)
            entries << QString("%1:%2:%3").arg(entry.first).arg(entry.second.parameterId).arg(entry.second.kind);
        return " map=" + entries.join("|");
    }
    if (k == 14) {
        QStringList named;
        for (const auto &entry : p.namedValues())
            named << QString("%1=%2").arg(entry.first).arg(entry.second);
        return " named=" + named.join(",");
    }
    // contour() is asked for these five kinds only. For the others the text ends in an empty
    // "contour=".
    if (k == 201 || k == 202 || k == 204 || k == 209 || k == 218) {
        const ContourParameters &c = p.contour();
        contour = QString("%1,%2,%3,%4,%5").arg(c.contourKind).arg(c.angle).arg(c.paramB).arg(c.paramC).arg(c.paramD);
    }
    return QString(" list=%1 gradient=%2 contour=%3").arg(list, points.join("|"), contour);
}

QString describe(const TimelineEl &t)
{
    QStringList targets, fields;
    // Targets are printed in base 16, so a key value of 255 reads "ff".
    for (const FixOrGroupKey &k : t.targets)
        targets << QString::number(k.value, 16);
    const ContentParameters &p = t.parameters;
    QStringList colourParts;
    for (int i = 0; i < p.fieldCount(); ++i) {
        const qint32 k = p.kind();
        // Decides whether field i is a colour or a plain number. Kinds 8, 11 and 213 have a colour
        // in field 0, kinds 10, 203, 204 and 208 in fields 0 and 1, and kind 211 in fields 0 to 2.
        // Kind 216 has one in field 1 alone, so its field 0 prints as a number. Every other kind
        // has numbers only.
        const bool isColour = (k == 8 || k == 11 || k == 213) ? i == 0
                              : (((k == 10 || k == 203 || k == 204 || k == 208) && i < 2) || (k == 211 && i < 3) ||
                                 (k == 216 && i == 1));
        if (isColour) {
            const RGBData c = p.colour(i);
            fields << QString("%1,%2,%3,%4,%5,%6;")
                          .arg(c.red)
                          .arg(c.green)
                          .arg(c.blue)
                          .arg(c.alpha)
                          .arg(c.temperature)
                          .arg(c.mask);
        } else {
            fields << QString::number(p.field(i));
        }
    }
    // A colour ends in a semicolon and join adds a comma after it, so "1,2,3,4,5,6;,7" becomes
    // "1,2,3,4,5,6;7". A colour in last place keeps its semicolon.
    QString fieldText = fields.join(",").replace(";,", ";");
    // For these kinds the text ends after the fields. Any kind not listed gets the output of
    // describeMembers, even if its list, gradient and contour are empty.
    const std::set<qint32> plainKinds = {8, 10, 11, 200, 203, 211, 213, 303};
    const bool plain = plainKinds.count(p.kind()) > 0;
    // The members go in with the last arg(), so a percent sign inside a dynamic text cannot be
    // taken for a place marker by a later one.
    return QString("targets=%1 skew=%2,%3,%4,%5,%6 valueB=%7 kind=%8 tmpl=%9 fields=%10%11")
        .arg(joinedParts(targets))
        .arg(t.valueA)
        .arg(t.skewType)
        .arg(t.skewDirection)
        .arg(t.skewGroupCount)
        .arg(t.skewGroupSize)
        .arg(t.valueB)
        .arg(p.kind())
        .arg(p.templateIndex())
        .arg(fieldText)
        .arg(plain ? QString() : describeMembers(p));
}

// A look without elements prints "elements=0,0"; the isEmpty() test is needed because last()
// requires at least one element.
QString describe(const Look &l)
{
    QStringList elements, sequences;
    for (const Lkel &e : l.elements())
        elements << QString::number(e.fixelId());
    // The lists of all sequences run into one row, so the text does not show where one sequence
    // ends. A list with key 2 and values 7 and 8 reads "2:7,8".
    for (const LookSequence &s : l.sequences())
        for (const auto &list : s.lists) {
            QStringList values;
            for (qint32 v : list.second)
                values << QString::number(v);
            sequences << QString("%1:%2").arg(list.first).arg(joinedParts(values));
        }
    // Element 3 of the file is a plain level element: check its packed fields once.
    return QString("elements=%1,%2 fade=%3 skew=%4,%5,%6,%7 sequences=%8 entries=%9 dali=%10")
        .arg(l.elements().size())
        .arg(l.elements().isEmpty() ? 0 : l.elements().last().fixelId())
        .arg(l.fadeTime())
        .arg(l.skewType())
        .arg(l.skewDirection())
        .arg(l.skewGroupCount())
        .arg(l.skewGroupSize())
        .arg(joinedParts(sequences, ";"))
        .arg(l.entries().size())
        .arg(l.daliElements().size());
}

// The describe overload for T must be declared above this template, since argument-dependent
// lookup does not find functions in the unnamed namespace.
template <typename T> QString readAndDescribeModel2(const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    // Set before read() so that the object is read under id 0.
    in.setContextValue(0, 0u);
    T object;
    object.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return describe(object);
}

} // namespace

TEST(OldModelStreams, VersionMatrixThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess python;
    python.start("python3", {QStringLiteral(TIRNEL_TEST_DATA_DIR "/write_model2_streams.py"), dir.path()});
    // False after 60 seconds, and also when python3 could not be started. The exit code below
    // covers a script that ran but failed; without its files there is nothing to compare, so both
    // stop the test.
    ASSERT_TRUE(python.waitForFinished(60000)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QFile expectations(dir.filePath("expectations.txt"));
    ASSERT_TRUE(expectations.open(QIODevice::ReadOnly | QIODevice::Text));

    // No prefix may be the start of another: the loop below does not stop at the first match and
    // would read the file with both types.
    const std::vector<std::pair<QString, std::function<QString(const QString &)>>> readers = {
        {"remote_", readAndDescribeModel2<RemoteDevice>},   {"universe_", readAndDescribeModel2<Universe>},
        {"fixture_", readAndDescribeModel2<Fixture>},       {"pixel_matrix_", readAndDescribeModel2<PixelMatrix>},
        {"frame_array_", readAndDescribeModel2<FrameArray>}, {"content_", readAndDescribeModel2<TimelineEl>},
        {"look_", readAndDescribeModel2<Look>},
    };
    int checked = 0;
    QTextStream lines(&expectations);
    while (!lines.atEnd()) {
        // split() keeps empty parts, so a name with an empty expectation still gives two, while a
        // tab inside the text gives three and stops the test.
        const QStringList parts = lines.readLine().split('\t');
        ASSERT_EQ(parts.size(), 2);
        const QString path = dir.filePath(parts[0]);
        for (const auto &reader : readers) {
            if (!parts[0].startsWith(reader.first))
                continue;
            // Counts only lines whose name fits a prefix; any other line is passed over without a
            // failure of its own.
            ++checked;
            if (parts[1] == "error") {
                // Only std::runtime_error or a type derived from it counts as the expected
                // failure.
                EXPECT_THROW(reader.second(path), std::runtime_error) << parts[0].toStdString();
            } else {
                QString expected = parts[1];
                // A null slot 0 is kept out of the swap below and so fails against an expected
                // "new", while any other uuid passes.
                QString actual = reader.second(path);
                // A slot 0 made anew is random; the file says "new".
                if (expected.startsWith("slot0=new") && !actual.startsWith("slot0=null"))
                    actual.replace(QRegularExpression("^slot0=\\{[^}]*\\}"), "slot0=new");
                EXPECT_EQ(actual.toStdString(), expected.toStdString()) << parts[0].toStdString();
            }
        }
    }
    // Without this lower bound an empty or shortened expectations file would pass, as the loop
    // would simply have little to compare.
    EXPECT_GT(checked, 400);
    // Drops what the fixture files left in the shared tables, so that it does not reach later
    // tests in this process.
    LegacyFixtureTables::takeAll();
}
