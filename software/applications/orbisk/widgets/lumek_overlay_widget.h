#pragma once

// An overlay: a child that covers its host, dims it and shows a rounded card
// in the middle; the host's window cannot be closed while it is shown.

#include <QWidget>

class LumekOverlayFrame : public QWidget
{
    Q_OBJECT

public:
    explicit LumekOverlayFrame(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class LumekOverlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LumekOverlayWidget(QWidget *host);

    void setFrameSizePolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
    LumekOverlayFrame *frame() const { return m_frame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    QWidget *host() const { return m_host; }
    QWidget *hostWindow() const;
    // The topmost other overlay shown over the host, else the host when it
    // is a shown overlay itself.
    QWidget *overlayBeneath() const;

private:
    QWidget *m_host;
    QWidget *m_filteredWindow = nullptr;
    LumekOverlayFrame *m_frame;
};

// The widget an overlay opened from this one should cover: its window, or
// the overlay it sits in.
QWidget *overlayHostWindow(QWidget *widget);
