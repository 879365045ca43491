#include "tarnix_core/archive/directory_base.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_tag.h"
#include "tarnix_core/archive/registry.h"

#include <gtest/gtest.h>

#include <vector>

#include <memory>
#include <stdexcept>

using Archive::Registry;

namespace {

template <class E, class F> std::string failureOf(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e.what();
    }
    return "no exception";
}

struct Fixture100 : Archive::ObjectBase
{
    uint32_t typeCode() const override { return 100; }
};

} // namespace

TEST(Registry, PrimitiveAndArchiveCodesAreRegisteredBeforeMain)
{
    const char *names[] = {"int32", "int16", "int8",  "uint32", "uint16", "uint8",  "vector", "list",
                           "map",   "set",   "float", "double", "bool",   "string", "QUuid"};
    for (uint32_t code = 0; code <= 14; ++code) {
        EXPECT_EQ(Registry::nameForCode(code), QString::fromLatin1(names[code]));
        EXPECT_EQ(Registry::codeForName(QString::fromLatin1(names[code])), code);
    }
    struct Pair
    {
        uint32_t code;
        const char *name;
    };
    for (const Pair &p : {Pair{16, "pair"},
                          Pair{18, "NULL"},
                          Pair{19, "bitset"},
                          Pair{20, "QHash"},
                          Pair{21, "QByteArray"},
                          Pair{22, "QDateTime"},
                          Pair{23, "QDate"},
                          Pair{24, "bitvector"},
                          Pair{25, "QTime"},
                          Pair{26, "QRect"},
                          Pair{27, "QSize"},
                          Pair{28, "uint64"},
                          Pair{29, "QPointF"},
                          Pair{30, "QSizeF"},
                          Pair{31, "QList"},
                          Pair{32, "QVariant"},
                          Pair{33, "QStringList"},
                          Pair{34, "array"},
                          Pair{35, "DateTime"},
                          Pair{36, "int64"},
                          Pair{37, "optional"},
                          Pair{38, "QRectF"},
                          Pair{50, "OldFormatArchiveDatabase"},
                          Pair{51, "ArchiveArray"},
                          Pair{52, "ObjectBase"},
                          Pair{53, "DirectoryBase"},
                          Pair{54, "ArchiveFileObjectPtr"},
                          Pair{55, "ObjectTag"},
                          Pair{56, "ArchiveDatabase"}}) {
        EXPECT_EQ(Registry::nameForCode(p.code), QString::fromLatin1(p.name)) << p.code;
        EXPECT_EQ(Registry::codeForName(QString::fromLatin1(p.name)), p.code) << p.name;
    }
}

TEST(Registry, LookupErrors)
{
    for (uint32_t code : {15u, 17u, 39u, 57u, 99u})
        EXPECT_EQ(failureOf<std::runtime_error>([&] { Registry::nameForCode(code); }),
                  "Bad registry lookup, number " + std::to_string(code));
    EXPECT_EQ(failureOf<std::runtime_error>([] { Registry::codeForName(QStringLiteral("QPoint")); }),
              "Bad registry lookup, string QPoint");
    EXPECT_EQ(failureOf<std::runtime_error>([] { Registry::create(999); }), "Bad registry lookup, id 999");
    // The core codes name value kinds and archive internals: none is made, and
    // the two unregistered ones are not known at all.
    std::vector<uint32_t> abstract = {50u, 51u, 54u, 56u};
    for (uint32_t code = 0; code <= 38; ++code) {
        if (code == 15 || code == 17)
            EXPECT_EQ(failureOf<std::runtime_error>([&] { Registry::create(code); }),
                      "Bad registry lookup, id " + std::to_string(code));
        else
            abstract.push_back(code);
    }
    for (uint32_t code : abstract)
        EXPECT_EQ(failureOf<std::runtime_error>([&] { Registry::create(code); }),
                  "Trying to make an abstract object, id " + std::to_string(code));
}

TEST(Registry, CreatesTheArchiveRecords)
{
    std::unique_ptr<Archive::ObjectBase> base(static_cast<Archive::ObjectBase *>(Registry::create(52)));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->typeCode(), 52u);
    EXPECT_EQ(base->objectId(), Archive::INVALID_OBJECT);

    std::unique_ptr<DirectoryBase> directory(static_cast<DirectoryBase *>(Registry::create(53)));
    ASSERT_NE(directory, nullptr);
    EXPECT_TRUE(directory->byPosition().empty());

    std::unique_ptr<ObjectTag> tag(static_cast<ObjectTag *>(Registry::create(55)));
    EXPECT_EQ(tag->dbId, 0xFFFFFFFFu);
    EXPECT_EQ(tag->arrayId, 0xFFFFFFFFu);
    EXPECT_EQ(tag->objectId, 0xFFFFFFFFu);
}

TEST(Registry, DuplicateCodesAreRefusedAndSharedNamesAnswerTheirLowestCode)
{
    EXPECT_EQ(failureOf<std::logic_error>([] {
                  Registry::Entry::registerType({52, QStringLiteral("Again"), nullptr});
              }),
              "Duplicate registration for code 52");
    EXPECT_EQ(Registry::nameForCode(52), "ObjectBase");

    // A second code under a name already present: the code map takes it, the
    // name answers the lower code, in either registration order.
    Registry::Entry::registerType(
        {90100, QStringLiteral("TestShared"), nullptr, &Registry::objectFactoryFor<Fixture100>});
    Registry::Entry::registerType({90101, QStringLiteral("TestShared"), nullptr});
    EXPECT_EQ(Registry::codeForName(QStringLiteral("TestShared")), 90100u);
    EXPECT_EQ(Registry::nameForCode(90101), "TestShared");
    Registry::Entry::registerType({90302, QStringLiteral("TestDescending"), nullptr});
    Registry::Entry::registerType({90301, QStringLiteral("TestDescending"), nullptr});
    Registry::Entry::registerType({90303, QStringLiteral("TestDescending"), nullptr});
    EXPECT_EQ(Registry::codeForName(QStringLiteral("TestDescending")), 90301u);
    EXPECT_EQ(Registry::nameForCode(90302), "TestDescending");
    std::unique_ptr<Archive::ObjectBase> made(Registry::createObject(90100));
    EXPECT_EQ(made->typeCode(), 100u);
}

// Array files name their objects by code: a code of another family must be
// refused there, never made and taken for an object.
TEST(Registry, OnlyStoredObjectClassesAreMadeAsObjects)
{
    EXPECT_EQ(failureOf<std::runtime_error>([] { Registry::createObject(55); }),
              "Not a stored object class, id 55");
    EXPECT_EQ(failureOf<std::runtime_error>([] { Registry::createObject(53); }),
              "Not a stored object class, id 53");
    EXPECT_EQ(failureOf<std::runtime_error>([] { Registry::createObject(3); }),
              "Trying to make an abstract object, id 3");
    EXPECT_EQ(failureOf<std::runtime_error>([] { Registry::createObject(999); }), "Bad registry lookup, id 999");
    std::unique_ptr<Archive::ObjectBase> base(Registry::createObject(52));
    EXPECT_NE(base, nullptr);
}
