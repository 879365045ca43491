/*
 * Declares the geometry of a day's grid apart from the item that paints it, so the layout can be
 * worked out and read without a painter. The canvas owns one layout and forwards the time format
 * and column width to it. It keeps its own row height, which joins the layout when the grid is
 * initialised.
 */
#pragma once

#include <QColor>
#include <QLineF>
#include <QQuickPaintedItem>
#include <QStringList>

#include <vector>

// Where the lines and hour labels of a day's grid lie.
class GridLineLayout
{
public:
    // Makes the labels at once, in the default format, but no lines; those need layOut().
    GridLineLayout();

    // False when the sizes are those already laid out.
    bool layOut(double width, double height, double columnWidth, double rowHeight);
    // Makes the labels again; the column widens to the widest label.
    void setTimeFormat(const QString &format);

    QString timeFormat() const { return m_timeFormat; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double columnWidth() const { return m_columnWidth; }
    double rowHeight() const { return m_rowHeight; }
    const QStringList &labels() const { return m_labels; }
    const std::vector<QLineF> &solidLines() const { return m_solidLines; }
    const std::vector<QLineF> &dashedLines() const { return m_dashedLines; }
    QLineF verticalLine() const { return m_verticalLine; }

private:
    // Fills in one label for each hour from 0 to 23 and leaves the column width alone;
    // setTimeFormat() measures them afterwards.
    void makeLabels();

    // Empty stands for the default "hh:mm".
    QString m_timeFormat;
    // The sizes of the last layout. All start at 0, so a first layOut() with four zeros returns
    // false and makes no lines.
    double m_width = 0;
    double m_height = 0;
    // Set by layOut() or widened by setTimeFormat(), whichever came last.
    double m_columnWidth = 0;
    double m_rowHeight = 0;
    QStringList m_labels;
    // After a layout, 25 lines: the top of each hour and the bottom edge.
    std::vector<QLineF> m_solidLines;
    std::vector<QLineF> m_dashedLines;
    QLineF m_verticalLine;
};

namespace Touch::V1 {

// The background of a schedule day: hour lines, half-hour dashes and the
// column of hour labels.
class QmlGridLineCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor lineColour READ lineColour WRITE setLineColour NOTIFY lineColourChanged)
    Q_PROPERTY(QColor timeLabelColour READ timeLabelColour WRITE setTimeLabelColour NOTIFY timeLabelColourChanged)
    Q_PROPERTY(double columnWidth READ columnWidth NOTIFY columnWidthChanged)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(QString timeFormat READ timeFormat WRITE setTimeFormat)
public:
    explicit QmlGridLineCanvas(QQuickItem *parent = nullptr);
    ~QmlGridLineCanvas() override;

    QColor lineColour() const { return m_lineColour; }
    void setLineColour(const QColor &colour);
    QColor timeLabelColour() const { return m_timeLabelColour; }
    void setTimeLabelColour(const QColor &colour);
    double columnWidth() const { return m_layout.columnWidth(); }
    // The height asked for, which can differ from layout().rowHeight() until the next
    // initialisation.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    QString timeFormat() const { return m_layout.timeFormat(); }
    void setTimeFormat(const QString &format);
    const GridLineLayout &layout() const { return m_layout; }

    // To be called again after a change of implicit size or row height, as neither moves the lines
    // by itself.
    Q_INVOKABLE void initialiseGridLineCanvas();

    void paint(QPainter *painter) override;
    void componentComplete() override;

signals:
    void lineColourChanged(const QColor &colour);
    void timeLabelColourChanged(const QColor &colour);
    void columnWidthChanged(double width);
    void rowHeightChanged(double height);

private:
    GridLineLayout m_layout;
    QColor m_lineColour;
    QColor m_timeLabelColour;
    double m_rowHeight = 0;
};

} // namespace Touch::V1
