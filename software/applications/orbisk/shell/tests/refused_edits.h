#pragma once

// Every edit refused while one of these lives, as the undo manager refuses an
// edit that cannot run; and what a page's field shows, whatever its kind.

#include "orbisk/appengine/lumek_undo_manager.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>

class RefusedEdits
{
public:
    explicit RefusedEdits(LumekUndoManager &undo) : m_undo(undo) { m_undo.raiseBlock(); }
    ~RefusedEdits() { m_undo.lowerBlock(); }

    RefusedEdits(const RefusedEdits &) = delete;
    RefusedEdits &operator=(const RefusedEdits &) = delete;

private:
    LumekUndoManager &m_undo;
};

inline QString shownInField(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *box = qobject_cast<QAbstractSpinBox *>(field))
        return box->text();
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return QString::number(combo->currentIndex()) + QLatin1Char(' ') + combo->currentText();
    return QStringLiteral("(no text)");
}
