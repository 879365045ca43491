#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QRect>
#include <QWidget>

class WalkthroughExecutor;

class WalkthroughToolTip;

// The shade over the main window while a walkthrough runs: a hole over the
// step's target and the tool tip beside it. Mouse events pass through to the
// widgets beneath; the application hands every event to filterEvent.
class WalkthroughOverlay : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    WalkthroughOverlay(WalkthroughExecutor *executor, QWidget *parent);

    // True consumes the event.
    bool filterEvent(QObject *receiver, QEvent *event);
    void refresh();
    void retranslateUi() override;

    WalkthroughToolTip *toolTip() const { return m_toolTip; }
    QRect highlightedRect() const { return m_highlight; }
    QRect toolTipRect() const { return m_toolTipRect; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layOut(const QObject *gone = nullptr);

    WalkthroughExecutor *m_executor;
    WalkthroughToolTip *m_toolTip;
    QRect m_highlight;
    QRect m_toolTipRect;
    // Compared only, never dereferenced: it may be gone.
    const QObject *m_watchedTarget = nullptr;
    QMetaObject::Connection m_targetGone;
};
