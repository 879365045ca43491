#pragma once

#include <QToolButton>

namespace Tarnix {

// A tool button that owns a menu but is drawn without the menu arrow.
class ToolButtonWithoutMenuArrow : public QToolButton
{
    Q_OBJECT
public:
    explicit ToolButtonWithoutMenuArrow(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Tarnix

using Tarnix::ToolButtonWithoutMenuArrow;
