#pragma once

// A picture scaled to fit the widget with its aspect ratio kept, centred.

#include <QPixmap>
#include <QWidget>

class ImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageView(QWidget *parent = nullptr);

    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return m_image; }
    const QPixmap &scaledPixmap() const { return m_scaled; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();

    QPixmap m_image;
    QPixmap m_scaled;
};
