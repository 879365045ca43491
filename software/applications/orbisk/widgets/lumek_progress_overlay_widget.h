#pragma once

// The window's progress card, shown while a long operation reports less
// than its maximum.

#include "orbisk/widgets/lumek_overlay_widget.h"

#include <QProgressBar>

class LumekHeaderLabel;

class LumekProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    using QProgressBar::QProgressBar;

    // A layout never squeezes it below its natural size.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

class LumekProgressOverlayWidget : public LumekOverlayWidget
{
    Q_OBJECT

public:
    explicit LumekProgressOverlayWidget(QWidget *host);

    void setProgress(quint64 value, quint64 maximum);
    void setTexts(const QString &title, const QString &text);

    LumekHeaderLabel *header() const { return m_header; }
    LumekProgressBar *bar() const { return m_bar; }

private:
    LumekHeaderLabel *m_header;
    LumekProgressBar *m_bar;
};
