/*
 * Each validate method is tested from a value that passes: a table row applies one change to a
 * fresh copy, and the test compares both the returned bool and the exact message. The builders
 * nest, so a good model holds a good element, which holds a good parameter, and a failure points
 * at the change in the row. Validation turns out to do more than check, since a successful call on
 * a model also copies the patch groups of its patch map into the elements.
 */
#include "lx_objects/fixture_model.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One default range is enough to pass. The 8-bit type takes one channel, and goodElement relies on
// that for its channel count.
Parameter goodParameter()
{
    Parameter p;
    p.type = Parameter::Ltp8;
    p.offset = 0;
    p.ranges.append(ParamRange());
    return p;
}

// The patch point offers one channel, which equals the footprint of the single 8-bit parameter.
// Change one side without the other and the element is refused. Rows reach the parameter through
// key 1.
FixtureModelElement goodElement()
{
    FixtureModelElement e;
    e.parameters.insert(1, goodParameter());
    PatchPointData point;
    point.patchGroup = 0;
    point.channelCount = 1;
    e.patchPoints.append(point);
    return e;
}

// One visible element goes with one geometry position, as the two counts must agree. Shape is 1
// because class 5 is refused with shape 0. The patch map stays empty, which validation accepts.
FixtureModel goodModel()
{
    FixtureModel m;
    m.spec.name = QStringLiteral("Spot");
    m.spec.modelClass = 5;
    m.spec.key = FixtureModelKey(5, 12, 1);
    m.spec.elementWidth = 1;
    m.spec.elementHeight = 1;
    m.spec.shape = 1;
    m.spec.geometry = {qMakePair(0, 0)};
    m.elements = {goodElement()};
    return m;
}

TEST(FixtureModelValidation, ParameterChecks)
{
    struct Case
    {
        // Runs on a fresh good parameter, so rows can't affect each other. A null message marks a
        // row that must pass.
        std::function<void(Parameter &)> change;
        quint32 functionId;
        const char *message;
    };
    // The type may be -1, while 4 is refused. For the function id and for the offset of a
    // parameter that isn't virtual, 65535 is refused.
    const Case cases[] = {
        {[](Parameter &) {}, 1, nullptr},
        {[](Parameter &p) { p.type = -1; }, 1, nullptr},
        {[](Parameter &p) { p.type = 4; }, 1, "Invalid parameter type"},
        {[](Parameter &) {}, 65535, "Invalid parameter function"},
        {[](Parameter &p) { p.offset = 65535; }, 1, "Invalid patch offset"},
        {[](Parameter &p) {
             // The same offset fails in the row above. Being virtual is what makes it acceptable
             // here.
             p.offset = 65535;
             p.isVirtual = true;
         },
         1, nullptr},
        {[](Parameter &p) { p.ranges.clear(); }, 1, "No paramranges specified"},
        {[](Parameter &p) {
             // Type -1 passes on its own in the second row, but it doesn't lift the need for at
             // least one range.
             p.type = -1;
             p.ranges.clear();
         },
         1, "No paramranges specified"},
    };
    for (const Case &c : cases) {
        Parameter p = goodParameter();
        c.change(p);
        // The marker text shows that a successful call leaves the caller's message alone, which an
        // empty start value couldn't tell from clearing it.
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(p.validate(c.functionId, message), c.message == nullptr);
        EXPECT_EQ(message, c.message ? QString::fromLatin1(c.message) : QStringLiteral("untouched"));
    }
}

TEST(FixtureModelValidation, ElementChecks)
{
    struct Case
    {
        std::function<void(FixtureModelElement &)> change;
        const char *message;
    };
    // Patch groups -1 and 256 lie outside the accepted range, while the 0 of goodElement is inside
    // it. A channel count of 0 has its own message, separate from a count that merely disagrees
    // with the footprint.
    const Case cases[] = {
        {[](FixtureModelElement &) {}, nullptr},
        {[](FixtureModelElement &e) { e.parameters.clear(); }, "No parameters specified"},
        {[](FixtureModelElement &e) {
             // Constant channels can stand in for parameters. The patch point still has one
             // channel, so one default constant channel must count as one in the footprint.
             e.parameters.clear();
             e.constantChannels.append(ConstChanInfo());
         },
         nullptr},
        {[](FixtureModelElement &e) { e.patchPoints.clear(); }, "No patch points specified"},
        {[](FixtureModelElement &e) { e.patchPoints[0].patchGroup = -1; }, "Invalid patch point specified"},
        {[](FixtureModelElement &e) { e.patchPoints[0].patchGroup = 256; }, "Invalid patch point specified"},
        {[](FixtureModelElement &e) { e.patchPoints[0].channelCount = 0; }, "Empty patch point specified"},
        {[](FixtureModelElement &e) { e.patchPoints[0].channelCount = 2; },
         "Number of channels in element doesn't match total footprint"},
        {[](FixtureModelElement &e) {
             // A 16-bit parameter takes two channels, so the count has to rise from 1 to 2 with
             // it.
             e.parameters[1].type = Parameter::Htp16;
             e.patchPoints[0].channelCount = 2;
         },
         nullptr},
        {[](FixtureModelElement &e) {
             // The virtual parameter adds nothing to the footprint and the duplicate channel adds
             // one: 1 + 0 + 1 = 2.
             Parameter virtualOne = goodParameter();
             virtualOne.isVirtual = true;
             e.parameters.insert(2, virtualOne);
             e.duplicateChannels.append(DuplicateChanInfo());
             e.patchPoints[0].channelCount = 2;
         },
         nullptr},
        {[](FixtureModelElement &e) {
             // Seven channels against a footprint of one would fail without the flag. Dali
             // elements are exempt from that comparison.
             e.patchPoints[0].channelCount = 7;
             e.flags |= FixtureModelElement::Dali;
         },
         nullptr},
    };
    for (const Case &c : cases) {
        FixtureModelElement e = goodElement();
        c.change(e);
        QString message;
        EXPECT_EQ(e.validate(message), c.message == nullptr) << message.toStdString();
        EXPECT_EQ(message, c.message ? QString::fromLatin1(c.message) : QString());
    }
}

TEST(FixtureModelValidation, ModelChecks)
{
    struct Case
    {
        std::function<void(FixtureModel &)> change;
        const char *message;
    };
    // Elements and geometry are set together so the model is still valid before a row hides an
    // element or adds a map.
    const auto threeElements = [](FixtureModel &m) {
        m.elements = {goodElement(), goodElement(), goodElement()};
        m.spec.geometry = {qMakePair(0, 0), qMakePair(1, 0), qMakePair(2, 0)};
    };
    // Groups count up from 4 and are distinct, so the outcome of a row depends on the indices
    // passed in.
    const auto patchMap = [](FixtureModel &m, std::initializer_list<quint16> indices) {
        m.patchMap.clear();
        qint32 group = 4;
        for (quint16 index : indices) {
            PatchMapEntry entry;
            entry.patchGroup = group++;
            entry.index = index;
            m.patchMap.append(entry);
        }
    };
    // Rows that capture by reference call the two lambdas above, which live as long as the table.
    const Case cases[] = {
        {[](FixtureModel &) {}, nullptr},
        {[](FixtureModel &m) { m.spec.name.clear(); }, "No name specified"},
        {[](FixtureModel &m) { m.spec.modelClass = 11; }, "Invalid model class"},
        {[](FixtureModel &m) { m.spec.modelClass = 0; }, "Model class is not set"},
        {[](FixtureModel &m) { m.spec.key = FixtureModelKey(32767, 1, 1); }, "Invalid manufacturer id"},
        {[](FixtureModel &m) {
             // A custom key is accepted together with a uuid. The next row leaves the uuid out and
             // gets "Invalid model key".
             m.spec.key = FixtureModelKey::customModelKey();
             m.spec.uuid = QUuid::createUuid();
         },
         nullptr},
        {[](FixtureModel &m) { m.spec.key = FixtureModelKey::customModelKey(); }, "Invalid model key"},
        {[](FixtureModel &m) { m.spec.key = FixtureModelKey(5, 1023, 1); }, "ModelId not set"},
        {[](FixtureModel &m) { m.elements.clear(); }, "No elements specified"},
        {[&](FixtureModel &m) {
             // Hiding one of three elements leaves two visible ones against three geometry
             // positions.
             threeElements(m);
             m.elements[1].flags |= FixtureModelElement::Hidden;
         },
         "Geometry does not match visible element count"},
        {[&](FixtureModel &m) {
             threeElements(m);
             m.elements[1].flags |= FixtureModelElement::Hidden;
             // Dropping one position restores the balance: two visible elements, two positions.
             m.spec.geometry.removeLast();
         },
         nullptr},
        {[&](FixtureModel &m) {
             threeElements(m);
             patchMap(m, {0, 1});
         },
         "Patch Lookup size doesn't match element count"},
        {[&](FixtureModel &m) {
             threeElements(m);
             // The size is right, but index 2 appears twice and index 1 is missing.
             patchMap(m, {0, 2, 2});
         },
         "Patchmap contains duplicate or invalid entries"},
        {[&](FixtureModel &m) {
             threeElements(m);
             // With three elements the valid indices are 0 to 2, so 3 is out of range.
             patchMap(m, {0, 1, 3});
         },
         "Patchmap contains duplicate or invalid entries"},
        {[](FixtureModel &m) { m.spec.elementWidth = 65535; }, "Element dimensions not initialised"},
        {[](FixtureModel &m) { m.spec.elementHeight = 65535; }, "Element dimensions not initialised"},
        {[](FixtureModel &m) { m.spec.modelClass = FixtureModel::Fountain; }, "Fountain fixtures must have a square shape"},
        {[](FixtureModel &m) {
             // A fountain needs shape 0, so goodModel's shape 1 has to change along with the
             // class.
             m.spec.modelClass = FixtureModel::Fountain;
             m.spec.shape = 0;
         },
         nullptr},
        {[](FixtureModel &m) {
             m.spec.modelClass = FixtureModel::Led;
             m.spec.shape = 0;
         },
         nullptr},
        {[](FixtureModel &m) { m.spec.shape = 0; }, "Only LED and fountain fixtures can have a shape that isn't round"},
    };
    // Rows carry no name, so the failure output gives their position in the table.
    int index = 0;
    for (const Case &c : cases) {
        FixtureModel m = goodModel();
        c.change(m);
        QString message;
        EXPECT_EQ(m.validate(message), c.message == nullptr) << index << " " << message.toStdString();
        EXPECT_EQ(message, c.message ? QString::fromLatin1(c.message) : QString()) << index;
        ++index;
    }
}

// Entry i hands its group to element i, whatever its index says: element 0 gets 3 from the first
// entry although that entry has index 1, and element 1 gets 9 from the second.
TEST(FixtureModelValidation, PatchMapIsAppliedToTheElements)
{
    FixtureModel m = goodModel();
    // Both elements start in patch group 0, so the 3 and 9 found later must come from validate.
    m.elements = {goodElement(), goodElement()};
    m.spec.geometry = {qMakePair(0, 0), qMakePair(1, 0)};
    PatchMapEntry first, second;
    first.patchGroup = 3;
    first.index = 1;
    second.patchGroup = 9;
    second.index = 0;
    m.patchMap = {first, second};
    QString message;
    ASSERT_TRUE(m.validate(message)) << message.toStdString();
    EXPECT_EQ(m.elements[0].patchPoints[0].patchGroup, 3);
    EXPECT_EQ(m.elements[1].patchPoints[0].patchGroup, 9);
}

} // namespace
