#include "lx_objects/background_element.h"
#include "lx_objects/enum_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/media_clip.h"

#include "model_fixture.h"
#include "spaces_stream_helpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using SpacesStreams::throughBinary;
using SpacesStreams::throughText;

template <typename T> void expectCloneDropsId(T object)
{
    object.setObjectId(6);
    const std::unique_ptr<T> copy(object.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
}

ParamRange option(const char *name, quint16 flags = 0)
{
    ParamRange range;
    range.name = QString::fromLatin1(name);
    range.flags = flags;
    return range;
}

} // namespace

TEST(FixtureInstances, RecordsRoundTripThroughBinaryAndTextStreams)
{
    FixtureInstance instance;
    instance.fixture = 4;
    instance.location = {2, QPointF(12.5, -3)};
    instance.angle = 270;
    instance.width = 30;
    instance.height = 45;
    instance.shape = FixtureInstance::Round;
    instance.flag = true;
    instance.reference = 9;
    instance.text = QStringLiteral("north");
    for (const FixtureInstance &copy : {throughBinary(instance), throughText(instance)}) {
        EXPECT_EQ(copy.fixture, 4u);
        EXPECT_EQ(copy.location, instance.location);
        EXPECT_EQ(std::make_tuple(copy.angle, copy.width, copy.height, copy.shape, copy.flag, copy.reference),
                  std::make_tuple(instance.angle, instance.width, instance.height, instance.shape, true, 9u));
        EXPECT_EQ(copy.text, instance.text);
    }
    expectCloneDropsId(instance);

    FixtureElement element;
    element.setOwner(3, 2);
    element.labels().insert({11, 0}, QStringLiteral("Crimson"));
    element.labels().insert({13, 4}, QStringLiteral("Gobo"));
    for (const FixtureElement &copy : {throughBinary(element), throughText(element)}) {
        EXPECT_EQ(copy.fixtureId(), 3u);
        EXPECT_EQ(copy.elementIndex(), 2);
        EXPECT_EQ(copy.labels(), element.labels());
    }
    expectCloneDropsId(element);

    KinetPowerSupply supply;
    supply.typeName = QStringLiteral("PDS-150");
    supply.ports = 8;
    supply.protocol = 2;
    supply.protocolOption = true;
    supply.address = 0x0A000105;
    supply.userId = UserObjectId(5, "Rack");
    supply.secondText = QStringLiteral("serial");
    for (const KinetPowerSupply &copy : {throughBinary(supply), throughText(supply)}) {
        EXPECT_EQ(std::make_tuple(copy.typeName, copy.ports, copy.protocol, copy.protocolOption, copy.address),
                  std::make_tuple(supply.typeName, 8u, quint8(2), true, 0x0A000105u));
        EXPECT_EQ(copy.userId, supply.userId);
        EXPECT_EQ(copy.secondText, supply.secondText);
    }
    expectCloneDropsId(supply);

    MediaClip clip;
    clip.id = UserObjectId(1, "Intro");
    clip.resourceId = QUuid::createUuid();
    clip.filePath = QStringLiteral("/media/intro.mov");
    for (const MediaClip &copy : {throughBinary(clip), throughText(clip)}) {
        EXPECT_EQ(copy.id, clip.id);
        EXPECT_EQ(copy.resourceId, clip.resourceId);
        EXPECT_EQ(copy.filePath, clip.filePath);
    }
    expectCloneDropsId(clip);
}

TEST(FixtureInstances, DefaultsAndRotation)
{
    const FixtureInstance instance;
    EXPECT_EQ(std::make_tuple(instance.fixture, instance.angle, instance.width, instance.height, instance.shape),
              std::make_tuple(0xFFFFFFFFu, quint16(0), quint16(10), quint16(10), quint8(0)));
    EXPECT_EQ(instance.reference, 0xFFFFFFFFu);
    const KinetPowerSupply supply;
    EXPECT_EQ(supply.address, 0x0A000000u);
    EXPECT_EQ(supply.ports, 0u);

    const std::pair<int, int> rotations[] = {{30, 30}, {350, 350}, {-40, 320}, {-400, 320}, {720, 0}};
    for (const auto &r : rotations) {
        FixtureInstance rotated;
        rotated.angle = 0;
        rotated.rotateBy(r.first);
        EXPECT_EQ(rotated.angle, r.second) << r.first;
    }
    FixtureInstance turned;
    turned.angle = 350;
    turned.rotateBy(20);
    EXPECT_EQ(turned.angle, 10);
}

TEST(FixtureInstances, ElementLabelQueries)
{
    FixtureElement element;
    element.setOwner(1, 4);
    element.labels().insert({11, 0}, "A");
    element.labels().insert({11, 3}, "B");
    element.labels().insert({12, 0}, "C");
    element.labels().insert({10, 9}, "D");
    EXPECT_EQ(element.customLabel(11, 3), QStringLiteral("B"));
    EXPECT_EQ(element.customLabel(11, 1), QString());
    EXPECT_EQ(element.labelsOf(11), (QMap<quint32, QString>{{0, "A"}, {3, "B"}}));
    EXPECT_TRUE(element.labelsOf(13).isEmpty());
    element.reset();
    EXPECT_EQ(element.fixtureId(), 0xFFFFFFFFu);
    EXPECT_EQ(element.elementIndex(), 0);
    EXPECT_TRUE(element.labels().isEmpty());
}

class FixtureInstancesDatabase : public ModelFixture::Database
{
};

TEST_F(FixtureInstancesDatabase, OptionNamesTakeTheLabelOfTheFirstMatchingRenamableOption)
{
    auto *model = new FixtureModel;
    FixtureModelElement modelElement;
    Parameter parameter;
    parameter.ranges = {option("open"),     option("red"),          option("red deep"),
                        option("slow rnd"), option("hidden", ParamRange::HiddenMarker), option("blue")};
    modelElement.parameters.insert(11, parameter);
    model->elements.append(modelElement);
    const Archive::ObjectId modelId = add(34, model);
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
        fixture->setFixtureModel(modelId, db);
        edit.commit();
    }

    struct Case
    {
        QMap<FixtureElement::LabelKey, QString> labels;
        quint32 parameter;
        quint32 option;
        const char *expected;
    };
    const Case cases[] = {
        {{{{11, 1}, "Crimson"}}, 11, 2, "Crimson deep"},
        {{{{11, 1}, "Crimson"}}, 11, 1, "Crimson"},
        {{{{11, 2}, "Ruby"}}, 11, 2, "red deep"}, // the first matching option has no label
        {{{{11, 0}, "Free"}}, 11, 0, "open"},     // open is not renamable here
        {{{{11, 5}, "Navy"}}, 11, 5, "Navy"},
        {{}, 11, 3, "slow rnd"},
        {{{{11, 1}, "Crimson"}}, 11, 6, ""},      // past the option table
        {{{{11, 1}, "Crimson"}}, 12, 0, ""},      // no option table for the parameter
    };
    for (const Case &c : cases) {
        FixtureElement element;
        element.setOwner(fixtureId, 0);
        element.labels() = c.labels;
        EXPECT_EQ(element.getOptionName(c.parameter, c.option, db), QString(c.expected)) << c.expected;
    }
    FixtureElement orphan;
    orphan.setOwner(fixtureId + 5, 0);
    EXPECT_EQ(orphan.getOptionName(11, 1, db), QString());
    FixtureElement pastModel;
    pastModel.setOwner(fixtureId, 3);
    EXPECT_EQ(pastModel.getOptionName(11, 1, db), QString());
}

TEST(FixtureInstances, NameLookups)
{
    using namespace EnumNames;
    EXPECT_EQ(elementShapeName(0), QStringLiteral("Square"));
    EXPECT_EQ(elementShapeName(1), QStringLiteral("Round"));
    EXPECT_EQ(elementShapeName(2), QStringLiteral("Unknown"));
    EXPECT_EQ(spaceTypeName(2), QStringLiteral("Independent Except Off"));
    EXPECT_EQ(spaceTypeName(3), QStringLiteral("Unknown"));
    EXPECT_EQ(skewDirectionName(4), QStringLiteral("Shuffled"));
    for (qint32 value : {5, 6, 200, -1})
        EXPECT_EQ(skewDirectionName(value), QStringLiteral("Unknown")) << value;
    EXPECT_EQ(skewTypeName(6), QStringLiteral("Multispeed"));
    EXPECT_EQ(skewTypeName(7), QStringLiteral("Unknown"));
    EXPECT_EQ(skewTypeName(-1), QStringLiteral("Unknown"));
    const std::pair<const char *, int> channels[] = {{"red", 0},   {"GREEN", 1}, {"Blue", 2}, {"Amber", 3},
                                                     {"white", 4}, {"uv", 5},    {"", 5},     {"amber ", 5}};
    for (const auto &c : channels)
        EXPECT_EQ(colourChannelIndex(c.first), c.second) << c.first;
}

TEST(BackgroundElements, RoundTripKeepsANullClipAndTheScale)
{
    const BackgroundElement fresh;
    for (const BackgroundElement &copy : {throughBinary(fresh), throughText(fresh)}) {
        EXPECT_TRUE(copy.clipRect.isNull());
        EXPECT_EQ(copy.scale, 1.0);
        EXPECT_EQ(copy, fresh);
    }
    BackgroundElement element;
    element.imageId = QUuid::createUuid();
    element.name = QStringLiteral("Floor plan");
    element.scale = 0.25;
    element.position = QPointF(-20, 35.5);
    element.clipRect = QRectF(1, 2, 300, 200);
    element.flag = 3;
    for (const BackgroundElement &copy : {throughBinary(element), throughText(element)}) {
        EXPECT_EQ(copy.imageId, element.imageId);
        EXPECT_EQ(copy.name, element.name);
        EXPECT_EQ(copy.clipRect, element.clipRect);
        EXPECT_EQ(copy.flag, 3);
        EXPECT_EQ(copy, element);
    }
    expectCloneDropsId(element);
}

TEST(BackgroundElements, EqualityIsFuzzyForPositionsAndClipsOnly)
{
    struct Case
    {
        const char *what;
        void (*change)(BackgroundElement &);
        bool equal;
    };
    const Case cases[] = {
        {"tiny offset on a zero coordinate", [](BackgroundElement &e) { e.position.setX(1e-13); }, true},
        {"offset on a zero coordinate", [](BackgroundElement &e) { e.position.setX(1e-11); }, false},
        {"relative offset", [](BackgroundElement &e) { e.position.setY(100.0 * (1 + 1e-14)); }, true},
        {"larger relative offset", [](BackgroundElement &e) { e.position.setY(100.0 * (1 + 1e-11)); }, false},
        {"clip width", [](BackgroundElement &e) { e.clipRect.setWidth(50.0 * (1 + 1e-14)); }, true},
        {"clip height", [](BackgroundElement &e) { e.clipRect.setHeight(41); }, false},
        {"scale", [](BackgroundElement &e) { e.scale = 1.0 + 1e-15; }, false},
        {"name", [](BackgroundElement &e) { e.name = "b"; }, false},
        {"image", [](BackgroundElement &e) { e.imageId = QUuid::createUuid(); }, false},
        {"flag", [](BackgroundElement &e) { e.flag = 1; }, false},
    };
    for (const Case &c : cases) {
        BackgroundElement base;
        base.name = "a";
        base.position = QPointF(0, 100);
        base.clipRect = QRectF(0, 0, 50, 40);
        BackgroundElement changed = base;
        c.change(changed);
        EXPECT_EQ(base == changed, c.equal) << c.what;
    }
}
