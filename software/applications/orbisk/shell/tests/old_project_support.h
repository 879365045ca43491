#pragma once

// Project files as earlier versions of the program wrote them, built byte by
// byte from the old layouts and packed by the system's tar, never by the
// program's own writers.
#include "file_test_support.h"

#include "app_test_support.h"

#include "orbisk/shell/lumek_app.h"

#include "lx_gui/models/universe_model.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QSize>
#include <QString>
#include <QTime>
#include <QUuid>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace OldFiles {

using TestSupport::readFile;
using TestSupport::writeFile;

// Typed values as the binary stream lays them out: big-endian, no markers.
class Bytes
{
public:
    Bytes() : m_out(&m_bytes, QIODevice::WriteOnly) { m_out.setVersion(16); }
    Bytes &tag(int code) { m_out << qint16(code); return *this; }
    Bytes &u8(quint8 v) { m_out << v; return *this; }
    Bytes &b(bool v) { m_out << quint8(v ? 1 : 0); return *this; }
    Bytes &u16(quint16 v) { m_out << v; return *this; }
    Bytes &i16(qint16 v) { m_out << v; return *this; }
    Bytes &u32(quint32 v) { m_out << v; return *this; }
    Bytes &i32(qint32 v) { m_out << v; return *this; }
    Bytes &i64(qint64 v) { m_out << v; return *this; }
    Bytes &f64(double v) { m_out << v; return *this; }
    Bytes &uuid(const QUuid &v) { return raw(v.toRfc4122()); }
    Bytes &s(const QString &v) { m_out << v; return *this; }
    Bytes &size(int w, int h) { return i32(w).i32(h); }
    Bytes &raw(const QByteArray &v) { m_out.writeRawData(v.constData(), v.size()); return *this; }
    // Qt's variant form: type number, null flag, value.
    Bytes &variant(qint32 v) { return u32(2).u8(0).i32(v); }
    Bytes &variant(const QString &v) { return u32(10).u8(0).s(v); }
    Bytes &date(const QDate &v) { m_out << qint64(v.toJulianDay()); return *this; }
    Bytes &time(const QTime &v) { m_out << quint32(v.msecsSinceStartOfDay()); return *this; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_out;
};

struct Slot
{
    quint32 id;
    quint16 typeCode;
    QByteArray body;
};

// One array file: the stream header, then the array body of its slots.
inline QByteArray arrayFile(quint16 version, const std::vector<Slot> &records)
{
    Bytes file;
    file.raw(QByteArray::fromHex("5C5CFF335C5C33FF")).u16(version).u32(0xFFFFFFFF);
    file.tag(51).u32(quint32(records.size()));
    for (const Slot &slot : records)
        file.tag(52).u32(slot.id).u32(1).u32(0).tag(slot.typeCode).raw(slot.body);
    return file.bytes();
}

// The database's information file: the creator block of the program that
// wrote it, the database's uuid and its save id.
inline QByteArray infoFile(const QUuid &uuid, const QByteArray &applicationVersion)
{
    QByteArray creator;
    {
        QDataStream out(&creator, QIODevice::WriteOnly);
        out << qint32(2) << applicationVersion << QStringLiteral("1a2b3c4") << QStringLiteral("May 12 2019");
    }
    QByteArray info;
    QDataStream out(&info, QIODevice::WriteOnly);
    out << creator << uuid << QUuid();
    return info;
}

inline QByteArray fileHeader(const QUuid &uuid, quint16 version = 4)
{
    Bytes header;
    header.raw("Wrel").u16(version).raw(uuid.toRfc4122());
    if (version >= 1)
        header.u8(0);
    if (version >= 2)
        header.i32(3);
    if (version >= 3)
        header.u8(2);
    if (version >= 4)
        header.u8(1);
    return header.bytes();
}

// The plan canvas that the project properties and every layout hold.
inline void canvasRecord(Bytes &w, quint16 version, const QSize &size, quint32 gridSpacing)
{
    w.tag(169).size(size.width(), size.height()).u32(0xFFFFFFFF);
    if (version < 62)
        w.u32(0xFFFFFFFF).u8(0);
    else if (version < 303)
        w.raw(QUuid().toRfc4122()).s(QString()).u8(0);
    else
        w.tag(6).u32(0);
    w.b(true).u32(0xFFA0A0A4).u32(gridSpacing).u32(4);
}

// The project properties record in the layout of the given stream version.
struct OldProperties
{
    QString name = QStringLiteral("Harbour walk");
    QString notes = QStringLiteral("Quay lights\nand the bridge");
    quint32 resourceFlags = 0x06;
    quint32 primaryController = 7;
    quint16 lengthUnit = 3;
    QSize canvas{400, 300};
    quint32 gridSpacing = 25;
};

inline QByteArray propertiesBody(quint16 version, const OldProperties &p)
{
    Bytes w;
    w.s(QStringLiteral("harbour.kmproj")).s(p.name).s(QStringLiteral("A. Lamp")).s(p.notes);
    if (version >= 80)
        w.u32(p.resourceFlags);
    if (version >= 120)
        w.u32(0);
    auto location = [&] {
        w.u8(0).u8(53).u8(20).u8(0).u8(1).u8(6).u8(15).u8(0).i16(0).s(QStringLiteral("Europe/Dublin"));
        w.u8(3).u8(0).u8(0).u8(0).u16(60).u8(10).u8(0).u8(0).u8(0).u16(120).b(false);
    };
    if (version >= 406) {
        w.tag(378);
        location();
        w.tag(523).b(false).s(QStringLiteral("dd/MM/yyyy"));
    } else {
        location();
    }
    w.u32(p.primaryController).u32(0);
    if (version >= 190)
        w.b(false);
    if (version >= 22)
        w.i32(0);
    w.s(QStringLiteral("%X")).s(QStringLiteral("%x")).u32(0xFFFF0000).u32(0xFF0000FF);
    if (version >= 300)
        w.u16(p.lengthUnit);
    if (version >= 100)
        w.u16(0);
    if (version >= 271)
        w.s(QString()).s(QString());
    if (version >= 261)
        w.s(QString());
    if (version >= 259)
        w.s(QString());
    canvasRecord(w, version, p.canvas, p.gridSpacing);
    return w.bytes();
}

// A controller of kind 4 or 5 (video outputs) as the stream between 192 and
// 299 holds it; the flag marks its layout as in use.
inline QByteArray videoControllerBody(quint16 version, quint8 kind, bool layoutInUse)
{
    Bytes w;
    w.u8(kind).u32(512).u32(0xFFFFFFFF).u16(1).s(QStringLiteral("Lobby screen"));
    w.tag(8).u32(0);
    w.u32(2).u32(9600).u8(8).u8(1).u8(0).u32(0xFFFFFFFF);
    for (int port = 0; port < 8; ++port)
        w.u8(2).u8(0).u8(50);
    w.u8(1).u32(0).u32(0).b(true);
    w.b(layoutInUse).i32(0).i32(0).u16(1).u8(0);
    w.u8(0).u16(0xFFFF).u8(100).u32(0xFFFFFFFF);
    w.b(false);
    if (version >= 257)
        w.b(false);
    w.b(false).b(false);
    return w.bytes();
}

// DALI records as the streams before 380 hold them: a DALI line with the
// fixtures on its addresses in its own list, DALI fixtures marked by a flag.
constexpr quint16 NoOldId = 0xFFFF;

inline void oldIdentity(Bytes &w, quint16 version, quint32 number, const QString &name, bool wideNumber)
{
    if (version >= 300)
        w.tag(441).u32(number).s(name);
    else if (wideNumber)
        w.u32(number).s(name);
    else
        w.u16(quint16(number)).s(name);
}

// A DALI ballast type: one element per ballast, each of the given functions
// on the element's one address (patch group 0), as the library reads them.
// Before 166 a DALI ballast was patched whole: its element sits in patch
// group 1 ("Fixture").
inline QByteArray daliModelBody(quint16 version, quint16 number, const QString &name,
                                const std::vector<quint32> &functions, int ballasts = 1,
                                quint8 patchGroup = 0)
{
    Bytes w;
    w.tag(121);
    if (version >= 264)
        w.tag(421).u16(9).u16(number).u16(0);
    else
        w.u16(9).u16(quint16(number << 6));
    if (version >= 110)
        w.tag(9).u32(0);
    else
        w.u16(0).u16(0).u8(0);
    w.uuid(QUuid()).s(name).u8(9).u8(1);
    w.u16(version < 300 ? 4 : 40).u16(version < 300 ? 4 : 40);
    w.tag(6).u32(quint32(ballasts));
    for (int i = 0; i < ballasts; ++i)
        w.tag(16).i32(i * 65536).i32(0);
    w.i64(0).u8(0).u16(0xFFFF).u16(0xFFFF);
    w.tag(6).u32(quint32(ballasts));
    for (int i = 0; i < ballasts; ++i) {
        w.tag(130).s(QStringLiteral("Ballast %1").arg(i + 1)).u16(quint16(i)).u16(1);
        w.tag(8).u32(quint32(functions.size()));
        for (quint32 f : functions) {
            w.u32(f).tag(114).u8(0).u16(0).u16(0).u16(255).u8(1).b(false).b(false).u16(0);
            w.tag(6).u32(1).tag(113).u16(0).u16(255).s(QString()).u16(0x0002).tag(112).u16(0);
        }
        w.tag(6).u32(0);
        if (version >= 144 || (version >= 114 && version <= 119))
            w.tag(6).u32(0);
        if (version >= 73 && version <= 167)
            w.tag(6).u32(0);
        w.tag(7).u32(1).tag(116).u8(patchGroup);
        if (version < 120)
            w.i16(0);
        w.u16(1);
        w.u16(360).u16(0).u16(220).u16(0).b(false).u16(0x2000);
    }
    w.tag(6).u32(0).tag(8);
    if (patchGroup == 1)
        w.u32(1).u32(1).s(QStringLiteral("Fixture"));
    else
        w.u32(0);
    if (version >= 73)
        w.tag(6).u32(0);
    return w.bytes();
}

// A DALI fixture of that type, its elements listed; its ballast settings
// follow the flag that marks it as DALI.
// `settings`: minimum, maximum, power-on and failure levels, fade time and
// rate, emergency value.
using OldBallastSettings = std::array<quint8, 7>;
constexpr OldBallastSettings DefaultBallastSettings{0, 254, 1, 255, 0, 7, 0};

inline QByteArray daliFixtureBody(quint16 version, quint32 modelId, quint32 number, const QString &name,
                                  const std::vector<quint32> &elements,
                                  const OldBallastSettings &settings = DefaultBallastSettings)
{
    Bytes w;
    oldIdentity(w, version, number, name, false);
    w.u32(modelId);
    for (int list = 0; list < 2; ++list) {
        w.tag(6).u32(quint32(elements.size()));
        for (quint32 e : elements)
            w.u32(e);
    }
    w.tag(6).u32(0);
    if (version >= 300)
        w.u32(0);
    w.u32(65536).b(false).b(false).b(false).u16(0);
    w.b(true).tag(199);
    if (version < 364) {
        // The dropped prefix; from 166 on with one pair.
        w.u32(0x01020304);
        if (version >= 166)
            w.u8(1).u32(0x05060708).u8(9);
        else
            w.u8(9);
    }
    for (quint8 setting : settings)
        w.u8(setting);
    w.b(false);
    if (version >= 300)
        w.u32(0xFFFFFFFF);
    return w.bytes();
}

// An element with no labels; before 362 it listed its patches itself (none
// here).
inline QByteArray fixtureElementBody(quint16 version, quint32 fixture, quint16 index)
{
    Bytes w;
    w.u32(fixture).u16(index).tag(8).u32(0);
    if (version < 362)
        w.tag(9).u32(0);
    return w.bytes();
}

// The DALI line with the fixture on each of its addresses in its own list
// (NoOldId for an empty address), each with its patch point, and its groups
// by number with their members' short addresses.
struct OldDaliGroup
{
    quint32 number;
    QString name;
    std::vector<int> members;
};

inline QByteArray daliInterfaceBody(quint16 version, quint32 number, const QString &name,
                                    const std::vector<std::pair<quint32, quint32>> &addresses,
                                    const std::vector<OldDaliGroup> &groups)
{
    Bytes w;
    oldIdentity(w, version, number, name, true);
    if (version < 364) {
        w.tag(6).u32(quint32(addresses.size()));
        for (const auto &entry : addresses) {
            const quint32 fixture = entry.first == NoOldId ? 0xFFFFFFFF : entry.first;
            if (version >= 166)
                w.tag(400).u32(fixture).u32(entry.second);
            else
                w.u32(fixture);
        }
    }
    w.tag(8).u32(quint32(groups.size()));
    for (const OldDaliGroup &g : groups) {
        quint64 bits = 0;
        for (int m : g.members)
            bits |= quint64(1) << m;
        w.u32(g.number).tag(132).s(g.name).tag(19);
        for (int k = 0; k < 8; ++k)
            w.u8(quint8(bits >> (8 * k)));
    }
    w.b(false).tag(206).b(false).b(false);
    for (int schedule = 0; schedule < 2; ++schedule)
        w.tag(188).u8(0).u8(0).u8(2).u8(1).u8(0).u8(1).u8(0);
    return w.bytes();
}

// A controller that drives the DALI line: one with a touch screen (kind 3)
// or one of kind 7.
inline QByteArray daliControllerBody(quint16 version, quint8 kind, quint32 number, const QString &name,
                                     quint32 daliLine)
{
    Bytes w;
    w.u8(kind).u32(512);
    if (version >= 135)
        w.u32(0xFFFFFFFF);
    oldIdentity(w, version, number, name, false);
    if (version >= 186)
        w.tag(8).u32(1).u32(0).tag(407).s(QString()).u16(0);
    else if (version >= 138)
        w.tag(8).u32(1).u32(0).s(QString());
    else
        w.s(QString());
    if (version >= 81)
        w.u32(2);
    w.u32(38400).u8(8).u8(1).u8(0).u32(0xFFFFFFFF);
    for (int port = 0; port < 8; ++port)
        w.u8(2).u8(0).u8(50);
    if (kind == 3) {
        w.u8(1).b(false).u32(0).u32(0);
        if (version < 112 || (version >= 120 && version <= 124))
            w.u32(0);
        if (version >= 153 && version <= 185)
            w.u16(0);
        w.u8(0).u16(0xFFFF).u8(0).u16(0xFFFF).u16(0);
        w.u8(50).u8(25).u32(1).u32(3).b(true).b(true);
        w.b(false).u32(daliLine).u16(0).u16(0).b(false).b(true).u32(0xFFFFFFFF);
    } else {
        w.u8(1);
        if (version >= 400)
            w.b(false);
        w.b(false).u32(0).u32(0).u32(daliLine);
        if (version >= 366)
            w.u16(0).u16(0).b(false).b(false);
    }
    w.b(false);
    if (version >= 257)
        w.b(false);
    if (version >= 78)
        w.b(false).b(false);
    if (version >= 302)
        w.u16(0);
    return w.bytes();
}

// A DALI gateway (remote device type 106) of a controller, linked to the
// DALI line.
inline QByteArray daliGatewayBody(quint16 version, quint32 controller, quint32 daliLine)
{
    Bytes w;
    w.tag(162).u8(106).u8(0);
    if (version >= 300)
        w.s(QStringLiteral("Cafe gateway"));
    w.u32(controller).tag(8).u32(1).u32(0).s(QString()).u32(daliLine);
    return w.bytes();
}

// A static scene with an empty look and the DALI levels of its fixtures, by
// fixture, as streams from 92 to 501 keep them beside the look.
struct OldDaliLevels
{
    quint32 fixture;
    std::map<quint8, quint8> levels;
    quint8 fadeCode;
};

inline QByteArray daliStaticSceneBody(quint16 version, quint32 number, const QString &name, quint16 fadeTime,
                                      const std::vector<OldDaliLevels> &dali)
{
    Bytes w;
    if (version >= 300)
        w.tag(441).u32(number).s(name);
    else
        w.s(name).u16(quint16(number));
    w.u32(0);
    if (version > 376)
        w.i16(0);
    // Before 184 the look's skew group count and size follow the DALI map.
    w.tag(173).tag(6).u32(0).u16(fadeTime).u16(0).u16(0);
    if (version >= 184)
        w.u16(1).u16(1);
    if ((version >= 112 && version <= 119) || version >= 125)
        w.tag(8).u32(0);
    w.tag(6).u32(0);
    if (version >= 62)
        w.tag(6).u32(0);
    if (version >= 92) {
        w.tag(8).u32(quint32(dali.size()));
        for (const OldDaliLevels &d : dali) {
            // Before 173 a record held one level of a mode: 0 the intensity.
            w.u32(d.fixture).tag(275);
            if (version < 120) {
                w.u8(d.levels.at(0));
            } else if (version <= 172) {
                w.u8(0).u8(d.levels.at(0));
            } else {
                w.tag(8).u32(quint32(d.levels.size()));
                for (const auto &level : d.levels) {
                    w.u8(level.first);
                    if (version == 194)
                        w.tag(408).u8(level.second).b(false);
                    else
                        w.u8(level.second);
                }
            }
            w.u8(d.fadeCode);
            if (version >= 195)
                w.b(false);
        }
    }
    if (version < 184)
        w.u16(1).u16(1);
    if (version >= 300)
        w.b(true);
    return w.bytes();
}

// A group of no fixture type as the streams before 300 hold it.
inline QByteArray oldGroupBody(quint16 version, quint32 number, const QString &name,
                               const std::vector<quint64> &members)
{
    Bytes w;
    oldIdentity(w, version, number, name, true);
    if (version >= 264)
        w.tag(421).u16(0x7FFF).u16(0xFFFF).u16(0xFFFF);
    else
        w.u16(0x7FFF).u16(0xFFFF);
    w.tag(6).u32(quint32(members.size()));
    for (quint64 m : members)
        w.tag(127).i64(qint64(m));
    return w.bytes();
}

// An IO module as the streams before 300 hold it: a package of version
// 1.2.3 whose release byte carries a number without a kind, one instance
// property "address" (a line editor), one action "open" with a property
// "position", nothing else.
inline void oldIoPropertyTemplate(Bytes &w, quint16 version, const QString &key)
{
    w.tag(278).s(key).u8(0).tag(277).u8(5).s(QString()).s(QStringLiteral("host")).s(QString());
    if (version >= 127)
        w.tag(7).u32(0);
    if (version >= 143)
        w.b(false);
}

inline QByteArray ioModuleBody(quint16 version, const QUuid &id, const QString &name, const QString &title)
{
    Bytes w;
    w.s(name).tag(283).uuid(id);
    w.u32(1).u32(2).u32(3).u32(5).u32(2).u32(0).u32(0).u32(0).u16(1);
    w.s(title).s(QStringLiteral("Blinds")).tag(282).s(QStringLiteral("A. Coder")).s(QString()).u32(0);
    w.tag(6).u32(0).s(QStringLiteral("blinds.lua")).s(QStringLiteral("instance.lua"));
    if (version >= 150)
        w.s(QString());
    if (version >= 130)
        w.tag(9).u32(0);
    if (version >= 300)
        w.s(QString()).s(QString());
    w.tag(280).s(QStringLiteral("Blinds"));
    w.tag(6).u32(1);
    oldIoPropertyTemplate(w, version, QStringLiteral("address"));
    if (version >= 150)
        w.tag(6).u32(0);
    w.tag(8).u32(1).u32(18).tag(6).u32(1).tag(279).s(QStringLiteral("open")).s(QStringLiteral("Open"));
    w.tag(6).u32(1);
    oldIoPropertyTemplate(w, version, QStringLiteral("position"));
    if (version >= 127)
        w.tag(7).u32(0);
    if (version >= 150)
        w.b(false);
    if (version >= 206)
        w.tag(6).u32(0);
    if (version >= 207)
        w.s(QString());
    w.tag(8).u32(0).tag(8).u32(0);
    if (version >= 150)
        w.tag(8).u32(0);
    return w.bytes();
}

// One instance of that module with its address and a number.
inline QByteArray ioInstanceBody(quint16 version, quint32 module, qint32 scope, quint32 number, const QString &name)
{
    Bytes w;
    w.u32(module);
    if (version >= 142)
        w.u32(quint32(scope));
    w.tag(8).u32(2).s(QStringLiteral("address")).variant(QStringLiteral("10.0.0.7"));
    w.s(QStringLiteral("port")).variant(4001);
    if (version >= 300)
        w.tag(441).u32(number).s(name);
    else
        w.s(name).u16(quint16(number));
    return w.bytes();
}

// A view state that only holds tabs: the tab ids and the current one.
inline QByteArray tabBarStateBody(const std::vector<quint32> &tabs, quint32 current)
{
    Bytes w;
    w.tag(6).u32(quint32(tabs.size()));
    for (quint32 t : tabs)
        w.u32(t);
    w.u32(current);
    return w.bytes();
}

// A working folder's contents, packed behind a header into a project file.
struct OldProject
{
    QUuid uuid = QUuid::createUuid();
    quint16 headerVersion = 4;
    QByteArray applicationVersion = QByteArray::fromHex("02040000");
    std::map<QString, QByteArray> files; // below "archive.wrel"
    bool withInfo = true;

    QByteArray pack(const QString &scratch) const
    {
        const QString stage = scratch + QStringLiteral("/stage");
        QDir(stage).removeRecursively();
        const QString database = stage + QStringLiteral("/archive.wrel");
        EXPECT_TRUE(QDir().mkpath(database));
        if (withInfo)
            writeFile(database + QStringLiteral("/.vastel_project"), infoFile(uuid, applicationVersion));
        for (const auto &file : files)
            writeFile(database + QLatin1Char('/') + file.first, file.second);
        const QString body = scratch + QStringLiteral("/body.tgz");
        QFile::remove(body);
        const TestSupport::ProcessResult tar = TestSupport::runTool(
            QStringLiteral("tar"), {QStringLiteral("--format=gnu"), QStringLiteral("-czf"), body, QStringLiteral("-C"),
                                    stage, QStringLiteral("archive.wrel")});
        EXPECT_EQ(tar.exitCode, 0) << tar.errors.toStdString();
        return fileHeader(uuid, headerVersion) + readFile(body);
    }
};

// The rows of the outputs list that show a universe of the kind, each
// expected under the controller.
inline int shownUnder(const UniverseModel *model, quint16 kind, quint32 controller)
{
    int shown = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->data(index, UniverseModel::KindRole).value<OutputDriverType>() == kind) {
            ++shown;
            EXPECT_EQ(model->data(index, UniverseModel::ControllerRole).toUInt(), controller);
        }
    }
    return shown;
}

// A saved upgrade is a current project: it opens without asking for a
// backup.
inline void saveAndReopen(LumekApp &app, const QString &path)
{
    ASSERT_TRUE(app.saveProject());
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    AppTestSupport::ModalScript script(2000);
    script.click(QStringLiteral("Ignore"));
    ASSERT_TRUE(app.openProjectFile(path));
    EXPECT_TRUE(script.seen.empty()) << "asked: " << script.seen[0].title.toStdString();
}

} // namespace OldFiles
