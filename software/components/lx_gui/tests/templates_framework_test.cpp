/*
 * Exercises the template framework through a small chase template and a library of its own, so the
 * results do not depend on the built-in templates. Entries hold a factory; the library creates
 * templates from them on request, and the list, tag and sort models present the same entries to
 * views. The tests go from property ids and value conversion through random numbers and a
 * template's life cycle to the library, its signals and the models. Signal counts are running
 * totals, so the order of the steps within a test matters.
 */
#include "lx_gui/presets/preset_library.h"
#include "lx_gui/presets/preset_library_models.h"
#include "lx_gui/presets/preset_random.h"

#include "templates_test_support.h"

#include "lx_objects/programming/content_records.h"
#include "tarnix_core/util/chrono_meta_type.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

using namespace PresetTemplates;

namespace {

// Fixed ids let a test add the same template twice and look entries up by a known uuid.
const QUuid templatesChaseUuid("{6f1d3b52-54a3-4c0e-9d7a-0a5f2c1e9b11}");
const QUuid templatesOtherUuid("{0c8a6e77-1b2d-4f39-a6c5-3e9d8b7a2f40}");

// A two-colour chase over the kind-7 block, enough to drive the framework.
class TemplatesTestChase : public PresetTemplate<7>
{
public:
    using PresetTemplate<7>::PresetTemplate;
    // Raised by doLoad, so a test can see that apply loads the block as well as filling it.
    int loads = 0;
    // Mutable because doPreview is const.
    mutable int previews = 0;

    QUuid uuid() const override { return templatesChaseUuid; }
    const std::vector<Property> &properties() const override
    {
        // The list is returned by reference, so it is static: it outlives the call and is shared
        // by all instances.
        static const std::vector<Property> list{ColourProperty{Colour, 1},
                                                TimeProperty{LoopTime, 500, 30000}};
        return list;
    }

protected:
    bool doLoad(const ContentParameters &) override
    {
        ++loads;
        return true;
    }
    void writeDefaults(ContentParameters &block) override
    {
        auto p = block.get<ChaseParameters>();
        p.colourA = makeColour(255, 0, 0);
        p.colourB = makeColour(255, 255, 0);
        p.loopTimeMs = 10000;
        // p is a separate record, so the new defaults reach the block only through this call.
        block.set(p);
    }
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override
    {
        const auto p = block.get<ChaseParameters>();
        // Index 0 is the second colour, and any other index gives the first. doSetValue must use
        // the same mapping, or a colour would not read back from where it was written.
        if (key.id == Colour)
            return fromColour(key.index == 0 ? p.colourB : p.colourA);
        if (key.id == LoopTime)
            return p.loopTimeMs;
        // An invalid variant tells the caller that this template does not have the property.
        return {};
    }
    // An unknown key returns before the block is written, so the block stays untouched. The loop
    // time is limited as a signed 64-bit number before it is narrowed, so a negative time becomes
    // 500 instead of wrapping to a huge one.
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override
    {
        auto p = block.get<ChaseParameters>();
        if (key.id == Colour)
            (key.index == 0 ? p.colourB : p.colourA) = toColour(value);
        else if (key.id == LoopTime)
            p.loopTimeMs = quint32(std::clamp<qint64>(toMilliseconds(value), 500, 30000));
        else
            return;
        block.set(p);
    }
    void doRandomise(ContentParameters &block) override
    {
        Randomiser random;
        auto p = block.get<ChaseParameters>();
        // uniform(30) gives 0 to 29, so the result is a whole number of seconds from 1000 to 30000
        // ms and stays within the property's own limits.
        p.loopTimeMs = random.uniform(30) * 1000 + 1000;
        block.set(p);
    }
    QIcon doPreview(const ContentParameters &block, QSize size) const override
    {
        ++previews;
        QImage image(size, QImage::Format_ARGB32);
        const RGBData c = block.get<ChaseParameters>().colourA;
        // The whole picture takes colourA, red by default, so one sampled pixel is enough to
        // recognise the preview.
        image.fill(QColor(c.red, c.green, c.blue));
        return QIcon(QPixmap::fromImage(image));
    }
};

class TemplatesTestLibrary : public Library
{
public:
    QUuid defaultTemplateUuid() const override { return templatesChaseUuid; }
};

// How many chases the entries below have made.
int templatesChasesMade = 0;

// Only the maker in this entry raises the counter, and it does so when it is called, not when the
// entry is built. That lets a test tell adding a template from creating one.
Library::Entry templatesChaseEntry(const QUuid &uuid, quint16 index)
{
    Library::Entry e;
    e.uuid = uuid;
    e.index = index;
    e.factory = std::make_unique<ConcreteFactory<TemplatesTestChase>>(
        [] { return QStringLiteral("Chase"); },
        [](Library &library) {
            ++templatesChasesMade;
            return std::make_unique<TemplatesTestChase>(library);
        },
        QStringList{"Basic", "Wave"});
    return e;
}

// A chase under another name, uuid, index and tag list.
Library::Entry templatesTaggedEntry(const QString &name, quint16 index, const QStringList &tags)
{
    Library::Entry e;
    // The library ignores a second entry with a uuid it already has, so a fresh one is needed for
    // each entry. The templates made from it still report templatesChaseUuid themselves.
    e.uuid = QUuid::createUuid();
    e.index = index;
    // The name is captured by value because the factory keeps the callable after this function's
    // reference parameter has gone.
    e.factory = std::make_unique<ConcreteFactory<TemplatesTestChase>>(
        [name] { return name; },
        [](Library &library) { return std::make_unique<TemplatesTestChase>(library); }, tags);
    return e;
}

} // namespace

TEST(TemplatesProperty, IdsLabelsAndVariantIndexes)
{
    // The ids are plain numbers here, so renumbering a property or swapping two labels fails the
    // test.
    const std::vector<std::pair<PropertyId, const char *>> labels{{0, "Angle"},
                                                                  {1, "Colour"},
                                                                  {2, "Colour count"},
                                                                  {3, "Temperature"},
                                                                  {4, "Count"},
                                                                  {5, "Density"},
                                                                  {6, "Direction"},
                                                                  {7, "Fade fraction"},
                                                                  {8, "Height"},
                                                                  {9, "Intensity"},
                                                                  {10, "Loop time"},
                                                                  {11, "Orientation"},
                                                                  {12, "Reflect horizontally"},
                                                                  {13, "Reflect vertically"},
                                                                  {14, "Repeat count"},
                                                                  {15, "Rotation direction"},
                                                                  {16, "Scale"},
                                                                  {17, "Speed"},
                                                                  {18, "Step time"},
                                                                  {19, "Strength"},
                                                                  {20, "Style"},
                                                                  {21, "Width"}};
    for (const auto &[id, text] : labels) {
        EXPECT_STREQ(propertyLabelText(id), text) << id;
        EXPECT_EQ(propertyLabel(id), QString::fromLatin1(text));
    }
    // The first id past the end gives an empty string and not a null pointer, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ(propertyLabelText(22), "");

    // Pins the order of the variant's alternatives, since index() depends on their position:
    // moving one would shift the numbers of others.
    const std::vector<std::pair<Property, size_t>> alternatives{
        {BooleanProperty{12}, 0},
        {ColourProperty{1, 1}, 1},
        {ColourTemperatureProperty{3}, 2},
        {DiscreteProperty{6, {{0, "Forwards"}}}, 3},
        {FloatingPointProperty{5, 0.01, 1, 0.1, 3}, 4},
        {IntensityProperty{9}, 5},
        {TimeProperty{10, 500, 30000}, 6},
        {UnsignedIntegerProperty{0, 0, 359, true}, 7}};
    for (const auto &[property, index] : alternatives)
        EXPECT_EQ(property.index(), index);
    // The id is read from whichever alternative is held; entry 6 is the time property, built with
    // id 10.
    EXPECT_EQ(propertyIdOf(alternatives[6].first), 10);
}

TEST(TemplatesValues, ColoursTimesAndMetaTypes)
{
    // Must come before the lookups: QMetaType::type finds a type by name only once that name is
    // registered.
    registerMetaTypes();
    EXPECT_EQ(QMetaType::type("RGBData"), qMetaTypeId<RGBData>());
    EXPECT_EQ(QMetaType::type("std::vector<RGBData>"), qMetaTypeId<std::vector<RGBData>>());
    EXPECT_EQ(QMetaType::type("std::chrono::milliseconds"), Tarnix::millisecondsMetaType());

    const RGBData c = makeColour(300, -4, 17);
    // Channels are limited and not wrapped, so 300 becomes 255 and -4 becomes 0. The remaining
    // fields show what makeColour fills in by itself.
    EXPECT_EQ(c, (RGBData{255, 0, 17, 255, 128, 0x1F}));
    EXPECT_EQ(toColour(fromColour(c)), c);
    // A colour name is not parsed; text and an invalid variant both give the default colour.
    EXPECT_EQ(toColour(QVariant(QStringLiteral("red"))), RGBData());
    EXPECT_EQ(toColour(QVariant()), RGBData());

    EXPECT_EQ(toMilliseconds(fromMilliseconds(std::chrono::milliseconds(1234))), 1234);
    EXPECT_EQ(toMilliseconds(QVariant(2500u)), 2500);
    // The second argument is returned when the variant holds no readable time.
    EXPECT_EQ(toMilliseconds(QVariant(QStringLiteral("soon")), 30000), 30000);
    EXPECT_EQ(toDouble(QVariant(QStringLiteral("x"))), 0.0);
    // Both the Qt enum and a plain integer are accepted; Qt::Vertical has the value 2.
    EXPECT_EQ(toOrientation(QVariant::fromValue(Qt::Vertical)), 2);
    EXPECT_EQ(toOrientation(QVariant(1)), 1);
}

TEST(TemplatesRandom, UniformRealAndFadeFractionStayInRange)
{
    Randomiser random(5);
    std::set<quint32> seen;
    for (int i = 0; i < 2000; ++i) {
        const quint32 v = random.uniform(7);
        ASSERT_LT(v, 7u);
        seen.insert(v);
        const double r = random.real();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    // With the upper bound checked on every draw, seven distinct values mean that 0 to 6 all
    // occurred.
    EXPECT_EQ(seen.size(), 7u);
    // An empty range gives 0 instead of dividing by zero, and a range of one can give nothing
    // else.
    EXPECT_EQ(random.uniform(0), 0u);
    EXPECT_EQ(random.uniform(1), 0u);

    std::map<double, int> counts;
    const int draws = 16000;
    for (int i = 0; i < draws; ++i)
        ++counts[random.fadeFraction()];
    // These fractions are exact in binary, so they can serve as map keys and be compared without a
    // tolerance.
    const std::set<double> allowed{0.0, 0.125, 0.25, 0.375, 0.5, 1.0};
    for (const auto &[fraction, n] : counts)
        EXPECT_TRUE(allowed.count(fraction)) << fraction;
    // Weights 2, 1, 1, 1, 1, 0, 0, 0, 2 over eight: indexes 0 and 8 each twice as likely as 1 to 4.
    EXPECT_NEAR(counts[0.0] / double(draws), 0.25, 0.03);
    // A share of 0.25 is 4000 of the 16000 draws, and 0.03 allows 480 either way. One standard
    // deviation is about 55 draws, so a chance failure is very unlikely.
    EXPECT_NEAR(counts[1.0] / double(draws), 0.25, 0.03);
    EXPECT_NEAR(counts[0.125] / double(draws), 0.125, 0.03);
}

TEST(TemplatesFramework, ApplySetsKindIndexDefaultsAndLoads)
{
    TemplatesTest::ensureGuiApplication();
    TemplatesTestLibrary library;
    library.addTemplate(templatesChaseEntry(templatesChaseUuid, 3));
    // The argument is the index stored in the entry, not its position in the list, which is 0
    // here.
    auto preset = library.createTemplate(3);
    ASSERT_TRUE(preset);
    // The cast relies on the entry's factory making this class; it is needed to reach the loads
    // counter.
    auto &chase = static_cast<TemplatesTestChase &>(*preset);

    ContentParameters content;
    // A foreign kind and index are put in first, so the checks below prove that apply overwrites
    // both.
    content.setKind(2);
    content.setTemplateIndex(9);
    EXPECT_TRUE(chase.apply(content));
    EXPECT_EQ(content.kind(), 7);
    EXPECT_EQ(content.templateIndex(), 3);
    EXPECT_EQ(chase.loads, 1);
    EXPECT_EQ(chase.value(content, {LoopTime, 0}).toUInt(), 10000u);
    EXPECT_EQ(toColour(chase.value(content, {Colour, 0})), makeColour(255, 255, 0));
    EXPECT_EQ(toColour(chase.value(content, {Colour, 1})), makeColour(255, 0, 0));

    const ContentParameters once = content;
    chase.apply(content);
    // Applying to a block that already holds the defaults must change nothing.
    EXPECT_EQ(content, once);

    // An unknown key reads invalid and leaves the block as it was.
    EXPECT_FALSE(chase.value(content, {Width, 0}).isValid());
    chase.setValue(content, {Width, 0}, 5);
    EXPECT_EQ(content, once);

    chase.setValue(content, {LoopTime, 0}, fromMilliseconds(std::chrono::milliseconds(100000)));
    // 100000 ms is lowered to the property's upper limit, which shows that the write went through
    // doSetValue.
    EXPECT_EQ(chase.value(content, {LoopTime, 0}).toUInt(), 30000u);
    chase.randomise(content);
    const quint32 loop = chase.value(content, {LoopTime, 0}).toUInt();
    EXPECT_GE(loop, 1000u);
    EXPECT_LE(loop, 30000u);
    EXPECT_EQ(loop % 1000, 0u);

    // Without an index in the library the content's index is 0xFFFF.
    TemplatesTestLibrary empty;
    // Made directly and not through a factory, and its library has no entry with its uuid to take
    // an index from.
    TemplatesTestChase orphan(empty);
    ContentParameters fresh;
    orphan.apply(fresh);
    EXPECT_EQ(fresh.templateIndex(), 0xFFFF);
}

TEST(TemplatesLibrary, AddRemoveIndexesAndIcons)
{
    TemplatesTest::ensureGuiApplication();
    TemplatesTestLibrary library;
    std::vector<index_t> aboutToAdd, added, aboutToRemove, removed;
    // Returns a slot that appends the reported position to the given vector. The vector is held by
    // reference, so what is recorded shows up in the test's own variables.
    const auto record = [](std::vector<index_t> &into) { return [&into](index_t p) { into.push_back(p); }; };
    QObject::connect(&library, &Library::aboutToAddPresetTemplate, record(aboutToAdd));
    QObject::connect(&library, &Library::addedPresetTemplate, record(added));
    QObject::connect(&library, &Library::aboutToRemovePresetTemplate, record(aboutToRemove));
    QObject::connect(&library, &Library::removedPresetTemplate, record(removed));

    templatesChasesMade = 0;
    library.addTemplate(templatesChaseEntry(templatesChaseUuid, 4));
    library.addTemplate(templatesChaseEntry(templatesChaseUuid, 5)); // same uuid: ignored
    library.addTemplate(templatesChaseEntry(templatesOtherUuid, 6));
    ASSERT_EQ(library.entries().size(), 2u);
    // The signals carry positions in the list, not template indexes. The ignored duplicate emits
    // neither of them, so the third add reports position 1.
    EXPECT_EQ(aboutToAdd, (std::vector<index_t>{0, 1}));
    EXPECT_EQ(added, (std::vector<index_t>{0, 1}));

    // The preview is made when its row is first drawn, once: adding makes none.
    EXPECT_EQ(templatesChasesMade, 0);
    LibraryModel model(&library);
    const QIcon icon = model.index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(64, 64));
    // The preview is square, so a 32 by 48 request is answered with the largest square that fits.
    EXPECT_EQ(icon.actualSize(QSize(32, 48)), QSize(32, 32));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(templatesChasesMade, 0) << "a list's layout asks the size only";
    // Asking for pixels is what makes the template run. The counter goes from 0 to 1 here and
    // stays there when the icon is fetched again.
    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    EXPECT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(templatesChasesMade, 1);
    EXPECT_EQ(library.icon(0).cacheKey(), icon.cacheKey());
    EXPECT_EQ(templatesChasesMade, 1) << "a second ask reuses the preview";
    EXPECT_TRUE(library.icon(2).isNull()) << "past the end";

    EXPECT_EQ(library.indexOf(templatesChaseUuid), 4);
    EXPECT_EQ(library.indexOf(QUuid::createUuid()), 0xFFFF);
    // Index 5 came with the duplicate that was ignored, so nothing can be created for it.
    EXPECT_FALSE(library.createTemplate(5));

    QMap<QUuid, quint16> map;
    map.insert(templatesOtherUuid, 11);
    // The map names only one of the two templates: that one moves from 6 to 11, and the other
    // keeps its 4.
    library.assignIndices(map);
    EXPECT_EQ(library.indexOf(templatesChaseUuid), 4);
    EXPECT_EQ(library.indexOf(templatesOtherUuid), 11);
    library.clearIndices();
    EXPECT_EQ(library.indexOf(templatesChaseUuid), 0xFFFF);
    EXPECT_EQ(library.indexOf(templatesOtherUuid), 0xFFFF);

    library.removeTemplate(QUuid::createUuid());
    // Removing an unknown uuid does nothing and emits no signal.
    EXPECT_TRUE(removed.empty());
    library.removeTemplate(templatesChaseUuid);
    EXPECT_EQ(aboutToRemove, std::vector<index_t>{0});
    EXPECT_EQ(removed, std::vector<index_t>{0});
    ASSERT_EQ(library.entries().size(), 1u);
    EXPECT_EQ(library.entries()[0].uuid, templatesOtherUuid);
}

TEST(TemplatesFactory, EmptyCallablesThrowBadFunctionCall)
{
    TemplatesTestLibrary library;
    // Building a factory from empty callables is allowed; std::function throws only when it is
    // called.
    ConcreteFactory<TemplatesTestChase> empty({}, {});
    EXPECT_THROW(empty.name(), std::bad_function_call);
    EXPECT_THROW(empty.create(library), std::bad_function_call);

    ConcreteFactory<TemplatesTestChase> factory(
        [] { return QStringLiteral("Chase"); },
        [](Library &l) { return std::make_unique<TemplatesTestChase>(l); }, {"Basic"});
    EXPECT_EQ(factory.name(), "Chase");
    EXPECT_EQ(factory.tags(), QStringList{"Basic"});
    auto made = factory.create(library);
    ASSERT_TRUE(made);
    // The addresses are compared, as the template must refer to the library it was created for and
    // not to a copy.
    EXPECT_EQ(&made->library(), &library);
    EXPECT_EQ(made->uuid(), templatesChaseUuid);
}

TEST(TemplatesLibraryModels, TagsRolesAndTemplateIndexLookup)
{
    TemplatesTest::ensureGuiApplication();
    TemplatesTestLibrary library;
    // The model is made before any template is added, so the three additions must reach it as row
    // insertions.
    LibraryModel model(&library);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    library.addTemplate(templatesTaggedEntry("Pool", 3, {"Water", "Fire"}));
    library.addTemplate(templatesTaggedEntry("Torch", 0xFFFF, {"Water"}));
    library.addTemplate(templatesTaggedEntry("Glyph", 9, {"abstract"}));
    EXPECT_EQ(inserted.count(), 3);
    // Each tag is listed once although two templates share Water, and the order is case-sensitive,
    // with capitals before small letters.
    EXPECT_EQ(library.allTags(), (QStringList{"Fire", "Water", "abstract"}));

    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex torch = model.index(1, 0);
    EXPECT_EQ(torch.data(Qt::DisplayRole).toString(), "Torch");
    // Qt::UserRole is 256, so 257 is the first role after it, used for the template index, and 258
    // is the next, used for the tags.
    EXPECT_EQ(torch.data(257).toInt(), 65535);
    EXPECT_EQ(model.index(0, 0).data(257).toInt(), 3);
    EXPECT_EQ(torch.data(258).toStringList(), QStringList{"Water"});
    EXPECT_EQ(torch.data(Qt::DecorationRole).value<QIcon>().actualSize(QSize(64, 64)), QSize(64, 64));
    EXPECT_FALSE(torch.data(Qt::ToolTipRole).isValid());
    // A row past the end gives an invalid model index, whose data is an invalid variant.
    EXPECT_FALSE(model.index(7, 0).data().isValid());

    EXPECT_EQ(model.indexForTemplateIndex(9).row(), 2);
    // As an unsigned 16-bit number, -1 is 0xFFFF, the value stored for Torch.
    EXPECT_EQ(model.indexForTemplateIndex(-1).row(), 1) << "-1 is the entry without an index";
    EXPECT_FALSE(model.indexForTemplateIndex(4).isValid());
    EXPECT_TRUE(library.createTemplate(-1)) << "the first entry without an index";
    EXPECT_FALSE(library.createTemplate(4));

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    library.removeTemplate(library.entries()[0].uuid);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST(TemplatesLibraryModels, TagChecksSignalOnlyRealChanges)
{
    TagModel tags;
    QSignalSpy checked(&tags, &TagModel::checkedTagsChanged);
    // The spy counts from here on without being cleared, so later numbers include the earlier
    // signals.
    tags.clearChecks();
    EXPECT_EQ(checked.count(), 0) << "an empty list emits nothing";
    tags.setTags({"Fire", "Static"});
    EXPECT_EQ(checked.count(), 0) << "nothing was checked before";
    EXPECT_TRUE(tags.flags(tags.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(tags.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    QSignalSpy data(&tags, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(tags.setData(tags.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(tags.setData(tags.index(0, 0), Qt::Checked, Qt::CheckStateRole)) << "already checked";
    EXPECT_FALSE(tags.setData(tags.index(1, 0), "x", Qt::DisplayRole));
    // Of the three calls only the first changed anything. Checking an already checked tag and
    // writing another role both return false and stay silent.
    EXPECT_EQ(checked.count(), 1);
    ASSERT_EQ(data.count(), 1);
    // The third argument of dataChanged lists the roles that changed, and 10 is
    // Qt::CheckStateRole.
    EXPECT_EQ(data[0][2].value<QVector<int>>(), QVector<int>{10});

    tags.clearChecks();
    tags.clearChecks();
    EXPECT_EQ(checked.count(), 3) << "each clear emits, checked or not";
    tags.setData(tags.index(1, 0), "not a state", Qt::CheckStateRole);
    EXPECT_EQ(checked.count(), 3) << "an unreadable value is Unchecked, which it was";
    tags.setData(tags.index(1, 0), int(Qt::Checked), Qt::CheckStateRole);
    tags.setTags({"Water"});
    // Two more than the 3 before: one for checking the second tag and one for the reset that
    // removed it.
    EXPECT_EQ(checked.count(), 5) << "a reset that drops a checked tag emits";
}

TEST(TemplatesLibraryModels, SortNaturallyAndKeepTemplatesWithEveryCheckedTag)
{
    TemplatesTest::ensureGuiApplication();
    TemplatesTestLibrary library;
    library.addTemplate(templatesTaggedEntry("Wave 10", 1, {"Fire", "Static"}));
    library.addTemplate(templatesTaggedEntry("wave 9", 2, {"Fire"}));
    library.addTemplate(templatesTaggedEntry("Aurora", 3, {"Static", "Fire", "Water"}));
    // The small initial makes this a different tag from Static, which the filter check below
    // depends on.
    library.addTemplate(templatesTaggedEntry("Beam", 4, {"static", "Fire"}));
    LibraryModel model(&library);
    TagModel tags;
    tags.setTags(library.allTags());
    LibrarySortFilterModel sorted;
    sorted.setSourceModel(&model);
    // Reads the visible rows afresh on each call, so it shows the state after the latest change.
    const auto names = [&] {
        QStringList list;
        for (int row = 0; row < sorted.rowCount(); ++row)
            list << sorted.index(row, 0).data().toString();
        return list;
    };
    sorted.setTagModel(&tags);
    // The order ignores case and compares digits as numbers: 9 comes before 10, where plain text
    // order would put "10" first.
    EXPECT_EQ(names(), (QStringList{"Aurora", "Beam", "wave 9", "Wave 10"})) << "no tag checked: all pass";

    const auto check = [&](const QString &tag, Qt::CheckState state) {
        // The tag model was filled from allTags, so a tag's position there is also its row in the
        // model.
        const int row = library.allTags().indexOf(tag);
        ASSERT_GE(row, 0);
        tags.setData(tags.index(row, 0), int(state), Qt::CheckStateRole);
    };
    check("Fire", Qt::Checked);
    check("Static", Qt::Checked);
    // A template must carry all checked tags: wave 9 lacks Static, and Beam has it only with a
    // small initial.
    EXPECT_EQ(names(), (QStringList{"Aurora", "Wave 10"})) << "both tags, case-sensitive";
    check("Static", Qt::PartiallyChecked);
    // A partly checked tag drops out of the filter, which leaves Fire, and all four templates
    // carry that.
    EXPECT_EQ(names(), (QStringList{"Aurora", "Beam", "wave 9", "Wave 10"})) << "only Checked counts";

    library.addTemplate(templatesTaggedEntry("Static Fire 2", 5, {"Fire"}));
    // Fire is still checked and the new template has that tag, so it passes. The word Static in
    // its name is not a tag.
    EXPECT_EQ(names().size(), 5) << "a new template joins the sorted rows";
    check("Static", Qt::Checked);
    sorted.setTagModel(nullptr);
    EXPECT_EQ(names().size(), 5) << "without a tag model nothing is filtered";
    // The filter no longer follows this model; if it did, only Aurora, the one template with
    // Water, could remain.
    check("Water", Qt::Checked);
    EXPECT_EQ(names().size(), 5) << "the old tag model is no longer heard";
}
