/*
 * Keeps a bit mask and a row or column of check boxes in step: a click changes its box's bit and
 * emits the whole new mask, while setFlags() moves the boxes silently.
 */
#include "orbisk/helpers/schedule/flag_check_boxes.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QSignalBlocker>

FlagCheckBoxes::FlagCheckBoxes(const std::map<quint64, QString> &flags, Qt::Orientation orientation,
                               QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto &[flag, text] : flags) {
        auto *box = new QCheckBox(text, this);
        m_boxes[flag] = box;
        layout->addWidget(box);
        // clicked, not toggled: only the user's own toggles count.
        connect(box, &QCheckBox::clicked, this, [this, flag = flag](bool checked) {
            // With mask 5, checking flag 2 gives 7, and unchecking flag 1 then gives 6.
            m_flags = checked ? (m_flags | flag) : (m_flags & ~flag);
            emit flagsChanged(m_flags);
        });
    }
    layout->addStretch();
}

void FlagCheckBoxes::setFlags(quint64 value)
{
    if (value == m_flags)
        return;
    // Stored whole: a bit that has no box stays in flags() though nothing shows it.
    m_flags = value;
    for (const auto &[flag, box] : m_boxes) {
        const QSignalBlocker block(box);
        box->setChecked((value & flag) != 0);
    }
}
