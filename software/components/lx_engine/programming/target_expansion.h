#pragma once

#include "tarnix_core/util/bitvector.h"

#include <QtGlobal>

#include <map>
#include <optional>
#include <set>
#include <vector>

class TimelineEl;

// The fixture elements that an element's targets stand for, each once and in
// a definite order, the precedence row of what the element produces and the
// non-fixture targets that get look entries.
class TargetExpansion
{
public:
    static constexpr quint32 MAX_ELEMENTS = 2000;

    explicit TargetExpansion(quint32 dbId = 0);
    explicit TargetExpansion(const TimelineEl &content, quint32 dbId = 0);

    void addElement(quint32 id);
    void addFixture(quint32 fixtureId);
    void addGroup(quint32 groupId);
    void addPixelMatrix(quint32 pixelMatrixId);
    void addSpace(quint32 spaceId, qint32 contentKind);

    const std::vector<quint32> &elements() const { return m_elements; }
    const std::map<quint32, std::vector<quint32>> &slotMap() const { return m_slots; }
    const std::vector<quint64> &entryKeys() const { return m_entryKeys; }
    std::optional<int> row() const { return m_row; }
    // What the frame builders count positions over.
    quint32 slotCount() const;

private:
    void addKey(quint64 key, qint32 contentKind);
    void setRow(int row);
    bool markSeen(quint32 id);

    quint32 m_dbId;
    std::vector<quint32> m_elements;
    std::map<quint32, std::vector<quint32>> m_slots;
    bitvector m_seen{MAX_ELEMENTS};
    std::vector<quint64> m_entryKeys;
    std::optional<int> m_row;
    std::set<quint32> m_groupsOpen;
};

int pixelMatrixRow(quint32 pixelMatrixId, quint32 dbId = 0);
int spaceRow(quint32 spaceId, quint32 dbId = 0);
int groupRow(quint32 groupId, quint32 dbId = 0);
