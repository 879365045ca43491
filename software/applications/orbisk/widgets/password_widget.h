#pragma once

#include "tarnix_widgets/proxy_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QLineEdit>

class QAction;

// A password field whose trailing action shows the password while the field
// keeps the focus.
class PasswordWidget : public TranslatableWidget<ProxyWidget<QLineEdit>, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit PasswordWidget(QWidget *parent = nullptr);
    ~PasswordWidget() override;

    QLineEdit *lineEdit() const { return widget(); }
    QAction *toggleAction() const { return m_toggle; }
    QString text() const { return widget()->text(); }
    void setText(const QString &text) { widget()->setText(text); }
    // Also forgets what the field held before: its undo steps would bring an
    // old password back, in plain text once shown.
    void clear() { widget()->setText(QString()); }
    void selectAll() { widget()->selectAll(); }

    void retranslateUi() override { updateToggleText(); }

signals:
    void textChanged(const QString &text);
    void editingFinished();
    void returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onToggled(bool checked);
    void updateToggleText();
    void updateToggleIcon();

    QAction *m_toggle;
};
