#pragma once

// The application's segmented control: a pill-shaped bar in which the
// checked segment is a raised pill.

#include "tarnix_widgets/input/segmented_control.h"

class LumekSegmentedControl : public SegmentedControl
{
    Q_OBJECT

public:
    class Delegate : public SegmentedControl::Delegate
    {
    public:
        // One per process, shared by every control.
        static std::shared_ptr<SegmentedControl::Delegate> instance();

        QVector<int> minimumSegmentWidths(const SegmentedControl *control, const Segments &segments) const override;
        QSize sizeHint(const SegmentedControl *control, const Segments &segments) const override;
        QVector<QPair<double, double>> segmentGeometries(const SegmentedControl *control,
                                                         const Segments &segments) const override;
        int segmentAt(double x, const SegmentedControl *control, const Segments &segments) const override;
        void paint(const SegmentedControl *control, const Segments &segments, QPainter *painter) const override;

        // Scaled bar height, pen width, icon width and icon-to-text gap, and
        // the space between the contents of two neighbouring segments.
        static int barHeight();
        static int penWidth();
        static int iconWidth();
        static int iconGap();
        static int segmentGap();

    private:
        void paintSegmentPill(const SegmentedControl *control, const Segment &segment, QPainter *painter) const;
        void paintSegmentContent(const SegmentedControl *control, const Segment &segment, QPainter *painter) const;
    };

    explicit LumekSegmentedControl(QWidget *parent = nullptr);
};
