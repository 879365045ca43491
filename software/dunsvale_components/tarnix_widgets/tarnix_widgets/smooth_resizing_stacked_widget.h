#pragma once

#include <QSize>
#include <QStackedWidget>

class QPropertyAnimation;

// A stacked widget whose size hint glides to the current page's, so that
// the surrounding layout grows and shrinks smoothly.
class SmoothResizingStackedWidget : public QStackedWidget
{
    Q_OBJECT
    Q_PROPERTY(QSize currentSizeHint READ sizeHint WRITE setCurrentSizeHint)
public:
    explicit SmoothResizingStackedWidget(QWidget *parent = nullptr);

    void setCurrentSizeHint(const QSize &size);
    QSize sizeHint() const override { return m_currentSizeHint; }
    QSize targetSizeHint() const { return m_targetSizeHint; }
    QPropertyAnimation *animation() const { return m_animation; }

protected:
    bool event(QEvent *event) override;

private:
    void retarget();

    int m_duration = 200;
    QSize m_currentSizeHint;
    QSize m_targetSizeHint;
    QPropertyAnimation *m_animation;
};
