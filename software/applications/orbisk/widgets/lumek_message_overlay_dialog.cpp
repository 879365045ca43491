#include "orbisk/widgets/lumek_message_overlay_dialog.h"

#include "orbisk/widgets/lumek_header_label.h"

#include <QPushButton>
#include <QVBoxLayout>

LumekMessageOverlayDialog::LumekMessageOverlayDialog(QWidget *host)
    : LumekOverlayDialog(host), m_header(new LumekHeaderLabel(frame())), m_buttons(new QDialogButtonBox(frame()))
{
    m_header->setFlags(LumekHeaderLabel::HideEmptySubtitle, true);
    m_buttons->setCenterButtons(true);
    auto *layout = new QVBoxLayout(frame());
    layout->addWidget(m_header);
    layout->addStretch(1);
    layout->addWidget(m_buttons);
    setFocusProxy(m_buttons);
    connect(m_buttons, &QDialogButtonBox::clicked, this, &LumekMessageOverlayDialog::onClicked);
}

void LumekMessageOverlayDialog::setTitle(const QString &text) { m_header->setTitle(text); }

void LumekMessageOverlayDialog::setText(const QString &text) { m_header->setSubtitle(text); }

QPushButton *LumekMessageOverlayDialog::addButton(const QString &text, QDialogButtonBox::ButtonRole role,
                                                  const QVariant &result)
{
    QPushButton *button = m_buttons->addButton(text, role);
    if (button && result.isValid())
        m_results[button] = result;
    recomputeResults();
    return button;
}

QPushButton *LumekMessageOverlayDialog::addButton(QDialogButtonBox::StandardButton standard, const QVariant &result)
{
    QPushButton *button = m_buttons->addButton(standard);
    if (button && result.isValid())
        m_results[button] = result;
    recomputeResults();
    return button;
}

void LumekMessageOverlayDialog::setStandardButtons(QDialogButtonBox::StandardButtons buttons)
{
    m_buttons->setStandardButtons(buttons);
    m_results.clear();
    recomputeResults();
}

QVariant LumekMessageOverlayDialog::resultOf(QAbstractButton *button) const
{
    const auto stored = m_results.find(button);
    if (stored != m_results.end())
        return stored->second;
    const QDialogButtonBox::StandardButton standard = m_buttons->standardButton(button);
    if (standard != QDialogButtonBox::NoButton)
        return QVariant::fromValue(standard);
    return QVariant::fromValue(button);
}

void LumekMessageOverlayDialog::recomputeResults()
{
    QAbstractButton *accepting = nullptr;
    QAbstractButton *rejecting = nullptr;
    int accepts = 0;
    int rejects = 0;
    for (QAbstractButton *button : m_buttons->buttons()) {
        const QDialogButtonBox::ButtonRole role = m_buttons->buttonRole(button);
        if (role == QDialogButtonBox::AcceptRole) {
            ++accepts;
            accepting = button;
        } else if (role == QDialogButtonBox::RejectRole) {
            ++rejects;
            rejecting = button;
        }
    }
    m_acceptResult = accepts == 1 ? resultOf(accepting) : QVariant();
    m_rejectResult = rejects == 1 ? resultOf(rejecting) : QVariant();
}

void LumekMessageOverlayDialog::onClicked(QAbstractButton *button) { finish(resultOf(button)); }

void LumekMessageOverlayDialog::accept()
{
    if (m_acceptResult.isValid())
        finish(m_acceptResult);
}

void LumekMessageOverlayDialog::reject()
{
    if (m_rejectResult.isValid())
        finish(m_rejectResult);
}
