#include "orbisk/widgets/spin_box_edits.h"

#include <QLineEdit>
#include <QSpinBox>

#include <utility>

SpinBoxEdits::SpinBoxEdits(QSpinBox *box, std::function<void()> edited, std::function<void()> untouched)
    : QObject(box)
{
    if (QLineEdit *text = box->findChild<QLineEdit *>())
        connect(text, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    // Shown values come with the box's signals blocked; a change that
    // arrives here is the user's step.
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { m_edited = true; });
    connect(box, &QSpinBox::editingFinished, this,
            [this, edited = std::move(edited), untouched = std::move(untouched)] {
                if (std::exchange(m_edited, false))
                    edited();
                else if (untouched)
                    untouched();
            });
}
