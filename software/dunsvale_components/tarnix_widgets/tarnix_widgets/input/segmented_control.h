/*
 * Splits a segmented button row into a widget that owns the segments and the selection, and a
 * delegate that decides sizes, positions and look. The widget passes its segments to the delegate
 * by const reference and stores the returned numbers back in them, so later delegate calls can
 * rely on earlier results. Delegates are held by shared pointer and may serve several controls.
 */
#pragma once

#include <QIcon>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <memory>

class QAction;
class QPainter;

namespace Tarnix {

// A row of adjacent buttons of which at most one is current. Geometry and
// look come from an exchangeable delegate.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    // Mixes what callers set with state the control derives: checked, hovered and the three
    // measurements are written by the control alone.
    struct Segment
    {
        QString text;
        QString toolTip;
        QIcon icon;
        QVariant data;
        // Not owned; the control neither creates nor deletes it.
        QAction *action = nullptr;
        bool enabled = true;
        // True only for the segment at m_currentIndex.
        bool checked = false;
        bool hovered = false;
        // Filled in by minimumSizeHint from the delegate's answer.
        double minimumWidth = 0;
        // Set together with width by layoutSegments, in widget coordinates.
        double x = 0;
        double width = 0;
    };
    using Segments = QVector<Segment>;

    // Minimum widths are requested first, then the size hint, and the geometries for a given width
    // after that. The two vector results must have one entry per segment in the same order, which
    // the control asserts.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual QVector<int> minimumSegmentWidths(const SegmentedControl *control, const Segments &segments) const = 0;
        virtual QSize sizeHint(const SegmentedControl *control, const Segments &segments) const = 0;
        // Each pair is the left edge and the width of a segment.
        virtual QVector<QPair<double, double>> segmentGeometries(const SegmentedControl *control,
                                                                 const Segments &segments) const = 0;
        // Returns -1 where there is no segment.
        virtual int segmentAt(double x, const SegmentedControl *control, const Segments &segments) const = 0;
        virtual void paint(const SegmentedControl *control, const Segments &segments, QPainter *painter) const = 0;

        // Shared helper for paint implementations; it picks the icon state from the segment's
        // flags and returns a null pixmap without an icon.
        QPixmap segmentPixmap(const SegmentedControl *control, const Segment &segment, const QSize &size) const;
    };

    explicit SegmentedControl(QWidget *parent = nullptr);
    // The delegate must not be null, as sizing, painting and mouse handling call it without a
    // check.
    explicit SegmentedControl(std::shared_ptr<Delegate> delegate, QWidget *parent = nullptr);

    int insertSegment(int index, const QIcon &icon, const QString &text, const QVariant &data = QVariant());
    int addSegment(const QString &text, const QVariant &data = QVariant());
    int addIconSegment(const QIcon &icon, const QVariant &data = QVariant());
    int insertTextSegment(int index, const QString &text, const QVariant &data = QVariant());

    void setSegmentText(int index, const QString &text);
    void setSegmentIcon(int index, const QIcon &icon);
    void setSegmentToolTip(int index, const QString &text);
    void setSegmentEnabled(int index, bool enabled);
    // Binds an action: a click triggers it, its changes show on the segment,
    // and removing it from the control removes the segment.
    void setSegmentAction(int index, QAction *action);
    void setIconSize(const QSize &size);
    QSize iconSize() const { return m_iconSize; }

    QVariant segmentData(int index) const;
    // Invalid when nothing is current, because segmentData answers -1 with an empty QVariant.
    QVariant currentData() const { return segmentData(m_currentIndex); }
    int findData(const QVariant &value) const;
    void setCurrentIndex(int index);
    int currentIndex() const { return m_currentIndex; }
    int hoveredIndex() const { return m_hoveredIndex; }
    int count() const { return m_segments.size(); }
    const Segments &segments() const { return m_segments; }

    QSize minimumSizeHint() const override;
    // The preferred size is also the smallest one; extra width is left to the delegate to
    // distribute.
    QSize sizeHint() const override { return minimumSizeHint(); }

public slots:
    // Does the same as a mouse press on the segment, including the bound action.
    void clickSegment(int index);

signals:
    void clicked(int index);
    // Also emitted for changes made from code, with -1 when the selection is cleared.
    void currentIndexChanged(int index);

protected:
    bool event(QEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isValid(int index) const { return index >= 0 && index < m_segments.size(); }
    void contentChanged();
    void setHovered(int index);
    void layoutSegments();
    void removeSegment(int index);

    QSize m_iconSize;
    std::shared_ptr<Delegate> m_delegate;
    Segments m_segments;
    // Invalid means that the segments have to be measured again; contentChanged resets it.
    mutable QSize m_cachedSizeHint;
    // Either -1 or a valid position, moved along when segments are inserted or removed before it.
    int32_t m_currentIndex = -1;
    int32_t m_hoveredIndex = -1;
};

// A rounded bar in palette colours.
class DefaultSegmentedControlDelegate : public SegmentedControl::Delegate
{
public:
    // Returns the same shared delegate on each call; the constructor without a delegate uses it.
    static std::shared_ptr<SegmentedControl::Delegate> instance();

    QVector<int> minimumSegmentWidths(const SegmentedControl *control,
                                      const SegmentedControl::Segments &segments) const override;
    QSize sizeHint(const SegmentedControl *control, const SegmentedControl::Segments &segments) const override;
    QVector<QPair<double, double>> segmentGeometries(const SegmentedControl *control,
                                                     const SegmentedControl::Segments &segments) const override;
    int segmentAt(double x, const SegmentedControl *control, const SegmentedControl::Segments &segments) const override;
    void paint(const SegmentedControl *control, const SegmentedControl::Segments &segments,
               QPainter *painter) const override;
};

} // namespace Tarnix

using Tarnix::DefaultSegmentedControlDelegate;
using Tarnix::SegmentedControl;
