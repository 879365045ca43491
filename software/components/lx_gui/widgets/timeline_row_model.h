#pragma once

// One timeline as rows of elements for the timeline widgets and the element
// editor: element times, row boundaries (cached per row), snapping and hit
// testing. The timeline element commands tell it what they changed, so that
// it drops only stale caches and signals precise changes.

#include "lx_gui/widgets/timeline_el_command.h"

#include "lx_objects/programming/timeline.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QIcon>
#include <QObject>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class TimelineRowModel : public QObject, public TimelineElEditCallbackInterface
{
    Q_OBJECT

public:
    static constexpr quint32 NoTimeline = 0xFFFFFFFF;
    static constexpr quint32 ElementBits = 16384;
    // The distance in device-independent pixels within which a time is near.
    static constexpr double NearPixels = 5.0;

    // Time to the element starting there and the element ending there (-1 none).
    using Boundaries = std::map<qint32, std::pair<qint32, qint32>>;

    struct HitResult
    {
        qint32 elementId;
        qint64 time;
        // 0 start edge, 1 body, 2 end edge.
        int part;
    };

    explicit TimelineRowModel(QObject *parent = nullptr);
    ~TimelineRowModel() override;

    void setTimeline(quint32 timelineId);
    void clear();
    void reload();
    void refreshRows();

    quint32 timelineId() const;
    qint64 timelineLength() const;
    // Null without a timeline.
    const Timeline *timeline() const { return m_timeline.get(); }
    int rowCount() const { return int(m_rows.size()); }
    // Null beyond the rows.
    const quint64 *rowKeyAt(int index) const;
    std::pair<bool, int> rowIndexOf(quint64 key) const;
    // Null when the key is not a row.
    const Boundaries *rowBoundaries(quint64 key);
    const Boundaries *rowBoundariesAt(int index);
    // The row an element lies on: the lowest target of its content (0 for
    // an element without targets).
    quint64 rowOfElement(quint32 elementId) const;

    // These throw the timeline's "element doesn't exist" for an id it lacks.
    qint64 elementStart(quint32 id) const;
    qint64 elementEnd(quint32 id) const;
    qint64 elementFade(quint32 id) const;
    qint64 elementRelease(quint32 id) const;
    const TimelineEl &elementContent(quint32 id) const;
    bitvector allElementIds() const;
    QIcon elementIcon(quint32 id);

    qint64 clampToTimeline(qint64 time) const;
    qint32 elementAt(quint64 row, qint64 time);
    qint64 nextBoundary(quint64 row, qint64 time);
    qint64 previousBoundary(quint64 row, qint64 time);
    qint64 nearestSnapPoint(qint64 time, std::optional<qint64> excluded = std::nullopt, bool skipLength = false);
    std::optional<HitResult> hitTest(quint64 row, qint64 time, double scale);
    bool isSpanOccupied(quint64 row, qint64 from, qint64 to);

    // The screen's logical DPI by default; tests set their own.
    void setLogicalDpi(int dpi) { m_logicalDpi = dpi; }
    int logicalDpi() const { return m_logicalDpi; }
    // Whether a distance in ms at the scale lies within the near length.
    bool isNear(qint64 distance, double scale) const;

    void setEditInProgress(bool inProgress) override;
    void startTimesChanged(quint32 timelineId, const std::vector<quint32> &elements) override;
    void elementsMoved(quint32 timelineId, const std::vector<quint32> &elements, qint32 earliestStart) override;
    void endTimesChanged(quint32 timelineId, const std::vector<quint32> &elements) override;
    void fadeOrReleaseChanged(quint32 timelineId, const std::vector<quint32> &elements) override;
    void elementsInserted(quint32 timelineId, const std::vector<quint32> &elements, bool keepSelection) override;
    void elementsRemoved(quint32 timelineId, const std::vector<quint32> &elements) override;
    void contentsChanged(quint32 timelineId, const std::vector<quint32> &elements) override;

signals:
    void timelineChanged();
    void modelReset();
    void elementsAdded(const bitvector &elementIds);
    void elementsDeleted(const bitvector &elementIds);
    void elementsChanged(const bitvector &elementIds);

protected:
    // The rows in display order.
    virtual std::vector<quint64> rowKeys() = 0;
    virtual QIcon elementIconFor(quint32 elementId);
    virtual void selectElements(const bitvector &elementIds);

private:
    struct RowEntry
    {
        Boundaries boundaries;
        bool cached = false;
    };

    void readTimeline(quint32 timelineId);
    // Drops the boundary maps of the elements' rows in the timeline held now
    // and answers the elements' bits.
    bitvector dropRowsOf(const std::vector<quint32> &elements);
    void elementsEdited(quint32 timelineId, const std::vector<quint32> &elements);

    Archive::ObjectPtr<Timeline> m_timeline;
    std::vector<quint64> m_rows;
    std::map<quint64, RowEntry> m_rowCache;
    std::map<quint32, QIcon> m_icons;
    bool m_editInProgress = false;
    int m_logicalDpi;
};
