#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QPushButton>
#include <QUrl>

#include <functional>
#include <vector>

class LumekAppEngine;
class QGridLayout;

// The home page's help block: the walkthroughs, the online manual, feedback
// by e-mail and online support, two buttons a row in the order they are made.
class SupportWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    using TextFunction = std::function<QString()>;

    // A flat button that opens its address with the desktop's handler.
    class UrlButton : public TranslatableWidget<QPushButton, Ui::NoForm>
    {
    public:
        UrlButton(const QUrl &url, TextFunction text, TextFunction description, QWidget *parent = nullptr);
        const QUrl &url() const { return m_url; }
        void retranslateUi() override;

    private:
        QUrl m_url;
        TextFunction m_text;
        TextFunction m_description;
    };

    // Settings of the deployment: only the host or the address comes from
    // them; scheme and path are fixed, so a setting cannot make a button
    // open a file or start a program.
    static const QString HelpHostKey;
    static const QString WebHostKey;
    static const QString FeedbackAddressKey;
    static QUrl manualUrl(const QString &host);
    static QUrl supportPageUrl(const QString &host);
    static QUrl feedbackUrl(const QString &address);
    // The support address the user writes to: a setting.
    static QString feedbackAddress();

    explicit SupportWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    // Nothing for an empty address.
    void addUrlButton(const QUrl &url, TextFunction text, TextFunction description);

    QPushButton *walkthroughsButton() const { return m_walkthroughs; }
    const std::vector<UrlButton *> &urlButtons() const { return m_buttons; }
    QGridLayout *grid() const { return m_grid; }

    void retranslateUi() override;

protected:
    bool event(QEvent *event) override;

private:
    void place(QWidget *button);
    void updatePalette();

    LumekAppEngine *m_engine;
    QGridLayout *m_grid;
    QPushButton *m_walkthroughs;
    std::vector<UrlButton *> m_buttons;
    int m_placed = 0;
};
