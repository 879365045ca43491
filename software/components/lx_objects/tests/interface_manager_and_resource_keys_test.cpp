/*
 * Checks how the interface manager's state and the resource key map are read from stored streams
 * and written back. For the state, a stream is first written with the nested records in their
 * current form and then rewritten at token level into the older layout, because the records' own
 * write functions are reused. A table of versions then says which parts must have been read and
 * which pages the draft ends up with. The resource keys need no such rewriting and are written
 * directly.
 */
#include "lx_objects/interface_manager_state.h"
#include "lx_objects/resource_keys.h"

#include "memory_stream.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

namespace {

using TestStreams::MemoryInStream;
using TestStreams::MemoryOutStream;

NewInterfacePageData page(const QString &name)
{
    NewInterfacePageData p;
    p.name = name;
    return p;
}

using TestStreams::Kind;

// The nested records' layouts of older versions, made from their current form:
// below 440 a page's id list is a set, below 373 the draft has no numbers.
TestStreams::Tokens olderForm(TestStreams::Tokens tokens, quint16 version)
{
    // The size is taken anew on each pass, since the erase below shortens the list. Pages nested
    // in a draft are reached later in the same loop, after the draft's own tokens have been cut.
    for (size_t i = 0; i < tokens.size(); ++i) {
        const bool opens = tokens[i].kind == Kind::Tag;
        if (opens && tokens[i].value.toUInt() == NewInterfaceData::TYPE_CODE && version < 373)
            tokens.erase(tokens.begin() + long(i) + 3, tokens.begin() + long(i) + 5);
        if (opens && tokens[i].value.toUInt() == NewInterfacePageData::TYPE_CODE && version < 440) {
            // Both searches run without an end check, so a page must contain a list with tag 6.
            // The tab bar also uses tag 6 but lies outside a page and keeps it.
            size_t j = i + 1;
            while (!(tokens[j].kind == Kind::Tag && tokens[j].value.toUInt() == 6))
                ++j;
            tokens[j].value = 9u;
            // The closing tag has to change together with the opening one, or the reader would
            // meet an end tag that does not match.
            while (!(tokens[j].kind == Kind::EndTag && tokens[j].value.toUInt() == 6))
                ++j;
            tokens[j].value = 9u;
        }
    }
    return tokens;
}

// The stored form of a version, written field by field: tab bar, the draft
// with the given pages (from version 107), the page map (from version 75).
TestStreams::Tokens storedState(quint16 version, const QVector<NewInterfacePageData> &pages)
{
    MemoryOutStream out(version);
    out.beginTag(6, true);
    // A count of one and the tab 9, followed after the end tag by the current tab, also 9.
    out << quint32(1) << quint32(9);
    out.endTag(6);
    out << quint32(9);
    if (version >= 107) {
        NewInterfaceData draft;
        draft.name = QStringLiteral("Lobby");
        draft.pages = pages;
        out.beginTag(NewInterfaceData::TYPE_CODE, true);
        draft.write(out);
        out.endTag(NewInterfaceData::TYPE_CODE);
    }
    if (version >= 75) {
        out.beginTag(8, true);
        out << quint32(1) << quint32(4);
        out.beginTag(NewInterfacePageData::TYPE_CODE, true);
        page(QStringLiteral("Mapped")).write(out);
        out.endTag(NewInterfacePageData::TYPE_CODE);
        out.endTag(8);
    }
    return olderForm(out.tokens(), version);
}

TEST(InterfaceManagerState, TheDraftAlwaysEndsWithOneDefaultPage)
{
    // The versions sit on both sides of each change: the map starts at 75, the draft at 107, and
    // stored pages are kept from 350. At 350 one stored page gives two, because the default page
    // is added behind it.
    const struct
    {
        quint16 version;
        int storedPages;
        QStringList names; // of the draft's pages after reading
        bool draftRead;
        bool mapRead;
    } cases[] = {
        {74, 0, {QString()}, false, false},
        {75, 0, {QString()}, false, true},
        {106, 0, {QString()}, false, true},
        {107, 2, {QString()}, true, true},     // an old stored list is dropped
        {349, 1, {QString()}, true, true},
        {350, 0, {QString()}, true, true},
        {350, 1, {QStringLiteral("Stored"), QString()}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        QVector<NewInterfacePageData> pages;
        for (int i = 0; i < c.storedPages; ++i)
            pages.append(page(QStringLiteral("Stored")));
        MemoryInStream in(c.version, storedState(c.version, pages));
        InterfaceManagerState state;
        state.read(in);
        // Reading to the end proves that no part was skipped; a leftover token would mean that a
        // version limit is off.
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(state.tabs, QList<quint32>{9});
        EXPECT_EQ(state.currentTab, 9u);
        QStringList names;
        for (const NewInterfacePageData &p : state.newInterface.pages)
            names << p.name;
        EXPECT_EQ(names, c.names);
        // Names alone cannot tell a default page from an unnamed one with other contents, so the
        // whole record is compared.
        EXPECT_TRUE(state.newInterface.pages.last() == NewInterfacePageData());
        EXPECT_EQ(state.newInterface.name, c.draftRead ? QStringLiteral("Lobby") : QString());
        EXPECT_EQ(state.newPages.count(4), c.mapRead ? 1u : 0u);
    }
}

TEST(InterfaceManagerState, RoundTripKeepsOneDefaultPageAndAssignReplacesThePages)
{
    InterfaceManagerState state;
    NewInterfaceData draft;
    draft.name = QStringLiteral("Atrium");
    draft.pages = {page(QStringLiteral("A")), page(QStringLiteral("B"))};
    // Takes over the draft's name but not its pages: A and B give way to one default page.
    state.assignNewInterface(draft);
    ASSERT_EQ(state.newInterface.pages.size(), 1);
    EXPECT_TRUE(state.newInterface.pages[0] == NewInterfacePageData());
    EXPECT_EQ(state.newInterface.name, QStringLiteral("Atrium"));
    state.newPages[2] = page(QStringLiteral("Kept"));
    state.tabs = {3, 5};

    const InterfaceManagerState back = ModelFixture::roundTrip(state);
    EXPECT_EQ(back.tabs, state.tabs);
    // The default page is not doubled by writing and reading, although reading adds one after a
    // stored list.
    EXPECT_EQ(back.newInterface.pages.size(), 1);
    EXPECT_TRUE(back.newInterface == state.newInterface);
    ASSERT_EQ(back.newPages.count(2), 1u);
    EXPECT_EQ(back.newPages.at(2).name, QStringLiteral("Kept"));
}

TEST(ResourceKeys, StoredFormLookupsAndRepeatedKeys)
{
    MemoryOutStream out(61);
    out << quint32(12345); // the word ahead of the map
    out.beginTag(8, true);
    // Four pairs, but key 1 comes twice, so three names remain and its later name wins.
    out << quint32(4) << quint32(1) << QStringLiteral("logo.png") << quint32(7) << QStringLiteral("clip.mov")
        << quint32(1) << QStringLiteral("intro.png") << quint32(9) << QStringLiteral("clip.mov");
    out.endTag(8);
    MemoryInStream in(61, out.tokens());
    ResourceKeys keys;
    // Reading must replace the map, not add to it, so this entry has to be gone afterwards.
    keys.names[99] = QStringLiteral("left over");
    keys.read(in);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(keys.names.size(), 3u);
    EXPECT_EQ(keys.nameOf(1), QStringLiteral("intro.png")); // the name read last
    EXPECT_EQ(keys.nameOf(99), QString());
    EXPECT_EQ(keys.nameOf(0xFFFFFFFF), QString());
    // A name may belong to several keys, so the reverse lookup gives a set; it also tells upper
    // from lower case.
    EXPECT_EQ(keys.keysFor(QStringLiteral("clip.mov")), (std::set<quint32>{7, 9}));
    EXPECT_TRUE(keys.keysFor(QStringLiteral("Clip.mov")).empty());

    const ResourceKeys back = ModelFixture::roundTrip(keys);
    EXPECT_EQ(back.names, keys.names);
}

} // namespace
