#pragma once

// A small "i" button that pops up an explanatory text beside itself; it stays
// checked while the text is showing and is disabled while there is none.

#include "tarnix_widgets/proxy_widget.h"

#include <QToolButton>

#include <memory>

class QLabel;

class InformationPopupButton : public ProxyWidget<QToolButton>
{
    Q_OBJECT

public:
    // The popover's placement value for the anchor's rectangle.
    static constexpr int PopoverPlacement = 4;

    explicit InformationPopupButton(QWidget *parent = nullptr);
    ~InformationPopupButton() override;

    void setText(const QString &text);
    QString text() const;
    QLabel *label() const { return m_label.get(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadIcon();
    void showText();

    // Parentless so that the popover can take it; ours to delete.
    std::unique_ptr<QLabel> m_label;
};
