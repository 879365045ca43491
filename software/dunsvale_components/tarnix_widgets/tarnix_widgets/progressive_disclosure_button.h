/*
 * Declares a checkable button whose drawing steps are virtual, so that a subclass can replace one
 * of them and keep the rest of paintEvent.
 */
#pragma once

#include <QAbstractButton>
#include <QList>

class QStyleOptionButton;

// A checkable arrow-and-text button that shows its target widgets while
// checked.
class ProgressiveDisclosureButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ProgressiveDisclosureButton(QWidget *parent = nullptr);

    void addTarget(QWidget *widget);
    const QList<QWidget *> &targets() const { return m_targets; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    // Called before any drawing; changes made to the option here reach the later steps, except for
    // the rectangle, which is set anew for indicator and label.
    virtual void prepareOption(QStyleOptionButton &option);
    virtual void drawBackground(QPainter &painter, const QStyleOptionButton &option);
    virtual void drawIndicator(QPainter &painter, const QStyleOptionButton &option);
    virtual void drawLabel(QPainter &painter, const QStyleOptionButton &option);
    virtual void drawFocus(QPainter &painter);

    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyLabelPalette();

    // Not owned; an entry is removed when its widget is destroyed.
    QList<QWidget *> m_targets;
    int m_spacing = 2;
};
