/*
 * Declares the look and the small value types it is made of. A look owns everything it holds by
 * value, so copying or assigning one copies the whole state, and clear simply assigns a fresh one.
 * Its fade and skew settings are stored separately from the times in the element records, and the
 * two agree only after applyTimes has run.
 */
#pragma once

#include "lx_objects/programming/dali_el.h"
#include "lx_objects/programming/lkel.h"
#include "lx_objects/programming/timeline_el.h"

#include "tarnix_core/util/bitvector.h"

#include <QVector>

#include <map>
#include <vector>

class InStream;
class OutStream;

// A stretch of element indexes as a bit set: bit c stands for index firstIndex + c, so firstIndex
// 40 with bits 0 and 3 means 40 and 43.
struct ElementRun
{
    qint32 firstIndex = 0;
    bitvector bits;
    bool operator==(const ElementRun &o) const { return firstIndex == o.firstIndex && bits == o.bits; }
};

// Runs of element indices by inner key.
using LookElementIndex = std::map<qint32, std::vector<ElementRun>>;

// Lists of numbers by key. They are filled through append, then optionally finished with
// closeLoops.
struct LookSequence
{
    static constexpr quint32 TYPE_CODE = 172;
    std::map<qint32, QVector<qint32>> lists;

    // The first value for a key creates its list.
    void append(qint32 key, qint32 value) { lists[key].append(value); }
    void closeLoops();
    const QVector<qint32> *find(qint32 key) const;
    bool operator==(const LookSequence &o) const { return lists == o.lists; }
};

// A piece of timeline content together with two numbers, streamed in the order first, second,
// content.
struct LookFragment
{
    static constexpr quint32 TYPE_CODE = 251;
    qint32 first = 0;
    qint32 second = 0;
    TimelineEl content;
    bool operator==(const LookFragment &o) const
    {
        return first == o.first && second == o.second && content == o.content;
    }
};

// One complete state of programming.
class Look
{
public:
    static constexpr quint32 TYPE_CODE = 173;
    // Frames the inner map of one outer key within the stream.
    static constexpr quint32 ELEMENT_INDEX_TAG = 298;

    void clear() { *this = Look(); }

    const QVector<Lkel> &elements() const { return m_elements; }
    // Changes made through this reference bypass the look's settings; a later applyTimes
    // overwrites the times again.
    QVector<Lkel> &elements() { return m_elements; }
    const std::map<quint32, LookElementIndex> &elementIndex() const { return m_elementIndex; }
    const std::vector<LookSequence> &sequences() const { return m_sequences; }
    const std::vector<LookFragment> &entries() const { return m_entries; }
    const std::map<quint32, DaliEl> &daliElements() const { return m_daliElements; }

    int fadeTime() const { return Lkel::decodeTime(m_fadeTime); }
    quint16 fadeTimeCode() const { return m_fadeTime; }
    // The time is kept as a 16-bit code, so fadeTime() can't return every int exactly as it was
    // set.
    void setFadeTime(int time) { m_fadeTime = Lkel::encodeTime(time); }
    quint16 skewType() const { return m_skewType; }
    quint16 skewDirection() const { return m_skewDirection; }
    quint16 skewGroupCount() const { return m_skewGroupCount; }
    quint16 skewGroupSize() const { return m_skewGroupSize; }
    // Changes the settings only; the element records keep their old times until applyTimes is
    // called.
    void setSkew(quint16 type, quint16 direction, quint16 groupCount, quint16 groupSize)
    {
        m_skewType = type;
        m_skewDirection = direction;
        m_skewGroupCount = groupCount;
        m_skewGroupSize = groupSize;
    }

    void appendElement(const Lkel &element);
    void appendEntry(const LookFragment &entry) { m_entries.push_back(entry); }
    void clearEntries() { m_entries.clear(); }
    int appendSequence(const LookSequence &sequence);
    const LookSequence &sequence(int index) const;
    void addElementRun(quint32 outerKey, qint32 innerKey, qint32 firstIndex, const bitvector &bits);
    void setDaliElement(quint32 key, DaliEl &element);
    void clearDaliElements() { m_daliElements.clear(); }
    bool referencesElements(const bitvector &elementIds) const;
    void removeElements(const bitvector &elementIds);
    void copyRestricted(const Look &source, const bitvector &selected);
    // Element times from the look's fade time and skew; fixtures and their
    // elements are read from the committed view of the database.
    void applyTimes(quint32 dbId = 0);

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const Look &o) const;

private:
    QVector<Lkel> m_elements;
    // Outer key, then inner key, then the runs in the order they were added.
    std::map<quint32, LookElementIndex> m_elementIndex;
    // An encoded time, to be read through Lkel::decodeTime and not as a number of milliseconds.
    quint16 m_fadeTime = 0xFFFF;
    // 0 means no skew: applyTimes then gives all records the same fade.
    quint16 m_skewType = 0;
    quint16 m_skewDirection = 0;
    quint16 m_skewGroupCount = 1;
    quint16 m_skewGroupSize = 1;
    // A sequence's place here is the index that appendSequence returned for it.
    std::vector<LookSequence> m_sequences;
    std::vector<LookFragment> m_entries;
    std::map<quint32, DaliEl> m_daliElements;
};
