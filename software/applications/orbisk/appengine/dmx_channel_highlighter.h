#pragma once

// Sends the DMX highlight record to one controller on every change and at
// least every 500 ms while active; switching off hands the channels back
// with one record whose live mask is empty.

#include "lx_objects/value_records.h"

#include <QObject>

class DmxChannelHighlightBuffer;
class NodeController;
class QTimer;

class DmxChannelHighlighter : public QObject
{
    Q_OBJECT

public:
    static constexpr int RESEND_MS = 500;

    DmxChannelHighlighter(DmxChannelHighlightBuffer *buffer, NodeController *nodeController);
    ~DmxChannelHighlighter() override;

    bool isActive() const { return m_active; }
    void setActive(bool on);
    // Takes effect at the next send; sends nothing by itself.
    void setNodeKey(const NodeKey &key)
    {
        target.deviceType = key.deviceType;
        target.serial = key.serial;
    }
    NodeKey target;

private:
    void resend();

    DmxChannelHighlightBuffer *m_buffer;
    NodeController *m_nodeController;
    bool m_active = false;
    QTimer *m_resendTimer;
};
