#pragma once

#include <QObject>

#include <functional>

class QSpinBox;

// A spin box's editing also ends when the focus merely leaves it: over
// objects that differ the box is empty and holds its minimum, which must
// not reach them. Editing that ends after the user typed or stepped calls
// `edited`, any other end `untouched`.
class SpinBoxEdits : public QObject
{
public:
    SpinBoxEdits(QSpinBox *box, std::function<void()> edited, std::function<void()> untouched);

    // The box now shows the model's value: nothing typed before counts.
    void shown() { m_edited = false; }

private:
    bool m_edited = false;
};
