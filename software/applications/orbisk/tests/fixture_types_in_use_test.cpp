#include "fixture_library_test_support.h"

#include <gtest/gtest.h>

using namespace LibraryTestSupport;

namespace {

// A moving head as a designer writes it: 16-bit pan and tilt, a 16-bit
// dimmer without a highlight, a fixed channel, a copy of pan and a strobe;
// then a second element on the same patch group.
const char MOVER[] = "// Mover, 12 channels\n"
                     "fixture = Mover\n"
                     "manuid = 42\n"
                     "modelid = 7\n"
                     "class = led\n"
                     "patchgroup = fixture\n"
                     "element = Head\n"
                     "parameter = Pan\n"
                     "type = ltp16bit\n"
                     "default = 32768\n"
                     "range = 0, 65535, %\n"
                     "parameter = Tilt\n"
                     "type = ltp16bit\n"
                     "range = 0, 65535, %\n"
                     "parameter = Intensity\n"
                     "type = htp16bit\n"
                     "range = 0, 65535, %\n"
                     "constant = 7\n"
                     "duplicate = Pan\n"
                     "parameter = Strobe\n"
                     "type = ltp8bit\n"
                     "default = 255\n"
                     "range = 0, 255, %\n"
                     "element = Ring\n"
                     "parameter = Intensity\n"
                     "type = htp8bit\n"
                     "default = 10\n"
                     "range = 0, 255, %\n";

QByteArray utf16WithMark(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

class TypesInUseTest : public LibraryTest
{
protected:
    FixtureLibrary &loaded(MultipleAnnotatedMessageHandler *messages = nullptr)
    {
        library = std::make_unique<FixtureLibrary>(system(), user(), downloads());
        library->load(messages);
        return *library;
    }
    std::unique_ptr<FixtureLibrary> library;
};

TEST_F(TypesInUseTest, UserDefinitionGivesTheChannelLayoutItDescribes)
{
    writeLists();
    write(user() + "/Fixtures/mover.txt", MOVER);
    const FixtureModel *mover = loaded().findModelData(FixtureModelKey(42, 7, 0));
    ASSERT_NE(mover, nullptr);
    ASSERT_GE(mover->elements.size(), 2);
    const auto fn = [this](const char *name) { return quint32(library->functionIndex(QLatin1String(name))); };

    const FixtureModelElement &head = mover->elements[0];
    EXPECT_EQ(head.name, QStringLiteral("Head"));
    struct Channel
    {
        const char *function;
        quint16 offset, defaultValue, highlight;
    };
    // Pan 1-2, Tilt 3-4, dimmer 5-6, the fixed 7, the pan copy 8-9, strobe 10.
    const Channel channels[] = {{"Pan", 0, 32768, 32768},
                                {"Tilt", 2, 0, 0},
                                {"Intensity", 4, 0, 0xFFFF},
                                {"Strobe", 9, 255, 255}};
    for (const Channel &c : channels) {
        ASSERT_TRUE(head.parameters.contains(fn(c.function))) << c.function;
        const Parameter &p = head.parameters.value(fn(c.function));
        EXPECT_FALSE(p.isVirtual) << c.function;
        EXPECT_EQ(p.offset, c.offset) << c.function;
        EXPECT_EQ(p.defaultValue, c.defaultValue) << c.function;
        EXPECT_EQ(p.highlight, c.highlight) << c.function;
    }
    EXPECT_EQ(head.constantChannels, (QVector<ConstChanInfo>{ConstChanInfo{6, 7}}));
    EXPECT_EQ(head.duplicateChannels, (QVector<DuplicateChanInfo>{DuplicateChanInfo{7, 0}, DuplicateChanInfo{8, 1}}));
    EXPECT_EQ(head.patchPoints, (QList<PatchPointData>{PatchPointData{1, 10}}));

    const FixtureModelElement &ring = mover->elements[1];
    EXPECT_EQ(ring.name, QStringLiteral("Ring"));
    const Parameter &ringDimmer = ring.parameters.value(fn("Intensity"));
    EXPECT_EQ(ringDimmer.offset, 0) << "a new element counts from its own first channel";
    EXPECT_EQ(ringDimmer.defaultValue, 10);
    EXPECT_EQ(ringDimmer.highlight, 0xFF) << "8-bit dimmer without a highlight";
    EXPECT_EQ(ring.patchPoints, (QList<PatchPointData>{PatchPointData{1, 1}}));
}

// Definitions saved by common editors: Windows line ends, a UTF-8 mark, UTF-16
// with its mark. The message names the file and the physical line.
TEST_F(TypesInUseTest, UserDefinitionErrorNamesTheFileAndLine)
{
    writeLists();
    QByteArray broken = MOVER;
    broken.replace("type = ltp8bit\ndefault = 255", "type = ltp8bit\ncrossfade = sideways");
    const int line = broken.left(broken.indexOf("crossfade")).count('\n') + 1;
    ASSERT_EQ(line, 22);
    QByteArray crlf = broken;
    crlf.replace("\n", "\r\n");
    struct Case
    {
        const char *file;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"plain.txt", broken},
        {"windows.txt", crlf},
        {"marked.txt", "\xEF\xBB\xBF" + crlf},
        {"unicode.txt", utf16WithMark(QString::fromLatin1(crlf))},
    };
    for (const Case &c : cases) {
        QDir(user() + "/Fixtures").removeRecursively();
        write(user() + "/Fixtures/" + c.file, c.bytes);
        MultipleAnnotatedMessageHandler messages;
        EXPECT_EQ(loaded(&messages).findModelData(FixtureModelKey(42, 7, 0)), nullptr) << c.file;
        const QString path = QFileInfo(user() + "/Fixtures/" + c.file).absoluteFilePath();
        EXPECT_EQ(texts(messages),
                  QStringList{"Library Error in file '" + path + "' - Line 22: Invalid crossfade type"})
            << c.file;
    }
}

TEST_F(TypesInUseTest, AliasTakesTheLayoutOfItsBaseFromAnyFolder)
{
    writeLists();
    write(downloads() + "/fixtures/maker/mover.txt", MOVER);
    write(user() + "/Aliases/Hall/front.txt", "fixture = Front Truss Mover\r\n"
                                              "uuid = {aaaaaaaa-0000-0000-0000-0000000000f1}\r\n"
                                              "aliasid = fmk:42/7/0\r\n");
    FixtureLibrary &lib = loaded();
    const FixtureModel *base = lib.findModelData(FixtureModelKey(42, 7, 0));
    const FixtureModel *alias = lib.findModelDataByUuid(QUuid(QStringLiteral("{aaaaaaaa-0000-0000-0000-0000000000f1}")));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->spec.name, QStringLiteral("Front Truss Mover"));
    EXPECT_EQ(lib.librarySourceOf(alias->spec.key), 2);
    ASSERT_EQ(alias->elements.size(), base->elements.size());
    for (int e = 0; e < base->elements.size(); ++e) {
        EXPECT_EQ(alias->elements[e].parameters, base->elements[e].parameters) << e;
        EXPECT_EQ(alias->elements[e].patchPoints, base->elements[e].patchPoints) << e;
        EXPECT_EQ(alias->elements[e].duplicateChannels, base->elements[e].duplicateChannels) << e;
    }
}

} // namespace
