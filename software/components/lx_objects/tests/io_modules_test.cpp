/*
 * Tests the I/O module records: streaming them out and back, cloning, type and setting lookups,
 * editor defaults, resource order, damaged input and creation by type code. Three tests start from
 * sampleModule() and repeat its positions, type keys and values as expected results, so a change
 * to the sample has to be carried into them. Records go through the shared helpers such as
 * bytesOf, sameBytesRoundTrip, textRoundTrip, writeFile and readFile. dataStreamBytes covers the
 * types that travel inside a QVariant through QDataStream instead.
 */
#include "io_modules_streams.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/io_module_variables.h"

#include "tarnix_core/archive/registry.h"

#include <QBuffer>
#include <QDataStream>

#include <memory>
#include <stdexcept>

using namespace IoModuleTestStreams;

namespace {

// The alias is derived from the key, so "host" gets "host-old". setEditorKind also installs the
// default data for the kind, which is what lets sampleModule() call std::get on the result right
// away.
IoMPropertyTemplate property(const QString &key, quint8 kind)
{
    IoMPropertyTemplate p;
    p.key = key;
    p.aka = QStringList{key + "-old"};
    p.propertyFlags = 2;
    p.variablesEnabled = true;
    p.editor.setEditorKind(kind);
    return p;
}

// Type keys and template lists fit together: kind 18 looks in the ACTIONS list and kind 16 in
// TRIGGERS, so {16, 3} with index 1 reaches the second of two trigger templates. The package id is
// new on each call, so compare a copy with its own source and not with a second sample.
IoModule sampleModule()
{
    IoModule m;
    m.name = QStringLiteral("Relay");
    m.package.id = QUuid::createUuid();
    m.package.version = SoftwareVersion(2, 4, 1, 0x45);
    m.package.ioModuleApiVersion = SoftwareVersion(2, 0, 0);
    m.package.controllerApiVersion = 3;
    m.package.title = QStringLiteral("Relay module");
    m.package.author = {QStringLiteral("Ann"), QStringLiteral("ann@example.org"), QUrl("http://example.org/a b")};
    m.package.contributors.push_back({QStringLiteral("Bo"), QString(), QUrl()});
    m.package.textA = QStringLiteral("A");
    m.package.instanceMain = QStringLiteral("instance.lua");
    m.package.moduleMain = QStringLiteral("module.lua");
    m.package.sources = {QStringLiteral("b.lua"), QStringLiteral("a.lua")};
    m.configuration.configName = QStringLiteral("config");
    m.configuration.configText = QStringLiteral("text");
    auto items = property("host", 0);
    // This reference points into items, so the entries must be filled in before items is copied
    // into instanceProperties below.
    auto &list = std::get<IoMPropertyEditorTemplate::Items>(items.editor.data());
    list.items = {{QStringLiteral("b"), 2}, {QStringLiteral("a"), QStringLiteral("one")}};
    list.defaultIndex = 1;
    // Order matters to the tests: the text test erases the first entry, whose choices hold
    // variants, and the round trip expects kind 200 at position 3.
    m.configuration.instanceProperties = {items, property("mode", 5), property("on", 4), property("x", 200)};
    m.configuration.moduleProperties = {property("port", 1), property("gain", 2), property("note", 3)};
    IoMTriggerConditionActionTemplate action;
    action.key = QStringLiteral("switch");
    action.label = QStringLiteral("Switch");
    action.aka = QStringList{QStringLiteral("toggle")};
    action.properties = {property("level", 1)};
    m.configuration.templates[IoMConfiguration::ACTIONS] = {action};
    m.configuration.templates[IoMConfiguration::TRIGGERS] = {action, action};
    m.configuration.triggersCanMatchAnyInstance = true;
    m.configuration.instanceStatusVariables = {{QStringLiteral("online"), QStringLiteral("Online"), -2}};
    // The two maps mirror each other and are filled by hand: {18, 7} leads to index 0, and kind 18
    // with index 0 leads back to 7.
    m.typeIndices[{18, 7}] = 0;
    m.typeIndices[{16, 3}] = 1;
    m.typeNumbersByIndex[18][0] = 7;
    m.typeNumbersByIndex[16][1] = 3;
    m.settings[QStringLiteral("port")] = 8080;
    m.settings[QStringLiteral("source")] = QVariant::fromValue(IoMVariable{4, 1});
    return m;
}

// The stream keeps Qt's default big-endian order, which the expected hex strings of the variant
// test depend on.
template <class T> QByteArray dataStreamBytes(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

} // namespace

TEST(IoModules, ModuleRoundTripKeepsEveryField)
{
    IoModule source = sampleModule();
    source.setObjectId(4);
    const IoModule copy = sameBytesRoundTrip(source);
    EXPECT_EQ(copy.name, source.name);
    EXPECT_EQ(copy.package.version, SoftwareVersion(2, 4, 1, 0x45));
    EXPECT_EQ(copy.package.author.url, source.package.author.url);
    EXPECT_EQ(copy.package.sources.size(), 2u);
    EXPECT_EQ(copy.configuration.templatesOf(IoMConfiguration::TRIGGERS).size(), 2u);
    EXPECT_EQ(copy.configuration.instanceProperties[3].editor.editorKind(), 200);
    EXPECT_EQ(copy.setting(QStringLiteral("source")).value<IoMVariable>(), (IoMVariable{4, 1}));
    EXPECT_EQ(copy.templateKeyOf({18, 7}), QStringLiteral("switch"));

    std::unique_ptr<IoModule> clone(source.clone());
    // The clone drops object id 4 and still has the same bytes as the source, so the id is no part
    // of the streamed content.
    EXPECT_EQ(clone->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(bytesOf(*clone), bytesOf(source));
}

TEST(IoModules, TextStreamKeepsAModuleWithoutVariantValues)
{
    IoModule m = sampleModule();
    m.settings.clear();
    // The first entry is the "host" list, whose choices 2 and "one" are variants; the settings
    // cleared above are variants as well.
    m.configuration.instanceProperties.erase(m.configuration.instanceProperties.begin());
    const IoModule copy = textRoundTrip(m);
    EXPECT_EQ(copy.package.author.url, m.package.author.url);
}

TEST(IoModules, TypeLookups)
{
    const IoModule m = sampleModule();
    EXPECT_EQ(m.typeIndexOf({18, 7}), 0);
    // There are two ways to miss: kind 18 exists without number 8, and kind 17 has no entry at
    // all. Both give UNKNOWN instead of an exception.
    EXPECT_EQ(m.typeIndexOf({18, 8}), IoModule::UNKNOWN);
    EXPECT_EQ(m.typeIndexOf({17, 7}), IoModule::UNKNOWN);
    EXPECT_EQ(m.typeNumberOf(16, 1), 3);
    EXPECT_EQ(m.typeNumberOf(16, 0), IoModule::UNKNOWN);
    EXPECT_EQ(m.typeNumberOf(17, 0), IoModule::UNKNOWN);
    EXPECT_EQ(m.templateKeyOf({16, 3}), QStringLiteral("switch"));
    // For the same unknown key that typeIndexOf answers with UNKNOWN, templateKeyOf throws.
    EXPECT_THROW(m.templateKeyOf({18, 8}), std::out_of_range);
    IoModule stale = m;
    // The key is found this time, but index 1 lies past the end of a list of one, so the list
    // access has to be checked as well as the key.
    stale.typeIndices[{18, 9}] = 1; // one action template only
    EXPECT_THROW(stale.templateKeyOf({18, 9}), std::out_of_range);
    EXPECT_FALSE(m.setting(QStringLiteral("missing")).isValid());
    EXPECT_TRUE(m.configuration.templatesOf(17).empty());
}

TEST(IoModules, EditorKindsMakeTheirDefaults)
{
    IoMPropertyEditorTemplate editor;
    EXPECT_EQ(editor.editorKind(), IoMPropertyEditorTemplate::NONE);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.data()));
    editor.setEditorKind(1);
    // The reference reaches into the editor's own data. It must not be used once setEditorKind has
    // replaced that data.
    auto &integer = std::get<IoMPropertyEditorTemplate::Integer>(editor.data());
    EXPECT_EQ(std::make_tuple(integer.minimum, integer.maximum, integer.step, integer.intValue, integer.base),
              std::make_tuple(0, 255, 1, 0, quint8(10)));
    // Changing the maximum shows that a later return to kind 1 starts from the defaults again: it
    // reads 255, not 9.
    integer.maximum = 9;
    editor.setEditorKind(2);
    const auto &real = std::get<IoMPropertyEditorTemplate::Real>(editor.data());
    EXPECT_EQ(std::make_tuple(real.minimum, real.maximum, real.step, real.decimals),
              std::make_tuple(0.0, 1.0, 0.1, 2));
    editor.setEditorKind(1);
    EXPECT_EQ(std::get<IoMPropertyEditorTemplate::Integer>(editor.data()).maximum, 255);
    editor.setEditorKind(0);
    EXPECT_EQ(std::get<IoMPropertyEditorTemplate::Items>(editor.data()).defaultIndex, -1);
    editor.setEditorKind(4);
    EXPECT_FALSE(std::get<IoMPropertyEditorTemplate::Switch>(editor.data()).switchedOn);

    const IoMPropertyTemplate made;
    EXPECT_EQ(std::make_tuple(made.variablesEnabled, made.propertyFlags, made.editor.editorKind()),
              std::make_tuple(false, quint8(255), quint8(255)));
    const IoMTypeKey key;
    EXPECT_EQ(std::make_tuple(key.kind, key.typeNumber), std::make_tuple(0xFFFFFFFFu, quint16(65535)));
}

TEST(IoModules, InstanceRoundTripAndLookup)
{
    IoMInstance source;
    source.ioModuleId = 3;
    source.scope = -7;
    source.userId = UserObjectId(12, QStringLiteral("Door"));
    // The resources are stored as user-type variants. The read must restore the exact type,
    // because value<>() gives a default-made object when the type does not fit.
    source.properties[QStringLiteral("serial")] = QVariant::fromValue(SerialResource{2, 9});
    source.properties[QStringLiteral("input")] = QVariant::fromValue(AnalogInputResource{{1, 2, 3}});
    source.properties[QStringLiteral("name")] = QStringLiteral("front");
    const IoMInstance copy = sameBytesRoundTrip(source);
    EXPECT_EQ(copy.ioModuleId, 3u);
    EXPECT_EQ(copy.scope, -7);
    EXPECT_EQ(copy.userId, source.userId);
    EXPECT_EQ(copy.property(QStringLiteral("serial")).value<SerialResource>(), (SerialResource{2, 9}));
    EXPECT_EQ(copy.property(QStringLiteral("input")).value<AnalogInputResource>(), (AnalogInputResource{{1, 2, 3}}));
    EXPECT_FALSE(copy.property(QStringLiteral("missing")).isValid());

    const IoMInstance made;
    EXPECT_EQ(std::make_tuple(made.ioModuleId, made.scope), std::make_tuple(0xFFFFFFFFu, -4));
}

TEST(IoModules, VariantTypesStreamInQtByteOrder)
{
    // Registering twice checks that a repeated call does no harm.
    registerIoMVariableType();
    registerIoMVariableType();
    // The third value goes first, as four bytes: {100, 3, 2} becomes 00000002, then 64 for 100,
    // then 03.
    EXPECT_EQ(dataStreamBytes(DigitalOutputResource{{100, 3, 2}}).toHex(), QByteArray("000000026403"));
    EXPECT_EQ(dataStreamBytes(SerialResource{}).toHex(), QByteArray("ff00"));
    // The second value leads as one byte and the first follows as two: {4, 1} becomes 01 0004. The
    // text form counts from one, so 4 is shown as 5.
    EXPECT_EQ(dataStreamBytes(IoMVariable{4, 1}).toHex(), QByteArray("010004"));
    EXPECT_EQ((IoMVariable{4, 1}).text(), QStringLiteral("<variable 5>"));
    // QVariant streams a user type under its registered name and looks that name up when reading,
    // so a changed name would leave stored values unreadable.
    for (const char *name :
         {"IoMVariable", "SerialResource", "DigitalInputResource", "DigitalOutputResource", "AnalogInputResource"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;

    // A variant of each type comes back as it went.
    const QVariant values[] = {QVariant::fromValue(IoMVariable{-1, 0}), QVariant::fromValue(SerialResource{7, 8}),
                               QVariant::fromValue(DigitalInputResource{{1, 2, -3}}),
                               QVariant::fromValue(DigitalOutputResource{{4, 5, 6}})};
    for (const QVariant &value : values) {
        QByteArray bytes = dataStreamBytes(value);
        QDataStream in(bytes);
        QVariant back;
        in >> back;
        EXPECT_EQ(back.userType(), value.userType());
        // Comparing the bytes of a second write checks the content without relying on QVariant's
        // equality for user types.
        EXPECT_EQ(dataStreamBytes(back), bytes);
    }
}

TEST(IoModules, ResourceOrder)
{
    struct Case
    {
        ChannelResource a, b;
        bool less;
    };
    // Device kind decides first, then device number, then channel. The lesser side often has
    // larger later fields, as in {1, 9, 9} before {2, 0, 0}, and equal values must not count as
    // less.
    const Case cases[] = {
        {{1, 9, 9}, {2, 0, 0}, true}, {{2, 1, 9}, {2, 2, 0}, true}, {{2, 2, 1}, {2, 2, 2}, true},
        {{2, 2, 2}, {2, 2, 2}, false}, {{3, 0, 0}, {2, 9, 9}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.a < c.b, c.less) << int(c.a.deviceKind) << "/" << int(c.a.deviceNumber) << "/" << c.a.channel;
    EXPECT_TRUE((SerialResource{1, 9}) < (SerialResource{2, 0}));
    EXPECT_FALSE((SerialResource{2, 0}) == (SerialResource{2, 1}));
}

TEST(IoModules, DamagedCountsAreRefused)
{
    QTemporaryDir dir;
    const QString instance = writeFile(dir, [](OutStream &out) {
        out << quint32(1) << quint32(0);
        out.beginTag(8, true);
        // The count promises 2147483647 entries and none follow, so the read has to end in an
        // exception.
        out << quint32(0x7FFFFFFF);
    });
    IoMInstance i;
    EXPECT_THROW(readFile(instance, i), std::runtime_error);

    // A module whose type-index map claims more entries than the file holds.
    const QString module = writeFile(dir, [](OutStream &out) {
        out << QStringLiteral("x");
        out.beginTag(283, true);
        // Default package and configuration records come first because the reader must get through
        // them before it meets the count of 100000.
        IoMPackage().write(out);
        out.beginTag(280, true);
        IoMConfiguration().write(out);
        out.beginTag(8, true);
        out << quint32(100000);
    });
    IoModule m;
    EXPECT_THROW(readFile(module, m), std::runtime_error);
}

TEST(IoModules, RegistryMakesDefaultRecords)
{
    // The casts are unchecked, so each type code must be paired with its own class: 283, 277 and
    // 276 here. The unique_ptr takes over the created record.
    std::unique_ptr<IoMPackage> package(static_cast<IoMPackage *>(Archive::Registry::create(283)));
    EXPECT_TRUE(package->id.isNull());
    std::unique_ptr<IoMPropertyEditorTemplate> editor(
        static_cast<IoMPropertyEditorTemplate *>(Archive::Registry::create(277)));
    EXPECT_EQ(editor->editorKind(), 255);
    std::unique_ptr<Archive::ObjectBase> module(Archive::Registry::createObject(276));
    EXPECT_TRUE(static_cast<IoModule *>(module.get())->typeIndices.empty());
}
