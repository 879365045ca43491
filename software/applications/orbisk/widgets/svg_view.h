#pragma once

#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

// A vector image kept sharp at any size and screen density: rendered once
// per size into a pixmap at the widget's device pixel ratio, drawn centred.
class SvgView : public QWidget
{
    Q_OBJECT
public:
    explicit SvgView(QWidget *parent = nullptr);

    // A file that does not load leaves the view empty.
    void setFile(const QString &path);

    const QPixmap &pixmap() const { return m_pixmap; }
    const QSvgRenderer &renderer() const { return m_renderer; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    QSvgRenderer m_renderer;
    QPixmap m_pixmap;
};
