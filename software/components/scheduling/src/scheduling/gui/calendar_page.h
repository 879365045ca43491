/*
 * Declares a month page that draws and hit-tests itself but is no widget: a host feeds it size and
 * mouse positions, calls paint() and answers its update and minimum size signals.
 */
#pragma once

#include "scheduling/views/calendar_layout.h"
#include "scheduling/gui/renderer.h"
#include "scheduling/gui/view_header.h"

#include <QMargins>
#include <QObject>
#include <QPalette>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

class QPainter;

namespace Scheduling {

// The month calendar's content, headers and painting, apart from any widget.
class CalendarPage : public QObject, public ViewHeaderCache
{
    Q_OBJECT
public:
    explicit CalendarPage(CalendarSelection *selection, QObject *parent = nullptr);

    void setCellSize(const QSize &size);
    QSize cellSize() const { return m_cellSize; }
    QSize minimumSize() const;
    void setViewSize(const QSize &size);
    void setMargins(const QMargins &margins);
    void setHighlightToday(bool highlight);
    void setHoverEnabled(bool enabled);
    void setDayNameStyle(int style);
    void setRenderer(std::unique_ptr<AbstractRenderer> renderer);
    void setPalette(const QPalette &palette);
    AbstractRenderer *renderer() const { return m_renderer.get(); }

    void mouseMove(const QPointF &position);
    void mousePress(const QPointF &position);
    void leave();
    void paint(QPainter &painter);

    std::optional<QPoint> cellAt(const QPointF &position) const;
    const ViewContent &content();
    CalendarLayout &layout() { return m_layout; }
    const ViewTransform &viewTransform() const { return *m_transform; }
    bool hoverValid() const { return m_hoverValid; }

signals:
    void visibleMonthChanged(Tarnix::Month month, int year);
    // A null region, the default, asks for the whole page.
    void update(const QRect &region = QRect());
    void minimumSizeChanged(const QSize &size);

private:
    void updateHeaderSizes();
    void updateHeaderExtents();
    void updateTransform();
    void rebuildContent();
    void invalidate();

    QSize m_cellSize{0, 0};
    // Invalid until setViewSize() is first called; paint() treats that as an empty page.
    QSize m_viewSize;
    bool m_hoverEnabled = false;
    QPoint m_hoverCell;
    // Says whether m_hoverCell may be used.
    bool m_hoverValid = false;
    bool m_highlightToday = true;
    // Shared with the renderer, so a new scale reaches it without a further call.
    std::shared_ptr<ViewTransform> m_transform;
    std::unique_ptr<AbstractRenderer> m_renderer;
    ViewContent m_content;
    bool m_dirty = true;
    // Not owned through this pointer: the header cache received the builder, and the page still
    // needs it for the grid size and the day name style.
    Calendar::HorizontalHeaderBuilder *m_headerBuilder = nullptr;
    CalendarLayout m_layout;
    // Not owned, and may be null: the page then shows no selection and ignores presses. Otherwise
    // it must outlive the page.
    CalendarSelection *m_selection;
};

} // namespace Scheduling
