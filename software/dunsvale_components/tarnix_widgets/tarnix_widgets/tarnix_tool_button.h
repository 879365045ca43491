#pragma once

#include <QToolButton>

namespace Tarnix {

// A tool button that shows or hides itself with its default action.
class TarnixToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TarnixToolButton(QWidget *parent = nullptr);

protected:
    void actionEvent(QActionEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace Tarnix

using Tarnix::TarnixToolButton;
