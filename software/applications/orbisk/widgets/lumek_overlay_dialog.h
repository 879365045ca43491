#pragma once

// An overlay with a result: keyboard accept and reject, and an exec that
// waits without a nested event loop.

#include "orbisk/widgets/lumek_overlay_widget.h"

#include <QVariant>

class LumekOverlayDialog : public LumekOverlayWidget
{
    Q_OBJECT

public:
    explicit LumekOverlayDialog(QWidget *host);

    virtual void accept();
    virtual void reject();
    void finish(const QVariant &value);
    // Events are delivered while it waits: callers check their own objects
    // again afterwards. Invalid when the dialog was deleted meanwhile.
    QVariant exec();
    QVariant result() const { return m_result; }

signals:
    void finished(const QVariant &result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVariant m_result;
};
