/*
 * Exercises the integration layer, where a binding links a source property to a target property,
 * either directly or through a transform that turns one value type into another. The registry
 * gives each property id its value type, and a binding's problem mask is checked against those
 * types and the transform's input and output. Bindings are written to binary and text streams and
 * read back, with the transform rebuilt from its stored type code. Copies of a binding share one
 * transform object, while cloning a transform gives independent parameters. The last tests cover
 * defaults, range limits and the removal of ids of deleted objects.
 */
#include "lx_objects/integrations/integration_binding.h"

#include "memory_stream.h"
#include "model_fixture.h"

#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"
#include "tarnix_core/util/bitvector.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TestStreams::sameTokens;
using TestStreams::tokensOf;

using Type = IntegrationValueType;
namespace P = IntegrationProperties;

// The defaults form a valid key, so a test names only the parts it is about. The braces fill the
// struct by position, and the last three arguments share one type, so reordering the members would
// mix them up without a compile error.
IntegrationPropertyKey key(const QUuid &property, quint32 array = 19, quint32 object = 2, quint32 index = 0)
{
    return IntegrationPropertyKey{property, array, object, index};
}

template <class T> std::shared_ptr<T> definition()
{
    return std::make_shared<T>();
}

// The vector is made with 64 bits, so the ids passed in should lie between 0 and 63. The false
// handed to setBit is not the bit's new value: the tests using this set expect the listed ids to
// count as present.
bitvector idSet(std::initializer_list<quint32> ids)
{
    bitvector set(64);
    for (quint32 id : ids)
        set.setBit(id, false);
    return set;
}

IntegrationBinding textRoundTrip(const IntegrationBinding &binding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("binding.wrelt");
    {
        // The writer is closed and destroyed before the reader opens the same path, so the reader
        // finds a finished file. The directory must live until the read is done, since
        // QTemporaryDir deletes it on destruction.
        TextOutStream out(CurrentStreamVersion);
        out.open(path);
        binding.write(out);
        out.close();
    }
    TextInStream in;
    in.open(path, CurrentStreamVersion);
    IntegrationBinding copy;
    copy.read(in);
    return copy;
}

// One definition of every class with parameters away from the defaults.
std::vector<std::shared_ptr<IntegrationTransformDefinition>> everyDefinition()
{
    auto pair = definition<FractionPairTransformDefinition>();
    pair->offLevel = 0.25;
    // Pairs an ordinary level on one side with the NO_CHANGE marker on the other, so the round
    // trips carry both forms in one definition.
    pair->onLevel = FractionPairTransformDefinition::NO_CHANGE;
    auto raise = definition<FractionRaiseLowerTransformDefinition>();
    raise->step = -0.125;
    auto threshold = definition<FractionThresholdTransformDefinition>();
    threshold->threshold = 0.75;
    threshold->above = false;
    auto sceneAdvance = definition<SceneAdvanceTransformDefinition>();
    // The ids are deliberately unsorted, because their sequence belongs to the data and a reader
    // that reordered them would produce a different stream.
    sceneAdvance->ids = {4, 2, 9};
    sceneAdvance->setContent(SceneAdvanceTransformDefinition::Custom);
    sceneAdvance->setMode(SceneAdvanceTransformDefinition::Random);
    auto tagAdvance = definition<TagAdvanceTransformDefinition>();
    tagAdvance->setContent(TagAdvanceTransformDefinition::Custom);
    auto sceneEqual = definition<SceneEqualityTransformDefinition>();
    sceneEqual->id = 12;
    auto tagEqual = definition<TagEqualityTransformDefinition>();
    auto lookup = definition<SceneLookupTransformDefinition>();
    // Leaves a gap on both sides: resize fills the three positions with 0xFFFFFFFF, and position 1
    // then becomes 8. The unassigned positions have to survive streaming too, as the position
    // carries the meaning.
    lookup->resize(3);
    lookup->ids[1] = 8;
    auto number = definition<SceneNumberTransformDefinition>();
    // The larger scene id is set first, but the numbers live in a std::map, so iteration still
    // visits 2 before 9. One value is negative and the other needs more than 16 bits.
    number->setNumber(9, -4);
    number->setNumber(2, 100000);
    auto scenePair = definition<ScenePairTransformDefinition>();
    scenePair->offId = 3;
    auto tagPair = definition<TagPairTransformDefinition>();
    tagPair->onId = 5;
    auto levels = definition<TagFractionTransformDefinition>();
    levels->setLevel(7, 0.5);
    levels->setLevel(1, 1.0);
    return {pair, raise, threshold, sceneAdvance, tagAdvance, sceneEqual, tagEqual, lookup, number, scenePair,
            tagPair, levels};
}

} // namespace

TEST(IntegrationRegistry, BuiltInPropertiesAndValueTypes)
{
    struct Row
    {
        // A reference, so the row looks at the registered id variable itself rather than at a copy
        // taken when the table was built.
        const QUuid &id;
        const char *text;
        Type type;
        const char *name;
    };
    const Row rows[] = {
        {P::ActiveScene, "{87F9E8AF-93B0-47B1-832C-9E9DC1A1AB33}", Type::Scene, "Active Scene"},
        {P::ActiveTag, "{210A5523-430A-400D-B183-A18F491EA7E2}", Type::Tag, "Active Tag"},
        {P::AnalogInput, "{B22F4BB2-4F34-444A-A355-B95CF908BF65}", Type::Level, "Analog Input"},
        {P::DaliDirectLevel, "{F00F4350-334B-4526-9983-17F662CB6BF0}", Type::Level, "DALI Direct Level"},
        {P::DaliLevelDown, "{53456BFA-E1D5-4990-8F1D-08ED6DD63FD7}", Type::OnOff, "DALI Level Down"},
        {P::DaliLevelOff, "{EDF1E96E-6DED-40A3-99DC-66ECE3CA5B4A}", Type::OnOff, "DALI Level Off"},
        {P::DaliLevelUp, "{C9E4E4C4-9BE6-4314-A86C-16A719B72D37}", Type::OnOff, "DALI Level Up"},
        {P::DaliScene, "{22BB1D1A-AA08-4F5A-A12F-EFD2D0E1859E}", Type::Number, "DALI Scene"},
        {P::DigitalInput, "{E77B6098-2736-4B04-9778-A3169B5AF289}", Type::OnOff, "Digital Input"},
        {P::DigitalOutput, "{05015E8D-1FD7-41E7-AEC1-679683048065}", Type::OnOff, "Digital Output"},
        {P::Emergency, "{A7BA8027-CDDE-44F3-B691-17485261C51C}", Type::OnOff, "Emergency"},
        {P::IntensityMaster, "{DE930A3E-1497-43E0-A374-964D0F61E6FF}", Type::Level, "Intensity Master"},
        {P::PushButton, "{C70EB734-EFDE-419F-B09F-B3FF91021A7E}", Type::OnOff, "Push Button"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.id, QUuid(QLatin1String(r.text))) << r.name;
        EXPECT_EQ(IntegrationPropertyRegistry::valueTypeOf(r.id), r.type) << r.name;
        EXPECT_EQ(IntegrationPropertyRegistry::nameOf(r.id), QLatin1String(r.name));
    }
    // An id nobody registered is not an error: it yields Unknown and an empty name, and callers
    // have to cope with both.
    EXPECT_EQ(IntegrationPropertyRegistry::valueTypeOf(QUuid()), Type::Unknown);
    EXPECT_TRUE(IntegrationPropertyRegistry::nameOf(QUuid()).isEmpty());
    EXPECT_TRUE(IntegrationPropertyRegistry::sameValueType(P::PushButton, P::Emergency));
    EXPECT_FALSE(IntegrationPropertyRegistry::sameValueType(P::PushButton, P::DaliScene));
    // Two fresh random ids are both unregistered, so both have type Unknown and count as equal.
    // The binding test relies on this when it expects no problem between two unregistered
    // properties.
    EXPECT_TRUE(IntegrationPropertyRegistry::sameValueType(QUuid::createUuid(), QUuid::createUuid()));

    // The position in this array is the enum value, from 0 for Unknown to 6 for Scene. Inserting
    // an enum value in the middle shifts the names, and 7, one past the end, must give an empty
    // name.
    const char *names[] = {"Unknown", "Any", "On/Off", "Number", "Level", "Tag", "Scene"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(integrationValueTypeName(Type(i)), QLatin1String(names[i]));
    EXPECT_TRUE(integrationValueTypeName(Type(7)).isEmpty());
    EXPECT_NE(QMetaType::type("IntegrationValueType"), QMetaType::UnknownType);
}

// EXPECT_DEATH runs the statement in a child process, so the registry used by the other tests is
// not touched. The uuid is the one Push Button already holds, which makes the insertion fail and
// trips the assertion.
TEST(IntegrationRegistry, RegisteringAPropertyTwiceIsFatal)
{
    QUuid twice;
    EXPECT_DEATH(IntegrationPropertyRegistry::registerProperty(twice, "{C70EB734-EFDE-419F-B09F-B3FF91021A7E}",
                                                               Type::OnOff, [] { return QString(); }),
                 "Assert: 'inserted' is FALSE");
    // Text that does not parse gives a null QUuid, which has to be stopped before it is
    // registered. The expected message is a regular expression, hence the escaped parentheses.
    QUuid bad;
    EXPECT_DEATH(IntegrationPropertyRegistry::registerProperty(bad, "not a uuid", Type::OnOff,
                                                               [] { return QString(); }),
                 "Assert: '!uuid.isNull\\(\\)' is FALSE");
}

// A key is valid when the property, array and object are all set, and null when none of the three
// is. A partly filled key is neither: a null property with array 19 and object 2 gives false for
// both. The index plays no part in either answer but does count for equality and order.
TEST(IntegrationPropertyKey, ValidityIgnoresTheIndexButOrderDoesNot)
{
    const IntegrationPropertyKey empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_FALSE(empty.isValid());
    struct Case
    {
        IntegrationPropertyKey key;
        bool valid, null;
    };
    const Case cases[] = {
        {key(P::PushButton, 19, 2, 0xFFFFFFFF), true, false},
        {key(P::PushButton, 0xFFFFFFFF, 2), false, false},
        {key(P::PushButton, 19, 0xFFFFFFFF), false, false},
        {key(QUuid(), 19, 2), false, false},
        {key(QUuid(), 0xFFFFFFFF, 0xFFFFFFFF, 5), false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.key.isValid(), c.valid);
        EXPECT_EQ(c.key.isNull(), c.null);
    }
    EXPECT_NE(key(P::PushButton, 19, 2, 0), key(P::PushButton, 19, 2, 1));
    EXPECT_TRUE(key(P::PushButton, 19, 2, 0) < key(P::PushButton, 19, 2, 1));
    // The array is compared before the object and the index, for the left key has the larger
    // object (2 against 0) and index (7 against 0) and still comes first. As a signed number
    // 0x80000000 would be negative and sort ahead of 19.
    EXPECT_TRUE(key(P::PushButton, 19, 2, 7) < key(P::PushButton, 0x80000000u, 0, 0)) << "compared unsigned";
    EXPECT_EQ(key(P::PushButton, 19, 3) < key(P::ActiveScene, 19, 2), P::PushButton < P::ActiveScene);
}

// The mask adds up independent bits: 1 for an invalid source, 2 for an invalid target, 4 for
// differing value types with no transform, and 8 for a transform that fits neither end. An empty
// binding gives 1 + 2 = 3; its two types are both Unknown, so bit 4 stays clear.
TEST(IntegrationBinding, ProblemMask)
{
    const auto onOffToScene = definition<ScenePairTransformDefinition>();
    struct Case
    {
        const char *what;
        IntegrationPropertyKey source, target;
        std::shared_ptr<IntegrationTransformDefinition> transform;
        quint32 mask;
    };
    const QUuid unknownA = QUuid::createUuid(), unknownB = QUuid::createUuid();
    // One matching end is enough for a transform. A button feeds On/Off into the On/Off to Scene
    // toggle, so the mask is 0 although the DALI target expects a Number. An analog input supplies
    // a Level, so neither end matches and the mask is 8. With the target object missing as well,
    // the result is 8 + 2 = 10.
    const Case cases[] = {
        {"new", {}, {}, nullptr, 3},
        {"button to scene", key(P::PushButton), key(P::ActiveScene, 45, 1), nullptr, 4},
        {"button to scene through a toggle", key(P::PushButton), key(P::ActiveScene, 45, 1), onOffToScene, 0},
        {"unregistered both", key(unknownA), key(unknownB), nullptr, 0},
        {"input fits", key(P::PushButton), key(P::DaliScene, 12, 0, 3), onOffToScene, 0},
        {"neither fits", key(P::AnalogInput), key(P::DaliScene, 12, 0, 3), onOffToScene, 8},
        {"no target", key(P::AnalogInput), key(P::DaliScene, 12, 0xFFFFFFFF), onOffToScene, 10},
    };
    for (const Case &c : cases) {
        IntegrationBinding binding;
        // The members are assigned directly because setSource and setTarget discard the transform
        // when given an invalid key, and the "no target" case needs an invalid target together
        // with a transform.
        binding.source = c.source;
        binding.target = c.target;
        binding.transform = c.transform;
        EXPECT_EQ(binding.getProblems(), c.mask) << c.what;
    }
}

TEST(IntegrationBinding, AnInvalidKeyDropsTheTransform)
{
    IntegrationBinding binding;
    binding.transform = definition<TagPairTransformDefinition>();
    // The target is still empty at this point, yet the transform stays: a setter judges only the
    // key it is handed, not the other end of the binding.
    binding.setSource(key(P::PushButton));
    binding.setTarget(key(P::ActiveTag, 46, 1));
    EXPECT_NE(binding.transform, nullptr);
    binding.setSource(key(P::PushButton, 19, 0xFFFFFFFF));
    EXPECT_EQ(binding.transform, nullptr);
    // The invalid key is stored all the same; only the transform is dropped.
    EXPECT_EQ(binding.source.objectId, 0xFFFFFFFFu);
    binding.transform = definition<TagPairTransformDefinition>();
    binding.setTarget(IntegrationPropertyKey());
    EXPECT_EQ(binding.transform, nullptr);
}

TEST(IntegrationBinding, StreamsEveryTransformAndSharesItWithCopies)
{
    IntegrationBinding plain;
    const auto tokens = tokensOf(plain);
    // Must come before the index below, because size() - 2 is unsigned and would wrap around for a
    // shorter stream.
    ASSERT_GE(tokens.size(), 2u);
    EXPECT_EQ(tokens[tokens.size() - 2].value.toUInt(), 18u);
    EXPECT_EQ(tokens.back().kind, TestStreams::Kind::EndTag);
    // With no transform present the stream still ends in a marker value, and reading that marker
    // must leave the pointer null instead of creating an object.
    EXPECT_EQ(ModelFixture::roundTrip(plain).transform, nullptr);

    for (const auto &transform : everyDefinition()) {
        IntegrationBinding binding;
        binding.source = key(P::PushButton, 19, 4, 2);
        binding.target = key(P::ActiveScene, 45, 1);
        binding.transform = transform;
        const std::string what = std::to_string(transform->typeCode());
        // The same binding passes through a binary file and a text file, since each format has its
        // own reader and writer that must rebuild the transform from its type code.
        for (const IntegrationBinding &copy : {ModelFixture::roundTrip(binding), textRoundTrip(binding)}) {
            EXPECT_EQ(copy.source, binding.source) << what;
            EXPECT_EQ(copy.target, binding.target) << what;
            // An ASSERT, not an EXPECT, because the next lines dereference the pointer.
            ASSERT_NE(copy.transform, nullptr) << what;
            EXPECT_EQ(copy.transform->typeCode(), transform->typeCode());
            EXPECT_EQ(copy.transform->kind(), transform->kind());
            // The base class gives no view of a transform's parameters, so they are compared by
            // writing both bindings again and matching the tokens.
            EXPECT_TRUE(sameTokens(tokensOf(copy), tokensOf(binding))) << what;
        }
        // The original gets a real object id first; otherwise the reset to INVALID_OBJECT in the
        // clone and in the copy could not be told from an id that was never set.
        binding.setObjectId(5);
        std::unique_ptr<IntegrationBinding> clone(binding.clone());
        EXPECT_EQ(clone->objectId(), Archive::INVALID_OBJECT);
        // Both bindings point at one transform object, so changing its parameters through either
        // binding changes them for both. Clone the transform first when only one should change.
        EXPECT_EQ(clone->transform, binding.transform) << "shared, not copied";
        EXPECT_EQ(IntegrationBinding(binding).objectId(), Archive::INVALID_OBJECT);
    }
}

TEST(IntegrationBinding, AStoredTagThatIsNoTransformIsRefused)
{
    IntegrationBinding binding;
    binding.transform = definition<SceneEqualityTransformDefinition>();
    // None of these codes is among the twelve transform codes listed in KindsNamesAndDefaults. The
    // reader has to reject them rather than treat whatever the code stands for as a transform.
    for (quint32 code : {571u, 522u, 600u}) {
        auto tokens = tokensOf(binding);
        // 526 is the code of the scene equality transform. The opening and the closing tag are
        // changed together, so the stream stays balanced and the code itself is the only thing
        // left to object to.
        for (auto &t : tokens)
            if ((t.kind == TestStreams::Kind::Tag || t.kind == TestStreams::Kind::EndTag) && t.value.toUInt() == 526)
                t.value = QVariant::fromValue(code);
        TestStreams::MemoryInStream in(CurrentStreamVersion, tokens);
        IntegrationBinding read;
        // The target of the read already holds a transform, so the refusal is tried on a binding
        // in use and not just on a blank one.
        read.transform = definition<TagPairTransformDefinition>();
        EXPECT_THROW(read.read(in), std::runtime_error) << code;
    }
}

TEST(IntegrationTransforms, KindsNamesAndDefaults)
{
    struct Row
    {
        quint32 code;
        Type input, output;
        const char *name, *caption;
    };
    const Row rows[] = {
        {524, Type::OnOff, Type::Level, "Toggle", "Edit the Toggle properties"},
        {530, Type::OnOff, Type::Level, "Raise/Lower", "Edit the Raise/Lower properties"},
        {525, Type::Level, Type::OnOff, "Threshold", "Edit the Threshold properties"},
        {552, Type::OnOff, Type::Scene, "Advance", "Edit the Advance properties"},
        {551, Type::OnOff, Type::Tag, "Advance", "Edit the Advance properties"},
        {526, Type::Scene, Type::OnOff, "Scene match", "Edit the Scene match properties"},
        {528, Type::Tag, Type::OnOff, "Matches", "Edit the Matches properties"},
        {570, Type::Number, Type::Scene, "Mapping", "Edit scene mapping"},
        {572, Type::Scene, Type::Number, "Number", "Edit the Number properties"},
        {527, Type::OnOff, Type::Scene, "Toggle", "Edit the Toggle properties"},
        {529, Type::OnOff, Type::Tag, "Toggle", "Edit the Toggle properties"},
        {585, Type::Tag, Type::Level, "Level", "Edit the Level properties"},
    };
    for (const Row &r : rows) {
        // The registry hands back a new object through a more general pointer type, and the
        // unique_ptr takes ownership. The cast is unchecked and holds only because the codes in
        // this table belong to transforms.
        std::unique_ptr<IntegrationTransformDefinition> made(
            static_cast<IntegrationTransformDefinition *>(Archive::Registry::create(r.code)));
        std::unique_ptr<IntegrationTransformDefinition> second(
            static_cast<IntegrationTransformDefinition *>(Archive::Registry::create(r.code)));
        EXPECT_EQ(made->typeCode(), r.code);
        // Two separate instances must return the same kind pointer. A kind describes the class, so
        // it can be compared by address and is not repeated for each object.
        EXPECT_EQ(made->kind(), second->kind());
        EXPECT_EQ(made->kind()->inputType, r.input) << r.code;
        EXPECT_EQ(made->kind()->outputType, r.output) << r.code;
        EXPECT_EQ(made->kind()->name(), QLatin1String(r.name));
        EXPECT_EQ(made->kind()->editCaption(), QLatin1String(r.caption));
        EXPECT_FALSE(made->kind()->description().isEmpty());
        EXPECT_EQ(made->clone()->kind(), made->kind());
    }
    EXPECT_EQ(FractionPairTransformDefinition().onLevel, 1.0);
    EXPECT_EQ(FractionThresholdTransformDefinition().threshold, 0.5);
    EXPECT_TRUE(FractionThresholdTransformDefinition().above);
    // 0xFFFFFFFF is the id that means no scene or tag is assigned.
    EXPECT_EQ(ScenePairTransformDefinition().offId, 0xFFFFFFFFu);
    EXPECT_EQ(SceneNumberTransformDefinition().minimum, std::numeric_limits<qint32>::min());
    EXPECT_EQ(SceneNumberTransformDefinition().maximum, std::numeric_limits<qint32>::max());
    // QMetaType looks types up by the exact registered string, so the enclosing class name is part
    // of it. An enum registered under its short name would not be found here.
    EXPECT_NE(QMetaType::type("SceneAdvanceTransformDefinition::Content"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("TagAdvanceTransformDefinition::Mode"), QMetaType::UnknownType);
}

TEST(IntegrationTransforms, SceneNumbersKeepToTheirRange)
{
    SceneNumberTransformDefinition numbers;
    numbers.setNumber(1, std::numeric_limits<qint32>::min());
    numbers.setNumber(2, 3);
    numbers.setNumber(3, 15);
    numbers.setNumber(4, 40);
    // Narrowing the range also removes numbers already stored outside it. Of the smallest qint32,
    // 3, 15 and 40, the range 0 to 15 keeps 3 and 15, as both bounds are inclusive.
    numbers.setRange(0, 15);
    EXPECT_EQ(numbers.numbers, (std::map<quint32, qint32>{{2, 3}, {3, 15}}));
    // One above the maximum: the number is not stored and not clamped to 15, so the scene ends up
    // with no number at all.
    numbers.setNumber(5, 16);
    EXPECT_FALSE(numbers.numberOf(5).has_value());
    // A range whose minimum exceeds its maximum is ignored as a whole. The bounds stay at 0 and
    // 15, and the two stored numbers are not touched.
    numbers.setRange(5, 3);
    EXPECT_EQ(std::make_pair(numbers.minimum, numbers.maximum), std::make_pair(0, 15));
    EXPECT_EQ(numbers.numbers.size(), 2u);
    numbers.setNumber(2, 7);
    EXPECT_EQ(numbers.numberOf(2), 7);
    numbers.removeScene(2);
    EXPECT_FALSE(numbers.numberOf(2).has_value());

    TagFractionTransformDefinition levels;
    // Levels have no range of their own here: 2.5 comes back unchanged instead of being cut to
    // 1.0.
    levels.setLevel(3, 2.5);
    EXPECT_EQ(levels.levelOf(3), 2.5);
    levels.removeTag(3);
    EXPECT_FALSE(levels.levelOf(3).has_value());

    SceneLookupTransformDefinition lookup;
    lookup.resize(16);
    EXPECT_EQ(lookup.scenes(), QVector<quint32>(16, 0xFFFFFFFF));
    lookup.ids[0] = 4;
    // Shrinking cuts from the end and keeps the front, so position 0 still holds 4 and position 1
    // is still unassigned.
    lookup.resize(2);
    EXPECT_EQ(lookup.scenes(), (QVector<quint32>{4, 0xFFFFFFFF}));
}

TEST(IntegrationTransforms, ReferencesToDeletedObjects)
{
    const bitvector gone = idSet({3, 7});
    TagAdvanceTransformDefinition advance;
    advance.ids = {1, 3, 5, 7};
    EXPECT_TRUE(advance.referencesAny(gone));
    // An advance list closes up around the removed ids and keeps the order of the rest, so {1, 3,
    // 5, 7} becomes {1, 5}.
    advance.removeReferences(gone);
    EXPECT_EQ(advance.ids, (QVector<quint32>{1, 5}));
    EXPECT_FALSE(advance.referencesAny(gone));

    ScenePairTransformDefinition pair;
    pair.offId = 3;
    pair.onId = 9;
    EXPECT_TRUE(pair.referencesAny(gone));
    // The two sides are handled separately: the off side held 3 and is reset to none, while 9 on
    // the on side stays.
    pair.removeReferences(gone);
    EXPECT_EQ(std::make_pair(pair.offId, pair.onId), std::make_pair(0xFFFFFFFFu, 9u));

    TagEqualityTransformDefinition equal;
    // The default id 0xFFFFFFFF lies far beyond the 64 bits of the set, so it has to be recognised
    // as none and not looked up like an ordinary id.
    EXPECT_FALSE(equal.referencesAny(gone)) << "none is no reference";
    equal.id = 7;
    equal.removeReferences(gone);
    EXPECT_EQ(equal.id, 0xFFFFFFFFu);

    SceneNumberTransformDefinition numbers;
    numbers.setNumber(3, 1);
    numbers.setNumber(4, 2);
    // Here the scene id is the map key, so the entire entry goes and its number with it.
    numbers.removeReferences(gone);
    EXPECT_EQ(numbers.numbers, (std::map<quint32, qint32>{{4, 2}}));

    TagFractionTransformDefinition levels;
    levels.setLevel(7, 0.1);
    EXPECT_TRUE(levels.referencesAny(gone));
    levels.removeReferences(gone);
    EXPECT_TRUE(levels.levels.empty());

    // A lookup's position is its number: the deleted scene's number is
    // left unassigned and the later numbers stay where they are.
    SceneLookupTransformDefinition lookup;
    // The deleted scene occurs twice and both places are cleared, but the length stays 3, unlike
    // the advance list above.
    lookup.ids = {7, 2, 7};
    lookup.removeReferences(gone);
    EXPECT_EQ(lookup.ids, (QVector<quint32>{0xFFFFFFFF, 2, 0xFFFFFFFF}));
}

TEST(IntegrationTransforms, ClonesAreIndependent)
{
    SceneAdvanceTransformDefinition advance;
    advance.ids = {1, 2};
    // The base class clone returns a pointer to the base, and a clone has the same class as its
    // source, so the static cast is correct.
    auto copy = std::static_pointer_cast<SceneAdvanceTransformDefinition>(advance.clone());
    copy->ids.push_back(3);
    EXPECT_EQ(advance.ids.size(), 2);
    TagFractionTransformDefinition levels;
    levels.setLevel(1, 0.5);
    auto levelsCopy = std::static_pointer_cast<TagFractionTransformDefinition>(levels.clone());
    levelsCopy->setLevel(2, 0.5);
    EXPECT_EQ(levels.levels.size(), 1u);
}
