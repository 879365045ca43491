#pragma once

#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QTextLayout>
#include <QWidget>

#include <memory>

// The bubble beside a walkthrough's target: title, prompt, description, a
// dot per step, a close icon and, for a tour, Back and Next. It paints
// itself and only reports clicks.
class WalkthroughToolTip : public QWidget
{
    Q_OBJECT
public:
    explicit WalkthroughToolTip(QWidget *parent = nullptr);
    ~WalkthroughToolTip() override;

    void setTitle(const QString &text);
    void setPrompt(const QString &text);
    void setDescription(const QString &text);
    void setStep(quint64 index, quint64 count);
    void setNavigable(bool on);

    QString title() const { return m_title; }
    QString prompt() const { return m_prompt; }
    QString description() const { return m_description; }
    quint64 stepIndex() const { return m_stepIndex; }
    quint64 stepCount() const { return m_stepCount; }
    bool isNavigable() const { return m_navigable; }
    // In the tooltip's coordinates, after sizeHint.
    QRectF closeRect() const { return m_closeRect; }
    QRectF backRect() const { return m_backRect; }
    QRectF nextRect() const { return m_nextRect; }
    QRectF titleRect() const { return m_titleRect; }
    QRectF promptRect() const { return m_promptRect; }
    QPointF firstDotCentre() const { return QPointF(m_firstDotX, m_dotY); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void closeRequested();
    void backRequested();
    void nextRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void changed();
    void computeGeometry() const;

    QString m_title;
    QString m_prompt;
    QString m_description;
    quint64 m_stepIndex = 0;
    quint64 m_stepCount = 0;
    bool m_navigable = false;
    QFont m_smallFont;
    QFont m_largeFont;
    QIcon m_closeIcon;

    // Geometry, computed by sizeHint when the size is invalid.
    mutable std::unique_ptr<QTextLayout> m_descriptionLayout;
    mutable double m_margin = 0;
    mutable double m_spacing = 0;
    mutable double m_closeSize = 0;
    mutable double m_dotRadius = 0;
    mutable double m_dotPitch = 0;
    mutable QRectF m_titleRect;
    mutable QRectF m_promptRect;
    mutable QRectF m_closeRect;
    mutable QRectF m_backRect;
    mutable QRectF m_nextRect;
    mutable QPoint m_descriptionOrigin;
    mutable double m_firstDotX = 0;
    mutable double m_dotY = 0;
    mutable QSize m_size;
};
