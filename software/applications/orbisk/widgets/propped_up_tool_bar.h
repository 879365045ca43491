#pragma once

// A tool bar that never shrinks below room for two of its buttons, so that
// a bar emptied by a state change keeps its place in the layout.

#include <QToolBar>

class ProppedUpToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit ProppedUpToolBar(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
};
