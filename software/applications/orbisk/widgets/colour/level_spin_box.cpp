#include "orbisk/widgets/colour/level_spin_box.h"

LevelSpinBox::LevelSpinBox(QWidget *parent) : QSpinBox(parent)
{
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, [this] { m_noLevel = false; });
    connect(this, &QSpinBox::editingFinished, this, [this] {
        if (!m_noLevel || cleanText().isEmpty())
            return;
        m_noLevel = false;
        emit valueChanged(value());
    });
}

void LevelSpinBox::showLevel(int level)
{
    m_noLevel = false;
    setValue(level);
}

void LevelSpinBox::showNoLevel()
{
    setValue(0);
    clear();
    m_noLevel = true;
}
