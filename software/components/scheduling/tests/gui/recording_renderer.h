/*
 * Lets a test examine what a view paints without comparing pixels. The overrides append records to
 * one shared list and leave the painter alone; named() then filters that list and order()
 * condenses it. Nothing here empties the list, so a second paint adds to the records of the first.
 */
#pragma once

#include "scheduling/gui/renderer.h"

#include <QString>

#include <vector>

// Logs every drawing call with its rectangle instead of drawing.
class RecordingRenderer : public Scheduling::BasicRenderer
{
public:
    // The meaning of value depends on what: a region's kind, a label's style, an item's lane, a
    // yes or no flag, or the number of header labels.
    struct Call
    {
        Call(const QString &what, const QRectF &rect, int value = 0, const QString &text = QString())
            : what(what), rect(rect), value(value), text(text)
        {
        }
        QString what;
        QRectF rect;
        int value;
        QString text;
    };

    std::vector<Call> calls;

    // Returns copies in drawing order, so the result stays usable when later painting makes the
    // list grow. It is empty if nothing matches.
    std::vector<Call> named(const QString &what) const
    {
        std::vector<Call> out;
        for (const Call &c : calls)
            if (c.what == what)
                out.push_back(c);
        return out;
    }
    // Folds runs of equal names: label, label, grid, label becomes label, grid, label. A name can
    // therefore occur more than once.
    QStringList order() const
    {
        QStringList out;
        for (const Call &c : calls)
            if (out.isEmpty() || out.back() != c.what)
                out << c.what;
        return out;
    }

    void drawBackground(QPainter &, const QRectF &r) override { calls.push_back(Call{"background", r}); }
    void drawGridLines(QPainter &, const std::vector<QLineF> &lines) override
    {
        // One record for each line, none for an empty list. The rectangle spans the end points, so
        // a horizontal line has height 0.
        for (const QLineF &l : lines)
            calls.push_back(Call{"grid", QRectF(l.p1(), l.p2())});
    }
    void drawMinorGridLines(QPainter &, const std::vector<QLineF> &lines) override
    {
        for (const QLineF &l : lines)
            calls.push_back(Call{"minorGrid", QRectF(l.p1(), l.p2())});
    }
    // The region methods share one name and differ only in value: a fixed number here, the given
    // kind in drawCustomRegion.
    void drawHoverRegion(QPainter &, const QRectF &r) override { calls.push_back(Call{"region", r, 0}); }
    void drawKind1Region(QPainter &, const QRectF &r) override { calls.push_back(Call{"region", r, 1}); }
    void drawPreviousMonthRegion(QPainter &, const QRectF &r) override { calls.push_back(Call{"region", r, 2}); }
    void drawNextMonthRegion(QPainter &, const QRectF &r) override { calls.push_back(Call{"region", r, 3}); }
    void drawTodayRegion(QPainter &, const QRectF &r) override { calls.push_back(Call{"region", r, 4}); }
    void drawOverflowRegion(QPainter &, const QRectF &r) override { calls.push_back(Call{"region", r, 6}); }
    void drawHeaderBackground(QPainter &, const QRectF &r) override { calls.push_back(Call{"headerBackground", r}); }
    void drawCustomRegion(QPainter &, int kind, const QRectF &r) override { calls.push_back(Call{"region", r, kind}); }
    void drawLabel(QPainter &, const Scheduling::ViewLabel &l, const QPointF &p) override
    {
        // A label has a position but no extent, so only the top left corner of its rectangle is
        // meaningful.
        calls.push_back(Call{"label", QRectF(p, QSizeF()), 0, l.text.text()});
    }
    void drawSecondaryLabel(QPainter &, const Scheduling::ViewLabel &l, const QPointF &p) override
    {
        calls.push_back(Call{"label", QRectF(p, QSizeF()), 1, l.text.text()});
    }
    void drawCustomLabel(QPainter &, const Scheduling::ViewLabel &l, int style, const QPointF &p) override
    {
        calls.push_back(Call{"label", QRectF(p, QSizeF()), style, l.text.text()});
    }
    void drawHeaderSeparator(QPainter &, const QLineF &l, bool minor) override
    {
        calls.push_back(Call{"separator", QRectF(l.p1(), l.p2()), minor ? 1 : 0});
    }
    void drawHeaderLabels(QPainter &, const std::vector<Scheduling::ViewLabel> &labels, const QRectF &r,
                          Qt::Orientation) override
    {
        // The whole header makes one record, with the text of the first label only; the test for
        // empty keeps labels[0] valid.
        calls.push_back(Call{"headerLabels", r, int(labels.size()), labels.empty() ? QString() : labels[0].text.text()});
    }
    void drawItem(QPainter &, const QRectF &r, const Scheduling::Views::ItemState &state,
                  const Scheduling::EventInstance *) override
    {
        // The event instance is not kept, so items can be told apart only by rectangle and lane.
        calls.push_back(Call{"item", r, state.lane});
    }
    void drawEditPreview(QPainter &, const QRectF &r, bool flag) override
    {
        calls.push_back(Call{"preview", r, flag ? 1 : 0});
    }
};
