#include "orbisk/appengine/dmx_channel_highlighter.h"

#include "orbisk/appengine/dmx_channel_highlight_buffer.h"

#include "hardware/controller_network/node_controller.h"

#include <QTimer>

#include <cstring>

DmxChannelHighlighter::DmxChannelHighlighter(DmxChannelHighlightBuffer *buffer, NodeController *nodeController)
    : m_buffer(buffer), m_nodeController(nodeController), m_resendTimer(new QTimer(this))
{
    m_resendTimer->setSingleShot(true);
    m_resendTimer->setInterval(RESEND_MS);
    connect(m_buffer, &DmxChannelHighlightBuffer::bufferChanged, this, &DmxChannelHighlighter::resend);
    connect(m_resendTimer, &QTimer::timeout, this, &DmxChannelHighlighter::resend);
}

DmxChannelHighlighter::~DmxChannelHighlighter() = default;

void DmxChannelHighlighter::resend()
{
    if (!m_active)
        return;
    // A record the node cannot take is dropped; the next tick tries again.
    if (m_nodeController)
        m_nodeController->sendLiveOutput(target, m_buffer->record().data());
    m_resendTimer->start();
}

void DmxChannelHighlighter::setActive(bool on)
{
    const bool was = m_active;
    m_active = on;
    if (was && !on) {
        DmxChannelHighlightBuffer::Record released = m_buffer->record();
        std::memset(released.data() + OutputLive::MASK_OFFSET, 0, OutputLive::MASK_BYTES);
        if (m_nodeController)
            m_nodeController->sendLiveOutput(target, released.data());
        m_resendTimer->stop();
    } else if (!was && on) {
        if (m_nodeController)
            m_nodeController->sendLiveOutput(target, m_buffer->record().data());
        m_resendTimer->start();
    }
}
