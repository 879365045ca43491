#include "tarnix_core/util/gated_editor.h"

namespace Tarnix {
namespace Deprecated {

GatedEditor::GatedEditor(QObject *parent) : QObject(parent), m_gateTimer(this), m_quietTimer(this)
{
    m_gateTimer.setSingleShot(true);
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(QuietIntervalMs);
    connect(&m_gateTimer, &QTimer::timeout, this, [this] {
        apply(m_target, m_sequence);
        m_quietTimer.start();
    });
    connect(&m_quietTimer, &QTimer::timeout, this, &GatedEditor::noteEdit);
}

void GatedEditor::commit()
{
    if (m_gateTimer.isActive())
        m_gateTimer.stop();
    apply(m_target, m_sequence);
    m_quietTimer.start();
}

void GatedEditor::setTarget(int target)
{
    if (target == m_target)
        return;
    if (m_gateTimer.isActive()) {
        m_gateTimer.stop();
        apply(m_target, m_sequence);
        m_quietTimer.start();
    }
    noteEdit();
    m_target = target;
}

void GatedEditor::noteEdit()
{
    ++m_sequence;
}

} // namespace Deprecated
} // namespace Tarnix
