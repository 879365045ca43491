/*
 * Declares a paged store of Pixture records that is archived as a whole through the read and write
 * overrides. It has 512000 slots, split into 50 pages of 10240, while the public calls address a
 * record by one int index. Records of the oldest streams take another way out: static functions
 * hand them over by container id, so they are shared by the whole program and are not part of a
 * container's own members.
 */
#pragma once

#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QtGlobal>

#include <array>
#include <vector>

class InStream;
class OutStream;

// One placed instance of a fixture model inside a controller's container.
struct Pixture
{
    static constexpr quint32 TYPE_CODE = 256;
    // This is the highest quint16 value, so real model ids have 0 to 65534 left to them.
    static constexpr quint16 NO_MODEL = 65535;

    quint32 number = 0;
    quint8 highByte = 255;
    qint32 x = 0;
    qint32 y = 0;
    float scalar = 0;
    quint16 modelId = NO_MODEL;

    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const Pixture &o) const;
    bool operator!=(const Pixture &o) const { return !(*this == o); }
};

class PixtureContainer : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 255;
    static constexpr int PAGE_COUNT = 50;
    static constexpr int PAGE_SIZE = 10240;
    static constexpr int SLOT_COUNT = PAGE_COUNT * PAGE_SIZE;
    // Half of SLOT_COUNT, or exactly 25 full pages.
    static constexpr int LEGACY_RECORDS = 256000;

    struct Page
    {
        std::vector<Pixture> records;
        bitvector freeSlots;
        quint16 count = 0;
        // Signed so that an untouched page can start at -1, below slot 0; the last slot of a page,
        // 10239, still fits.
        qint16 max = -1;

        bool operator==(const Page &o) const;
    };

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PixtureContainer *clone() const override;

    int add(int index, const Pixture &pixture, const FixtureModel &model);
    const Pixture &pixtureAt(int index) const;
    int firstUsed() const;
    int nextUsed(int index) const;
    int endIndex() const;
    void setLimit(quint32 limit);

    quint32 limit() const { return m_limit; }
    quint32 elementTotal() const { return m_elementTotal; }
    // The index must be 0 to 49, as std::array's operator[] makes no range check.
    const Page &page(int index) const { return m_pages[size_t(index)]; }
    quint32 pixtureCount() const;

    bool operator==(const PixtureContainer &o) const;

    // Records of oldest-form streams, parked by container object id for the
    // project upgrade, which takes them (and so empties the entry).
    static std::vector<Pixture> takeLegacyPixtures(Archive::ObjectId containerId);
    static bool hasLegacyPixtures(Archive::ObjectId containerId);
    static void clearLegacyPixtures();

private:
    void usePage(Page &page);
    void place(int pageIndex, int slot, const Pixture &pixture);
    void readRecordVector(InStream &in, std::vector<Pixture> &records, quint32 limit);
    void readOldestForm(InStream &in);

    quint32 m_limit = 0;
    std::array<Page, PAGE_COUNT> m_pages;
    quint32 m_elementTotal = 0;
};
