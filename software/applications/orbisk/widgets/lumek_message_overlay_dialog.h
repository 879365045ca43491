#pragma once

// A message or question inside the window: a title, a text and a row of
// buttons, each finishing the dialog with its own result.

#include "orbisk/widgets/lumek_overlay_dialog.h"

#include <QDialogButtonBox>
#include <QMetaType>

#include <map>

class LumekHeaderLabel;
class QAbstractButton;
class QPushButton;

class LumekMessageOverlayDialog : public LumekOverlayDialog
{
    Q_OBJECT

public:
    explicit LumekMessageOverlayDialog(QWidget *host);

    void setTitle(const QString &text);
    void setText(const QString &text);
    // An invalid result lets the button answer its standard button, or itself.
    QPushButton *addButton(const QString &text, QDialogButtonBox::ButtonRole role, const QVariant &result = QVariant());
    QPushButton *addButton(QDialogButtonBox::StandardButton button, const QVariant &result = QVariant());
    void setStandardButtons(QDialogButtonBox::StandardButtons buttons);

    void accept() override;
    void reject() override;

    LumekHeaderLabel *header() const { return m_header; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

private:
    void onClicked(QAbstractButton *button);
    QVariant resultOf(QAbstractButton *button) const;
    void recomputeResults();

    LumekHeaderLabel *m_header;
    QDialogButtonBox *m_buttons;
    std::map<QAbstractButton *, QVariant> m_results;
    QVariant m_acceptResult;
    QVariant m_rejectResult;
};

// A standard button without a result of its own answers itself.
Q_DECLARE_METATYPE(QDialogButtonBox::StandardButton)
