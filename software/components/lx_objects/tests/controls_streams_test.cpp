/*
 * Reads touch-panel records written by a script in old versions, and sends current objects through
 * the binary, text and recording streams. Each check compares the describe() string of the object
 * that went in with that of the object that came out. The helpers build the receiving object from
 * the type code through the registry, so a class has to be registered before its round trip can
 * work. Where the string leaves something out, such as glyph pixels or object ids, the test checks
 * it separately.
 */
#include "controls_describe.h"
#include "memory_stream.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "stream_writer_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ControlsDescribe;

namespace {

// One instance per class serves as a reader for the files with a given prefix. It returns the
// description, which the caller compares with the expected one.
template <typename T> QString readAndDescribeControl(const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    // Fills context slot 0 before the read, because a reader can ask for it while the object is
    // being read.
    in.setContextValue(0, 0u);
    T object;
    object.read(in);
    // Every file ends in a marker, so reading too little or too much shows.
    quint32 marker = 0;
    in >> marker;
    EXPECT_EQ(marker, 0x5EA1ED00u) << path.toStdString();
    // The marker has to be the last value, so bytes after it also count as a failure.
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return describe(object);
}

// Writes in one stream format and reads back into a fresh object of the class.
template <class Out, class In, typename T> std::unique_ptr<T> throughFile(const T &object)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("object"));
    {
        // The inner block closes and destroys the writer before the file is opened for reading, so
        // that no written data is still waiting in a buffer.
        Out out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
    }
    In in;
    in.open(path, CurrentStreamVersion);
    // The type code picks the class, so a control passed by its base class comes back as its own
    // kind. The cast relies on the registered class being T or derived from it.
    std::unique_ptr<T> copy(static_cast<T *>(Archive::Registry::createObject(object.typeCode())));
    copy->read(in);
    in.close();
    return copy;
}

// The recording streams also check that each value is read as the kind it
// was written with, which the binary form cannot tell apart.
template <typename T> std::unique_ptr<T> throughMemory(const T &object)
{
    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    object.write(out);
    TestStreams::MemoryInStream in(CurrentStreamVersion, out.tokens());
    std::unique_ptr<T> copy(static_cast<T *>(Archive::Registry::createObject(object.typeCode())));
    copy->read(in);
    // Values left over mean that read() takes fewer than write() produces, even if the described
    // fields agree.
    EXPECT_TRUE(in.atEnd());
    return copy;
}

// Supplies one control of each of the six kinds, with values such as a negative minimum, a
// fraction and numbers above 255, which a wrong sign or width would change.
std::vector<std::unique_ptr<InterfaceControl>> sampleControls()
{
    std::vector<std::unique_ptr<InterfaceControl>> controls;
    auto button = std::make_unique<InterfaceButton>();
    // Kind 3 stores all three action parameters. With most other kinds some of them would come
    // back as 0 and the round trip could not match.
    button->actionKind = 3;
    button->actionParamA = 70000;
    button->actionParamB = 200;
    button->actionParamC = 9;
    button->byteProperty1 = 12;
    button->wordWrap = true;
    button->captionTextVerticalAlignment = 64;
    controls.push_back(std::move(button));
    auto slider = std::make_unique<InterfaceSlider>();
    slider->valueMode = InterfaceSlider::FreeRange;
    slider->units = QStringLiteral("lux");
    slider->minimum = -20;
    slider->maximum = 2000;
    slider->handleSize = 0.35;
    slider->byteProperty2 = 3;
    slider->byteProperty3 = 4;
    controls.push_back(std::move(slider));
    auto picker = std::make_unique<InterfaceColourPicker>();
    picker->colour = QStringLiteral("#0a0b0c");
    picker->pickerText = QStringLiteral("Tint");
    controls.push_back(std::move(picker));
    auto keypad = std::make_unique<InterfaceKeypad>();
    keypad->buttonTextStyle = 2;
    keypad->keypadFlag = false;
    controls.push_back(std::move(keypad));
    auto label = std::make_unique<InterfaceLabel>();
    label->fontSize = 30;
    controls.push_back(std::move(label));
    auto clock = std::make_unique<InterfaceClock>();
    clock->clockValue = 123456;
    controls.push_back(std::move(clock));
    // The shared fields are set last, through the base class, so that every kind carries the same
    // ones.
    for (auto &control : controls) {
        control->ref = 41;
        control->rect = QRect(3, 4, 50, 60);
        control->name = QStringLiteral("Scene 1");
        control->text1 = QStringLiteral("Lobby on");
    }
    return controls;
}

} // namespace

// The script has to succeed first, since there would be nothing to read without its files. Each
// file is then matched by the start of its name to one of the readers.
TEST(ControlsOldStreams, VersionMatrixThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(StreamWriterScript::run("write_controls_streams.py", dir.path()));

    const StreamWriterScript::Readers readers = {
        {"control_button_", readAndDescribeControl<InterfaceButton>},
        {"control_slider_", readAndDescribeControl<InterfaceSlider>},
        {"control_picker_", readAndDescribeControl<InterfaceColourPicker>},
        {"control_keypad_", readAndDescribeControl<InterfaceKeypad>},
        {"control_label_", readAndDescribeControl<InterfaceLabel>},
        {"control_clock_", readAndDescribeControl<InterfaceClock>},
        {"config_", readAndDescribeControl<InterfaceConfiguration>},
        {"themeid_", readAndDescribeControl<Theme>},
        {"theme_", readAndDescribeControl<InterfaceTheme>},
        {"fontdata_", readAndDescribeControl<FontData>},
    };
    const int checked = StreamWriterScript::checkAll(dir.path(), readers);
    // Guards against a run that passes because the directory holds few files or none.
    EXPECT_GT(checked, 90);
}

TEST(ControlsStreams, EveryKindRoundTripsThroughBothFormatsAndCopies)
{
    for (const auto &control : sampleControls()) {
        const QString expected = describe(*control);
        // Adds the description to failure messages, as the loop variable alone would not tell
        // which control failed.
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(describe(*throughFile<BinaryOutStream, BinaryInStream>(*control)), expected);
        EXPECT_EQ(describe(*throughFile<TextOutStream, TextInStream>(*control)), expected);
        EXPECT_EQ(describe(*throughMemory(*control)), expected);
        // Gives the source an id so that the next check means something: the clone must come out
        // without one, while its description stays equal.
        control->setObjectId(5);
        const std::unique_ptr<InterfaceControl> copy(control->clone());
        EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
        EXPECT_EQ(describe(*copy), expected);
        EXPECT_EQ(copy->getKind(), control->getKind());
    }
}

// Kind 3 keeps all three parameters, kind 6 only the first, and kinds 1, 2 and 7 the last two. The
// other kinds listed keep none, but the kind itself survives even for 255.
TEST(ControlsStreams, ButtonActionParametersAreStoredOnlyForTheirKinds)
{
    struct Case
    {
        qint32 kind;
        quint32 a;
        qint32 b;
        quint32 c;
    };
    // Parameters set to 5, 6, 7 before writing; what a fresh button reads back.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 6, 7}, {2, 0, 6, 7}, {3, 5, 6, 7},  {4, 0, 0, 0},
                          {6, 5, 0, 0}, {7, 0, 6, 7}, {8, 0, 0, 0}, {255, 0, 0, 0}};
    for (const Case &c : cases) {
        InterfaceButton button;
        button.actionKind = c.kind;
        button.actionParamA = 5;
        button.actionParamB = 6;
        button.actionParamC = 7;
        const auto read = throughFile<BinaryOutStream, BinaryInStream>(button);
        // Comparing all four values at once shows the whole row when one of them differs.
        EXPECT_EQ(
            std::make_tuple(read->actionKind, read->actionParamA, read->actionParamB, read->actionParamC),
            std::make_tuple(c.kind, c.a, c.b, c.c))
            << c.kind;
    }
}

TEST(ControlsStreams, ConfigurationRoundTripsAndRefusesMoreFontsThanItsCountByteHolds)
{
    InterfaceConfiguration configuration;
    configuration.header.name = QStringLiteral("Lobby");
    configuration.header.orientation = 0;
    configuration.header.width = 1024;
    configuration.header.height = 768;
    configuration.setFontForSlot(0, 4);
    configuration.setFontForSlot(3, 12);
    configuration.number = 2;
    // The repeated 9 and the unsorted page switcher ids check that the order and the repeats are
    // kept.
    configuration.idList = {9, 1, 9};
    configuration.pageSwitcherIds = {40, 7};
    configuration.text = QStringLiteral("kept");
    configuration.mode = 200;
    configuration.value = -5;
    configuration.flag = true;
    configuration.setObjectId(3);
    // The size is derived from the width, height and orientation, so it is updated after they are
    // set and before the expected string is taken. With orientation 0 the sides swap: 1024 by 768
    // gives 768x1024.
    configuration.header.updateSize();
    const QString expected = describe(configuration);
    EXPECT_TRUE(expected.contains("|768x1024|")) << expected.toStdString();
    EXPECT_EQ(describe(*throughFile<BinaryOutStream, BinaryInStream>(configuration)), expected);
    EXPECT_EQ(describe(*throughFile<TextOutStream, TextInStream>(configuration)), expected);
    EXPECT_EQ(describe(*throughMemory(configuration)), expected);
    const std::unique_ptr<InterfaceConfiguration> copy(configuration.clone());
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(describe(*copy), expected);

    Describer describer;
    configuration.accept(describer);
    EXPECT_EQ(describer.result, QStringLiteral("configuration"));

    // A full set of 256 slots cannot be counted in the stored byte.
    for (int slot = 0; slot < 256; ++slot)
        configuration.setFontForSlot(quint8(slot), slot);
    QTemporaryDir dir;
    BinaryOutStream out(CurrentStreamVersion);
    out.open(dir.filePath(QStringLiteral("full")));
    EXPECT_THROW(configuration.write(out), std::runtime_error);
    // Removing slot 255 with -1 leaves 255 entries, the largest count one byte can hold, so the
    // same object can now be written. Only the absence of an exception is checked, as the file is
    // not read back.
    configuration.setFontForSlot(255, -1);
    EXPECT_NO_THROW(configuration.write(out));
}

// The id is random on each run, so both sides are described from the object and no literal is
// compared.
TEST(ControlsStreams, ThemeIdentityWritesTheCurrentForm)
{
    Theme theme;
    theme.uuid = QUuid::createUuid();
    theme.revision = 9;
    EXPECT_EQ(describe(*throughFile<BinaryOutStream, BinaryInStream>(theme)), describe(theme));
    EXPECT_EQ(describe(*throughFile<TextOutStream, TextInStream>(theme)), describe(theme));
    EXPECT_EQ(describe(*throughMemory(theme)), describe(theme));
}

// Fills each container with keys at the edges of their range, since a wrong sign or width in a key
// would move or merge entries.
TEST(ControlsStreams, ThemeRoundTripsThroughTheBinaryForm)
{
    InterfaceTheme theme;
    theme.name = QStringLiteral("Day");
    // The length is given explicitly so that exactly these six bytes are stored.
    theme.image1.image->setData(QByteArray("\x89PNG\r\n", 6));
    theme.imageTables[2][0xFFFFFFFF].image->setData(QByteArray("pixels"));
    // As a signed number this key is the smallest possible, so it sorts before 3. The next entry
    // has the same name and shows that number and name together form the key.
    theme.propertyKeyIds[{0x80000000u, QStringLiteral("radius")}] = {1, 0xFFFFFFFE};
    theme.propertyKeyIds[{3, QStringLiteral("radius")}] = {2};
    auto set = std::make_shared<InterfaceSkinSet>();
    set->id = -7;
    InterfaceSkin &skin = set->skins[QStringLiteral("Slider")];
    skin.name = QStringLiteral("Slider");
    skin.value = 4;
    skin.transition.time = 0;
    auto radius = SkinProperty::create(1);
    radius->key = QStringLiteral("radius");
    radius->value = 12;
    // std::move is only a cast, so radius still holds the property when its key is looked up; the
    // pointer is handed over by the assignment itself.
    skin.properties[radius->key] = std::move(radius);
    // The map key repeats the id of the set, and the two have to agree.
    theme.skinSets[set->id] = set;
    theme.texts[-3] = QStringLiteral("minus three");
    // The u suffix makes this an unsigned value, so the description also checks that the type
    // inside the variant survives.
    theme.objectProperties[5][QStringLiteral("spacing")] = 6u;
    theme.objectProperties[-1][QStringLiteral("x")] = QStringLiteral("y");
    const QString expected = describe(theme);
    EXPECT_EQ(describe(*throughFile<BinaryOutStream, BinaryInStream>(theme)), expected);
    EXPECT_EQ(describe(*throughMemory(theme)), expected);
    // Containers keyed by signed numbers write their negative keys first.
    EXPECT_TRUE(expected.contains("-2147483648/radius:1,4294967294;3/radius:2")) << expected.toStdString();
}

// Includes zero pixels next to non-zero ones in a 2 by 2 glyph, so that both empty and filled
// spots have to come back.
TEST(ControlsStreams, FontDataRoundTripsThroughBothFormats)
{
    FontData font;
    font.id = UserObjectId(3, QStringLiteral("Clock digits"));
    font.family = QStringLiteral("Serif");
    font.size = 40;
    font.style = 1;
    font.options = 0;
    font.glyphs.height = 2;
    const quint8 pixels[] = {0, 9, 200, 0};
    font.glyphs.glyphs[0x41] = BitmapFont::Glyph::fromPixels(2, 2, pixels);
    const QString expected = describe(font);
    // The list holds unique pointers, which cannot be copied out of it, so the loop takes them by
    // reference.
    for (const auto &read : {throughFile<BinaryOutStream, BinaryInStream>(font),
                             throughFile<TextOutStream, TextInStream>(font), throughMemory(font)}) {
        EXPECT_EQ(describe(*read), expected);
        // Needed in addition to the string, which gives only the number of glyphs.
        EXPECT_TRUE(read->glyphs == font.glyphs);
    }
}
