#pragma once

// Lights the buffer's DALI ballasts on one controller: full level for every
// highlighted address, and a broadcast off that drops whatever is still
// queued when the last one goes or the highlighter switches.

#include "lx_objects/value_records.h"

#include <QObject>

#include <cstdint>

class DaliBallastHighlightBuffer;
class NodeController;

class DaliBallastHighlighter : public QObject
{
    Q_OBJECT

public:
    static constexpr uint16_t QUEUE_ID = 356;
    // Fade 0, direct level mode.
    static constexpr uint8_t LINE_BYTE = 0x40;
    static constexpr uint8_t ON_LEVEL = 254;

    DaliBallastHighlighter(DaliBallastHighlightBuffer *buffer, NodeController *nodeController,
                           QObject *parent = nullptr);
    ~DaliBallastHighlighter() override;

    bool isActive() const { return m_active; }
    void setActive(bool on);
    const NodeKey &target() const { return m_target; }
    void setTarget(const NodeKey &node);

signals:
    void activeChanged(bool active);

private:
    void onBufferChanged(int address, bool set);
    void onBufferCleared();
    void queueLevel(uint32_t addressKind, uint8_t address, uint8_t level);
    void reset();
    void highlightAll();

    DaliBallastHighlightBuffer *m_buffer;
    NodeController *m_nodeController;
    NodeKey m_target;
    bool m_active = false;
};
