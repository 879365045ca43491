#include "orbisk/appengine/dali_ballast_highlighter.h"

#include "orbisk/appengine/dali_ballast_highlight_buffer.h"

#include "hardware/controller_network/node_controller.h"
#include "hardware/dali/dali_frames.h"

namespace {

// The node controller keeps one paced queue per bus; the highlighter's queue
// is its own so that a reset drops only highlight commands.
NodeBus highlightQueue()
{
    return NodeBus{uint8_t(DaliBallastHighlighter::QUEUE_ID & 0xFF), uint8_t(DaliBallastHighlighter::QUEUE_ID >> 8)};
}

} // namespace

DaliBallastHighlighter::DaliBallastHighlighter(DaliBallastHighlightBuffer *buffer, NodeController *nodeController,
                                               QObject *parent)
    : QObject(parent), m_buffer(buffer), m_nodeController(nodeController)
{
    connect(m_buffer, &DaliBallastHighlightBuffer::bufferChanged, this, &DaliBallastHighlighter::onBufferChanged);
    connect(m_buffer, &DaliBallastHighlightBuffer::bufferCleared, this, &DaliBallastHighlighter::onBufferCleared);
}

DaliBallastHighlighter::~DaliBallastHighlighter() = default;

void DaliBallastHighlighter::queueLevel(uint32_t addressKind, uint8_t address, uint8_t level)
{
    if (!m_nodeController)
        return;
    m_nodeController->queueDaliCommand(m_target, highlightQueue(), 0, addressKind, address, {{level, 0, 0, 0, 0, 0}},
                                       LINE_BYTE);
}

void DaliBallastHighlighter::reset()
{
    if (!m_nodeController)
        return;
    m_nodeController->clearDaliQueue(m_target, highlightQueue());
    queueLevel(DALI_ADDRESS_BROADCAST, 0, 0);
}

void DaliBallastHighlighter::highlightAll()
{
    for (int address = 0; address < DaliBallastHighlightBuffer::ADDRESS_COUNT; ++address)
        if (m_buffer->isHighlighted(address))
            queueLevel(DALI_ADDRESS_SHORT, uint8_t(address), ON_LEVEL);
}

void DaliBallastHighlighter::onBufferChanged(int address, bool set)
{
    // The last address going off is followed by bufferCleared, which resets.
    if (m_active && m_buffer->any())
        queueLevel(DALI_ADDRESS_SHORT, uint8_t(address), set ? ON_LEVEL : 0);
}

void DaliBallastHighlighter::onBufferCleared()
{
    if (m_active)
        reset();
}

void DaliBallastHighlighter::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    reset();
    if (on)
        highlightAll();
    emit activeChanged(on);
}

void DaliBallastHighlighter::setTarget(const NodeKey &node)
{
    if (node == m_target)
        return;
    if (m_active)
        reset();
    m_target = node;
    if (m_active)
        highlightAll();
}
