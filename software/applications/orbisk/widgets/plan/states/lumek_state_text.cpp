/*
 * Both setters store and announce a text only when it differs, so setting it again emits nothing.
 */
#include "orbisk/widgets/plan/states/lumek_state_text.h"

void LumekStateText::setTitleText(const QString &text)
{
    if (text == m_title)
        return;
    m_title = text;
    emit titleTextChanged(m_title);
}

void LumekStateText::setTipText(const QString &text)
{
    if (text == m_tip)
        return;
    m_tip = text;
    emit tipTextChanged(m_tip);
}
