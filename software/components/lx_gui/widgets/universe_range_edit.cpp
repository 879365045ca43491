/*
 * Restricts a line edit to the number pattern of one protocol and turns the typed text into
 * universe keys. setProtocol picks the pattern and stores the kind, and universes reads that kind
 * later to choose the numbering base. Art-Net is typed from 0 and the other kinds from 1, while
 * the keys count from 0 in both cases.
 */
#include "lx_gui/widgets/universe_range_edit.h"

#include "lx_objects/display_names.h"

#include "tarnix_core/util/number_ranges.h"

#include <QRegularExpressionValidator>

UniverseRangeEdit::UniverseRangeEdit(QWidget *parent)
    : QLineEdit(parent), m_artNet(universeRangePattern(UniverseKey::ArtNet)),
      m_pathport(universeRangePattern(UniverseKey::Pathport)), m_sacn(universeRangePattern(UniverseKey::Sacn)),
      m_validator(new QRegularExpressionValidator(m_sacn, this))
{
    // Before any protocol the numbers are typed from 1, as for the kinds
    // without a pattern of their own.
    setValidator(m_validator);
}

void UniverseRangeEdit::setProtocol(quint16 kind)
{
    m_kind = kind;
    if (kind == UniverseKey::Dmx) {
        clear();
        setPlaceholderText(tr("1"));
        // DMX is typed from 1: a pattern left from Art-Net would let 0 in.
        m_validator->setRegularExpression(m_sacn);
        return;
    }
    setPlaceholderText(tr("e.g. 1-4, 8, 10"));
    // A kind other than Art-Net and Pathport falls back to the sACN pattern.
    if (kind == UniverseKey::ArtNet)
        m_validator->setRegularExpression(m_artNet);
    else if (kind == UniverseKey::Pathport)
        m_validator->setRegularExpression(m_pathport);
    else
        m_validator->setRegularExpression(m_sacn);
    // Swapping the pattern leaves the old text in place, so it is checked here. Text that stays
    // invalid after fixup is dropped whole, while an intermediate result is kept for further
    // typing.
    QString current = text();
    int position = 0;
    if (m_validator->validate(current, position) == QValidator::Invalid) {
        m_validator->fixup(current);
        if (m_validator->validate(current, position) == QValidator::Invalid)
            current.clear();
        setText(current);
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

QList<UniverseKey> UniverseRangeEdit::universes() const
{
    QList<UniverseKey> keys;
    const bool fromZero = m_kind == UniverseKey::ArtNet;
    for (const NumberRange &range : parseNumberRanges(text())) {
        for (quint32 n = range.first; n <= range.second; ++n) {
            // Numbers typed from 1 have no universe for 0.
            if (!fromZero && n == 0)
                continue;
            UniverseKey key;
            key.kind = quint16(m_kind);
            // Typing "1-4" gives the numbers 1 to 4 for Art-Net and 0 to 3 for the other kinds.
            key.number = fromZero ? n : n - 1;
            keys.append(key);
        }
    }
    return keys;
}
