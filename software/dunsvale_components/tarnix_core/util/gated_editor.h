#pragma once

#include <QObject>
#include <QTimer>

namespace Tarnix {
namespace Deprecated {

// Hands the edits of one target to apply() with a sequence number that stays
// the same while commits follow each other within five seconds on one target,
// so that the receiver can merge them into one undo step.
class GatedEditor : public QObject
{
    Q_OBJECT

public:
    static constexpr int QuietIntervalMs = 5000;

    explicit GatedEditor(QObject *parent = nullptr);

    void commit();
    void setTarget(int target);
    // Starts a new burst: later commits report the next sequence number.
    void noteEdit();
    // Tests shorten the quiet interval; the program keeps the default.
    void setSequenceInterval(int ms) { m_quietTimer.setInterval(ms); }

    int target() const { return m_target; }
    int sequence() const { return m_sequence; }

protected:
    virtual void apply(int target, int sequence) = 0;

    QTimer &gateTimer() { return m_gateTimer; }

private:
    int m_target = 0;
    int m_sequence = 0;
    QTimer m_gateTimer;
    QTimer m_quietTimer;
};

} // namespace Deprecated
} // namespace Tarnix
