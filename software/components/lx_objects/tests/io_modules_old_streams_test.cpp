/*
 * Reads stream files of many versions, written by a Python script into a temporary directory, and
 * compares each object with what its version can hold. There is one check function per kind of
 * object; it receives the path and mostly the version too, and works out the expected values from
 * version limits. Fields that a version lacks must come back with their defaults. The table in the
 * test pairs each file with its check, and the shared file reader also fails when bytes are left
 * over.
 */
#include "io_modules_streams.h"
#include "stream_writer_script.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/io_module_variables.h"
#include "lx_objects/yix_panorama.h"
#include "lx_objects/yix_password_store.h"
#include "lx_objects/yix_playlist.h"
#include "lx_objects/yix_records.h"


#include <functional>

using namespace IoModuleTestStreams;

namespace {

// Also expected as the id in playlists, overrides, content instances and panoramas, so the script
// has to write this same value for them.
const QUuid IoModuleUuid(QStringLiteral("{6f1c3a52-0b8e-4d2a-9a51-2c4e1f0a7b31}"));

QString itemsOf(const IoMPropertyTemplate &p)
{
    // Throws if the editor holds another kind of template, so a property read with the wrong
    // editor fails here.
    const auto &items = std::get<IoMPropertyEditorTemplate::Items>(p.editor.data());
    QString text;
    for (const auto &item : items.items)
        text += item.text + "=" + item.value.toString() + " ";
    return text + QString::number(items.defaultIndex);
}

// The release number is passed in because it does not follow from the version: the files for 132,
// 142 and 505 have 0x45, the one for 274 has 0x85, and the others 0.
void checkModule(const QString &path, quint16 v, quint8 release)
{
    IoModule m;
    readFile(path, m);
    const auto &package = m.package;
    const auto &config = m.configuration;
    // The limits add up per file. Version 142, for example, has the name and two sources, but no
    // main script, no second text and no module properties.
    EXPECT_EQ(m.name, v >= 139 ? QStringLiteral("Relay") : QString());
    EXPECT_EQ(package.id, IoModuleUuid);
    EXPECT_EQ(package.version, SoftwareVersion(2, 4, 1, release));
    EXPECT_EQ(package.author.url.toEncoded(), QByteArray("http://example.org/a%20b"));
    EXPECT_EQ(package.contributors.size(), 1u);
    EXPECT_EQ(package.moduleMain, v >= 150 ? QStringLiteral("module.lua") : QString());
    EXPECT_EQ(package.sources.size(), v >= 130 ? 2u : 0u);
    EXPECT_EQ(package.textB, v >= 300 ? QStringLiteral("B") : QString());

    ASSERT_EQ(config.instanceProperties.size(), 1u);
    // The oldest item lists come back in the order of their texts.
    EXPECT_EQ(itemsOf(config.instanceProperties[0]), v <= 132 ? QStringLiteral("a=1 b=2 c=3 1")
                                                               : QStringLiteral("b=2 a=1 c=3 1"));
    EXPECT_EQ(config.instanceProperties[0].aka.size(), v >= 127 ? 1 : 0);
    EXPECT_EQ(config.moduleProperties.size(), v >= 150 ? 1u : 0u);
    // Indexing below needs these entries, so a wrong size ends this check; the test then goes on
    // with the next file.
    ASSERT_EQ(config.templatesOf(16).size(), 1u);
    ASSERT_EQ(config.templatesOf(18).size(), 1u);
    const auto &triggerProperty = config.templatesOf(16)[0].properties.at(0);
    const auto &actionProperty = config.templatesOf(18)[0].properties.at(0);
    // Actions have variables enabled in every version, while triggers and instance properties gain
    // this only from 143.
    EXPECT_TRUE(actionProperty.variablesEnabled);
    EXPECT_EQ(triggerProperty.variablesEnabled, v >= 143);
    EXPECT_EQ(config.instanceProperties[0].variablesEnabled, v >= 143);
    const auto &integer = std::get<IoMPropertyEditorTemplate::Integer>(actionProperty.editor.data());
    EXPECT_EQ(std::make_tuple(integer.minimum, integer.maximum, integer.step, integer.intValue),
              std::make_tuple(-5, 50, 5, 7));
    EXPECT_EQ(integer.specialValueText, v >= 169 ? QStringLiteral("off") : QString());
    // Files before 463 carry no base, so a decimal field is assumed; 462 is the last version on
    // that side.
    EXPECT_EQ(integer.base, v >= 463 ? 16 : 10);
    EXPECT_EQ(config.triggersCanMatchAnyInstance, v >= 150);
    EXPECT_EQ(config.instanceStatusVariables.size(), v >= 206 ? 1u : 0u);
    EXPECT_EQ(config.configText, v >= 207 ? QStringLiteral("text") : QString());
    // The two lookups belong together: the first template of kind 18 has type number 7, and kind
    // 18 with number 7 leads back to its key.
    EXPECT_EQ(m.templateKeyOf({18, 7}), QStringLiteral("switch"));
    EXPECT_EQ(m.typeNumberOf(18, 0), 7);
    EXPECT_EQ(m.setting(QStringLiteral("port")), v >= 150 ? QVariant(8080) : QVariant());
}

void checkInstance(const QString &path, quint16 v)
{
    IoMInstance i;
    readFile(path, i);
    EXPECT_EQ(i.ioModuleId, 5u);
    // The scope is the only value here that depends on the version: files before 142 are expected
    // to give -4. The three properties below must be the same for all, including the two that hold
    // typed values instead of plain numbers.
    EXPECT_EQ(i.scope, v >= 142 ? -2 : -4);
    EXPECT_EQ(i.userId, UserObjectId(12, QStringLiteral("Door")));
    EXPECT_EQ(i.property(QStringLiteral("channel")).value<DigitalOutputResource>(),
              (DigitalOutputResource{{100, 3, 2}}));
    EXPECT_EQ(i.property(QStringLiteral("source")).value<IoMVariable>(), (IoMVariable{4, 1}));
    EXPECT_EQ(i.property(QStringLiteral("level")).toInt(), 40);
}

void checkPlaylist(const QString &path, quint16 v)
{
    Yix::Playlist p;
    readFile(path, p);
    // Before 300 the id's name is expected to be longer, with the same number 3.
    EXPECT_EQ(p.id, UserObjectId(3, v >= 300 ? QStringLiteral("Loop") : QStringLiteral("Loop A")));
    EXPECT_EQ(std::make_tuple(p.setting1, p.reference1, p.setting2, p.setting3, p.setting4),
              std::make_tuple(qint8(-1), 9u, quint8(2), 4u, 1500));
    ASSERT_EQ(p.actions.size(), 3u);
    // An empty slot is kept as a null pointer, so the actions after it keep their positions.
    EXPECT_EQ(p.actions[0], nullptr);
    // The casts check nothing, so the script must keep a jump action second and a trigger action
    // third.
    EXPECT_EQ(static_cast<Yix::JumpPlayAction &>(*p.actions[1]).target, 2);
    const auto &trigger = static_cast<Yix::TriggerPlayAction &>(*p.actions[2]);
    EXPECT_EQ(std::make_tuple(trigger.triggerName, trigger.triggerId), std::make_tuple(QStringLiteral("Go"), 11u));
    EXPECT_EQ(p.idList, (std::vector<quint32>{20, 21}));
    EXPECT_EQ(std::make_tuple(p.setting5, p.setting6), std::make_tuple(5u, 6u));
    // The defaults are no reference, a null id and an empty text. The 195 file has these fields
    // but not yet the colour, which stays opaque black until 196.
    EXPECT_EQ(p.reference2, v >= 191 ? 77u : 0xFFFFFFFFu);
    EXPECT_EQ(p.uuid, v >= 191 ? IoModuleUuid : QUuid());
    EXPECT_EQ(p.text, v >= 191 ? QStringLiteral("note") : QString());
    EXPECT_EQ(p.colour, v >= 196 ? 0xFF112233u : 0xFF000000u);
}

void checkPasswords(const QString &path, quint16 v)
{
    Yix::PasswordStore store;
    readFile(path, store);
    QStringList seen;
    // The first arg() fills %1, and the call with three strings then fills %2 to %4 in one pass,
    // so a percent sign in a stored string is not taken for a place marker.
    for (const auto &entry : store.entries)
        seen << QStringLiteral("%1/%2:%3/%4")
                    .arg(entry.first.deviceType)
                    .arg(entry.first.serial, entry.second.userName, entry.second.password);
    // Files before 367 store no user name, and each entry then gets the same default one.
    EXPECT_EQ(seen.join(' '), v >= 367 ? QStringLiteral("1/A-1:userA-1/one 2/B-2:userB-2/two")
                                       : QStringLiteral("1/A-1:admin/one 2/B-2:admin/two"));
    // Written again, every entry carries both strings.
    const Yix::PasswordStore copy = sameBytesRoundTrip(store);
    EXPECT_EQ(copy.entries.begin()->second.userName, store.entries.begin()->second.userName);
}

void checkOverride(const QString &path, quint16 v)
{
    Yix::OverrideProperties o;
    readFile(path, o);
    EXPECT_EQ(std::make_tuple(o.byte1, o.byte2, o.number1, o.number2, o.flag),
              std::make_tuple(quint8(1), quint8(2), 40u, 50u, false));
    // This field is in the old files too, but with another expected value: 10 for 169 and 30 from
    // 170.
    EXPECT_EQ(o.byte3, v >= 170 ? 30 : 10);
    // In the 190 file the reference, id, text and last byte are present but the colour is not; in
    // 169 all five have their defaults.
    EXPECT_EQ(o.reference, v >= 171 ? 60u : 0xFFFFFFFFu);
    EXPECT_EQ(o.uuid, v >= 171 ? IoModuleUuid : QUuid());
    EXPECT_EQ(o.text, v >= 171 ? QStringLiteral("over") : QString());
    EXPECT_EQ(o.colour, v >= 196 ? 0xFF445566u : 0xFF000000u);
    EXPECT_EQ(o.byte4, v >= 187 ? 9 : 0);
}

void checkUser(const QString &path, quint16 v)
{
    Yix::User u;
    readFile(path, u);
    EXPECT_EQ(std::make_tuple(u.name, u.setting1, u.setting2), std::make_tuple(QStringLiteral("Eve"), quint8(1), quint8(2)));
    // Access data starts with 189; a user from 188 must have none, while name and both settings
    // are the same.
    EXPECT_EQ(u.accessData, v >= 189 ? QByteArray("\x01\x02") : QByteArray());
}

void checkContent(const QString &path, quint16 v)
{
    Yix::PanoramaContentInstance c;
    readFile(path, c);
    EXPECT_EQ(std::make_tuple(c.reference1, c.reference4, c.setting, c.position),
              std::make_tuple(1u, 4u, quint8(7), QPoint(-3, 4)));
    EXPECT_EQ(std::make_tuple(c.extent1, c.extent4, c.value), std::make_tuple(quint16(10), quint16(40), -9));
    // The three files cover the two limits: 151 has neither id nor flag, 299 has the id only, and
    // 300 has both.
    EXPECT_EQ(c.uuid, v >= 152 ? IoModuleUuid : QUuid());
    EXPECT_EQ(c.flag, v >= 300);
}

// Takes the expected grid spacing instead of a version, since that is the one value in which the
// two files differ.
void checkPanorama(const QString &path, quint32 spacing)
{
    Yix::Panorama p;
    readFile(path, p);
    EXPECT_EQ(p.id, UserObjectId(8, QStringLiteral("Hall")));
    EXPECT_EQ(std::make_tuple(p.canvasSize, p.backgroundColour, p.backgroundImageId, p.backgroundImagePath),
              std::make_tuple(QSize(800, 600), 0xFF000000u, IoModuleUuid, QStringLiteral("bg.png")));
    EXPECT_EQ(std::make_tuple(p.backgroundImageMode, p.gridVisible, p.gridColour, p.gridSubdivisions),
              std::make_tuple(quint8(2), false, 0xFF101010u, 5u));
    EXPECT_EQ(p.gridSpacing, spacing);
}

} // namespace

TEST(IoModuleOldStreams, ReadThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nothing can be checked without the files, so a failed script ends the test here.
    ASSERT_TRUE(StreamWriterScript::run("write_io_module_streams.py", dir.path()));

    using Check = std::function<void(const QString &)>;
    // The lambdas bind each file's version, so checks with different parameters fit one table.
    // Files mostly come in pairs around a version limit; a new limit needs a file on each side,
    // from the script and in this list.
    const std::pair<const char *, Check> files[] = {
        {"io_module_138", [](const QString &p) { checkModule(p, 138, 0); }},
        {"io_module_132", [](const QString &p) { checkModule(p, 132, 0x45); }},
        {"io_module_142", [](const QString &p) { checkModule(p, 142, 0x45); }},
        {"io_module_274", [](const QString &p) { checkModule(p, 274, 0x85); }},
        {"io_module_462", [](const QString &p) { checkModule(p, 462, 0); }},
        {"io_module_505", [](const QString &p) { checkModule(p, 505, 0x45); }},
        {"io_instance_141", [](const QString &p) { checkInstance(p, 141); }},
        {"io_instance_299", [](const QString &p) { checkInstance(p, 299); }},
        {"io_instance_300", [](const QString &p) { checkInstance(p, 300); }},
        {"playlist_190", [](const QString &p) { checkPlaylist(p, 190); }},
        {"playlist_195", [](const QString &p) { checkPlaylist(p, 195); }},
        {"playlist_299", [](const QString &p) { checkPlaylist(p, 299); }},
        {"playlist_300", [](const QString &p) { checkPlaylist(p, 300); }},
        {"password_store_366", [](const QString &p) { checkPasswords(p, 366); }},
        {"password_store_367", [](const QString &p) { checkPasswords(p, 367); }},
        {"override_169", [](const QString &p) { checkOverride(p, 169); }},
        {"override_190", [](const QString &p) { checkOverride(p, 190); }},
        {"override_196", [](const QString &p) { checkOverride(p, 196); }},
        {"user_188", [](const QString &p) { checkUser(p, 188); }},
        {"user_189", [](const QString &p) { checkUser(p, 189); }},
        {"content_instance_151", [](const QString &p) { checkContent(p, 151); }},
        {"content_instance_299", [](const QString &p) { checkContent(p, 299); }},
        {"content_instance_300", [](const QString &p) { checkContent(p, 300); }},
        {"panorama_299_0", [](const QString &p) { checkPanorama(p, 1); }},
        {"panorama_300_3", [](const QString &p) { checkPanorama(p, 3); }},
    };
    for (const auto &file : files) {
        // Names the file in each failure message, as the check functions are shared by several
        // files.
        SCOPED_TRACE(file.first);
        const QString path = dir.filePath(QString::fromLatin1(file.first) + ".wrel");
        // A missing file stops the whole loop, unlike a failed assertion inside a check, which
        // only leaves that check.
        ASSERT_TRUE(QFile::exists(path));
        file.second(path);
    }
}
