#pragma once

#include <QSpinBox>

// The level box of a colour card. It may show no number, when the edited
// fixtures differ, yet it still holds a value underneath: typing that very
// value changes nothing, so QSpinBox reports nothing, and leaving the field
// would drop what the user typed. Here leaving the field sends it.
class LevelSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit LevelSpinBox(QWidget *parent = nullptr);

    // With the box's signals blocked by the caller, as every shown value is.
    void showLevel(int level);
    void showNoLevel();

private:
    bool m_noLevel = false;
};
