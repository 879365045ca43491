/*
 * Checks the type registry from both sides: what each code in the table makes, and that codes
 * outside it make nothing. The first test walks the table, while the others make single objects by
 * code and compare their defaults, their shared factories or their stream form. Apart from a few
 * objects constructed directly, objects come from Archive::Registry and are owned by a unique_ptr
 * in the test. The tests only look things up in the registry, so they do not depend on each
 * other's order.
 */
#include "lx_objects/fixture_model.h"
#include "lx_objects/free_user_numbers.h"
#include "lx_objects/interface/interface_control.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/programming/timeline_el.h"
#include "lx_objects/registrations.h"
#include "lx_objects/universe.h"
#include "lx_objects/value_records.h"

#include "registry_table.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_tag.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

using RegistryTable::isRegistered;
using RegistryTable::Row;

TEST(RegistryCodes, EveryRegisteredCodeMatchesTheTable)
{
    ASSERT_GT(LxObjects::registrationCount(), 0);
    const std::vector<Row> rows = RegistryTable::rows();
    // A row added to or taken from the table has to change this number too.
    ASSERT_EQ(rows.size(), 266u);
    // Collects every code in the table, registered or not, for the search for stray codes after
    // the loop.
    std::set<quint32> listed;
    int registered = 0;
    for (const Row &row : rows) {
        listed.insert(row.code);
        if (!isRegistered(row.code)) {
            // Abstract codes are always registered; the others wait for their classes.
            EXPECT_NE(row.kind, QLatin1String("abstract")) << row.code;
            continue;
        }
        ++registered;
        EXPECT_EQ(Archive::Registry::nameForCode(row.code), row.name) << row.code;
        EXPECT_FALSE(row.name.contains(QLatin1String("::"))) << row.code;
        if (row.kind == QLatin1String("abstract")) {
            // Making an abstract code must throw with exactly this message. The failure line is
            // reached only if create returns, and an exception of another type leaves the test as
            // an error.
            try {
                Archive::Registry::create(row.code);
                ADD_FAILURE() << row.code << " was made";
            } catch (const std::runtime_error &e) {
                EXPECT_EQ(std::string(e.what()),
                          "Trying to make an abstract object, id " + std::to_string(row.code));
            }
            continue;
        }
        // Rows of the remaining kinds are checked by name alone, because the cast below holds only
        // for stored classes.
        if (row.kind != QLatin1String("class"))
            continue;
        std::unique_ptr<Archive::ObjectBase> object(
            static_cast<Archive::ObjectBase *>(Archive::Registry::create(row.code)));
        ASSERT_NE(object, nullptr) << row.code;
        EXPECT_EQ(object->typeCode(), row.code);
        EXPECT_EQ(object->objectId(), Archive::INVALID_OBJECT);
        // Any id other than INVALID_OBJECT will do. It lets the check on the clone prove that
        // cloning drops the id instead of copying it.
        object->setObjectId(17);
        std::unique_ptr<Archive::ObjectBase> copy(object->clone());
        // A plain station, a plain tag set and a hardware-input tag set answer no clone.
        if (row.code == 444 || row.code == 451 || row.code == 519) {
            EXPECT_EQ(copy, nullptr) << row.code;
            continue;
        }
        ASSERT_NE(copy, nullptr) << row.code;
        EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT) << row.code;
        EXPECT_EQ(copy->typeCode(), row.code);
    }
    std::cout << registered << " of " << rows.size() << " codes registered\n";
    // Nothing outside the table is registered in the project model's range.
    for (quint32 code = 100; code <= 585; ++code) {
        // Codes that have a row but no registration yet were accepted above. Here only a
        // registration without a row fails.
        if (listed.count(code) == 0) {
            EXPECT_FALSE(isRegistered(code)) << code;
        }
    }
}

// The cast is not checked, so T must be the type the factory of that code makes. The caller owns
// the result.
template <class T> std::unique_ptr<T> make(quint32 code)
{
    return std::unique_ptr<T>(static_cast<T *>(Archive::Registry::create(code)));
}

template <class T> bool sameBytes(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Several codes may lead to one kind of record. Each pair or group here must give equal defaults,
// whichever code was used.
TEST(RegistryCodes, SharedFactoriesMakeTheSameRecord)
{
    EXPECT_TRUE(*make<Archive::ObjectTag>(55) == *make<Archive::ObjectTag>(376));
    EXPECT_EQ(make<Archive::ObjectTag>(376)->dbId, Archive::NoId);
    const auto chan = make<ConstChanInfo>(115);
    const auto dup = make<ConstChanInfo>(299);
    EXPECT_EQ(chan->offset, dup->offset);
    EXPECT_EQ(chan->value, dup->value);
    for (quint32 code : {129u, 252u, 510u}) {
        const auto record = make<PatchRecord>(code);
        EXPECT_EQ(record->first, 0xFFFFFFFFu) << code;
        EXPECT_EQ(record->second, 256u);
        EXPECT_EQ(record->third, 0);
        EXPECT_EQ(record->fourth, 1);
    }
    EXPECT_EQ(make<StationModelClass>(449)->value, make<StationModelClass>(452)->value);
}

TEST(RegistryCodes, FactoryDefaults)
{
    EXPECT_EQ(make<LocaleData>(523)->dateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(make<BitmapFont>(204)->replacementCharacter, 0xFFFD);
    const auto colour = make<RGBData>(186);
    EXPECT_EQ(std::make_tuple(colour->red, colour->green, colour->blue, colour->alpha, colour->temperature,
                              colour->mask),
              std::make_tuple(0, 0, 0, 255, 128, 24));
    // One more than the largest 16-bit number, so the numbers 0 to 65535 fit.
    EXPECT_EQ(make<FreeUserNumbers>(254)->capacity(), 65536u);
    EXPECT_EQ(make<Pixture>(256)->highByte, 255);
    EXPECT_EQ(make<Pixture>(256)->modelId, 65535);
    const auto location = make<LocationData>(378);
    EXPECT_EQ(location->latitude[0], 255);
    EXPECT_EQ(location->longitude[0], 255);
    EXPECT_EQ(make<DaliTestSettings>(206)->durationTest.kind, 2);
    // A count of 1 means the new record has an image and is its only holder: an empty pointer
    // would give 0, a shared image more.
    EXPECT_EQ(make<SharedImageData>(159)->image.use_count(), 1);
    // The largest signed 32-bit value, also the default start of a waypoint section below.
    EXPECT_EQ(make<TimelineTransformData>(192)->second, 2147483647);
    EXPECT_EQ(make<WaypointSection>(332)->start, 2147483647);
    EXPECT_EQ(make<WaypointPoint>(333)->kind, 255);
    EXPECT_EQ(make<MidiMessage>(163)->status, 255);
    const auto model = std::unique_ptr<Archive::ObjectBase>(
        static_cast<Archive::ObjectBase *>(Archive::Registry::create(230)));
    EXPECT_EQ(static_cast<FixtureModel *>(model.get())->spec.elementWidth, 65535);
}

// These objects are constructed directly, so the defaults must come from the constructors and not
// from a registry factory.
TEST(RegistryCodes, ConstructionDefaultsOfTheInterfaceAndDevices)
{
    const InterfaceSlider slider;
    EXPECT_EQ(slider.units, QStringLiteral("%"));
    EXPECT_EQ(std::make_tuple(slider.minimum, slider.maximum, slider.sliderValue), std::make_tuple(0, 100, 0));
    EXPECT_EQ(slider.handleSize, 0.2);
    EXPECT_EQ(slider.ref, 0xFFFFFFFFu);
    const InterfaceButton button;
    EXPECT_EQ(button.firstNumber, 500u);
    EXPECT_EQ(button.secondNumber, 200u);
    const std::unique_ptr<InterfaceButton> cloned(button.clone());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->firstNumber, 500u);
    InterfaceButton placed;
    placed.setObjectId(3);
    placed.name = QStringLiteral("Go");
    // The copy constructor follows the same rule as clone: the contents are copied, but the copy
    // starts without an object id.
    const InterfaceButton copied(placed);
    EXPECT_EQ(copied.objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copied.name, QStringLiteral("Go"));
    EXPECT_EQ(KinetPowerSupply().address, 167772160u);
}

// Writes a colour in the form of an older or newer stream version and reads it back, to fix how
// the last byte, the mask, is understood in each.
TEST(RegistryCodes, ColourRecordStreamsItsPresenceMaskByVersion)
{
    struct Case
    {
        quint16 version;
        quint8 stored;
        quint8 read;
    };
    // In version 102 a stored 1 reads as 31, all five low bits, while 24 and 0 both read as 0.
    // From 103 on the byte is taken as it stands, so 1 stays 1 and 24 stays 24.
    const Case cases[] = {{102, 1, 31}, {102, 24, 0}, {102, 0, 0}, {103, 1, 1}, {505, 24, 24}};
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("colour.wrel"));
        {
            // The inner block closes and destroys the writer before the file is opened for
            // reading.
            BinaryOutStream out(c.version);
            out.open(path);
            out << quint8(1) << quint8(2) << quint8(3) << quint8(4) << quint8(5) << c.stored;
            out.close();
        }
        BinaryInStream in;
        // The same 505 is passed for every case, yet 102 and 103 must give different masks, so the
        // version written in the file decides.
        in.open(path, 505);
        RGBData colour;
        colour.read(in);
        EXPECT_EQ(colour.mask, c.read) << c.version << " " << int(c.stored);
        // The fifth byte written. It must come out the same in every version, since only the mask
        // changes its meaning.
        EXPECT_EQ(colour.temperature, 5);
    }
}

TEST(RegistryCodes, CompleteRegistryAndSharedNames)
{
    // The core kinds and the project model together, all made before main.
    int registered = 0;
    // Counts the range 0 to 600 inclusive, which reaches below and above the table's own range, so
    // the total is larger than the number of rows.
    for (quint32 code = 0; code <= 600; ++code)
        registered += isRegistered(code) ? 1 : 0;
    EXPECT_EQ(registered, 309);

    // A shared name stands for the lowest of its codes.
    const std::pair<const char *, quint32> shared[] = {
        {"TimecodeBuses", 104}, {"Controller", 111}, {"Vastel", 129},         {"Look", 173},
        {"CustomPreset", 182},  {"Universe", 189},   {"BitmapFont", 204},     {"DaliMonitoring", 213},
        {"DaliEl", 275},        {"WaypointSection", 332}, {"Yix", 350},       {"Scheduling", 354},
        {"TouchStation", 454},
    };
    for (const auto &[name, code] : shared)
        EXPECT_EQ(Archive::Registry::codeForName(QString::fromLatin1(name)), code) << name;
    // The reverse lookup: all four codes give the same name, while that name gives back only 354.
    for (quint32 code : {354u, 364u, 516u, 518u})
        EXPECT_EQ(Archive::Registry::nameForCode(code), "Scheduling") << code;

    // Ranges with both ends included. They do not come from the table, so a new code in one of
    // them fails here even when the table has a row for it, until its range is changed.
    const std::pair<quint32, quint32> unused[] = {{217, 229}, {231, 249}, {286, 294}, {300, 329}, {337, 349},
                                                  {367, 375}, {383, 399}, {409, 419}, {422, 440}, {464, 499},
                                                  {531, 549}, {556, 569}, {573, 584}};
    for (const auto &[first, last] : unused) {
        for (quint32 code = first; code <= last; ++code)
            EXPECT_FALSE(isRegistered(code)) << code;
    }
}

} // namespace
