#pragma once

// The strip of steps on the left of a wizard's card: a marker per step on a
// connecting line, its title and description; passed steps are joined in
// the link colour. It reads the frame's entries and owns none.

#include "orbisk/widgets/util/helper/helper_types.h"

#include <QFont>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

struct HelperCheckpoint
{
    enum State : int
    {
        Passed = 0,
        Current = 1,
        Ahead = 2
    };

    HelperPageId id = 0;
    int state = Ahead;
    QString title;
    QString description;
};

class HelperCheckpointWidget : public QWidget
{
    Q_OBJECT

public:
    HelperCheckpointWidget(const std::vector<HelperCheckpoint> &entries, QWidget *parent = nullptr);

    // After titles or descriptions changed.
    void prepareTexts();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    std::optional<HelperPageId> hover() const { return m_hover; }
    const QFont &titleFont() const { return m_titleFont; }
    const QFont &descriptionFont() const { return m_descriptionFont; }
    double rowHeight() const;

signals:
    void checkpointClicked(HelperPageId id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Measures
    {
        double titleHeight;
        double descriptionHeight;
        double rowHeight;
        double markerOffset;
        double markerColumn;
        double markerX;
        double textColumn;
    };
    Measures measures() const;
    void drawMarker(QPainter &painter, const QPointF &centre) const;

    const std::vector<HelperCheckpoint> &m_entries;
    std::optional<HelperPageId> m_hover;
    QFont m_titleFont;
    QFont m_descriptionFont;
    std::vector<QStaticText> m_descriptions;
    double m_textMargin = 4;
    double m_inset = 4;
    double m_lineOffset = 12;
    double m_lineWidth = 5;
    double m_markerRadius = 6.5;
};
