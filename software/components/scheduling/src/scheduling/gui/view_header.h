#pragma once

#include "scheduling/gui/view_content.h"
#include "scheduling/views/date_mapper.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QObject>
#include <QSize>
#include <QSizeF>

#include <memory>
#include <vector>

namespace Scheduling {

struct HeaderSection
{
    int position = 0; // column index, or minutes since midnight
    std::vector<ViewLabel> labels;
    bool minor = false;
};

class ViewHeader : public QObject
{
    Q_OBJECT
public:
    explicit ViewHeader(Qt::Orientation orientation, QObject *parent = nullptr)
        : QObject(parent), m_orientation(orientation)
    {
    }

    void addSection(const HeaderSection &section);
    void clearSections();
    // Drops the sections without signalling, for a builder about to refill.
    void dropSections() { m_sections.clear(); }
    void setSize(int size);
    void setVisible(bool visible);
    bool isEmpty() const { return m_sections.empty(); }
    int size() const { return m_size; }
    Qt::Orientation orientation() const { return m_orientation; }
    bool isVisible() const { return m_visible; }
    const std::vector<HeaderSection> &sections() const { return m_sections; }
    std::vector<HeaderSection> &editSections() { return m_sections; }

signals:
    void layoutChanged();
    void visibilityChanged(bool isVisible);

private:
    bool m_visible = true;
    int m_size = 0;
    Qt::Orientation m_orientation;
    std::vector<HeaderSection> m_sections;
};

using ViewHeaderPtr = std::shared_ptr<ViewHeader>;

class ViewHeaderBuilder
{
public:
    virtual ~ViewHeaderBuilder() = default;
    virtual ViewHeaderPtr build() = 0;
    virtual void reserved() {}
    virtual void setExtent(int) {}
    virtual void setVisible(bool) {}
    virtual void setGridSize(const QSize &) {}
    virtual void resize(const QSizeF &) {}
    virtual void setDateMapper(const DateMapper *) {}
};

class NullHeaderBuilder : public ViewHeaderBuilder
{
public:
    explicit NullHeaderBuilder(Qt::Orientation orientation) : m_orientation(orientation) {}
    ViewHeaderPtr build() override;

private:
    Qt::Orientation m_orientation;
};

// Day names across the top of a schedule view, long or short to fit.
class DayOfWeekHeaderBuilder : public ViewHeaderBuilder
{
public:
    explicit DayOfWeekHeaderBuilder(const QFont &font = QFont());

    ViewHeaderPtr build() override;
    void setVisible(bool visible) override;
    void setGridSize(const QSize &size) override;
    void resize(const QSizeF &size) override;
    void setDateMapper(const DateMapper *mapper) override;
    void setMargins(int first, int second)
    {
        m_margin1 = first;
        m_margin2 = second;
    }
    int nameFormat() const { return m_nameFormat; }
    std::pair<int, int> margins() const { return {m_margin1, m_margin2}; }

private:
    void fill();
    void relabel();

    ViewHeaderPtr m_header;
    QSize m_gridSize{1, 1};
    QDate m_firstDate;
    int m_nameFormat = QLocale::LongFormat;
    int m_margin1 = 5;
    int m_margin2 = 5;
    QFontMetricsF m_metrics;
};

// Clock times down the side of a schedule view, as many as fit.
class TimeOfDayHeaderBuilder : public ViewHeaderBuilder
{
public:
    explicit TimeOfDayHeaderBuilder(const QFont &font = QFont());

    ViewHeaderPtr build() override;
    void setVisible(bool visible) override;
    void resize(const QSizeF &size) override;
    double labelHeight() const { return m_labelHeight; }
    double totalHeight() const { return m_totalHeight; }

    // The number of labels for a ratio of height to label height.
    static int labelCount(double ratio);

private:
    void fill();

    ViewHeaderPtr m_header;
    double m_labelHeight = 0;
    double m_totalHeight = 0;
    int m_margin = 2;
    QFontMetricsF m_metrics;
};

namespace Calendar {

// Day names over the month calendar's columns.
class HorizontalHeaderBuilder : public ViewHeaderBuilder
{
public:
    explicit HorizontalHeaderBuilder(const DateMapper *mapper = nullptr);

    ViewHeaderPtr build() override;
    void setExtent(int extent) override;
    void setVisible(bool visible) override;
    void setGridSize(const QSize &size) override;
    void setDateMapper(const DateMapper *mapper) override;
    // 0 none (hidden), 1 one letter, 2 short names, 3 or more long names.
    void setStyle(int style);
    int style() const { return m_style; }

private:
    void fill();
    void relabel();
    QString text(int column) const;

    ViewHeaderPtr m_header;
    int m_columnCount = 0;
    int m_extent = 0;
    QDate m_firstDate;
    int m_style = 2;
};

} // namespace Calendar

// The horizontal and vertical header of a view, each with its builder.
class ViewHeaderCache
{
public:
    ViewHeaderCache();
    virtual ~ViewHeaderCache() = default;

    void setHeaderBuilder(std::unique_ptr<ViewHeaderBuilder> builder);
    ViewHeaderPtr header(Qt::Orientation orientation) const { return slot(orientation).header; }
    ViewHeaderBuilder *builder(Qt::Orientation orientation) const { return slot(orientation).builder.get(); }
    QSize headerExtents() const;

protected:
    virtual void headerInstalled(Qt::Orientation) {}
    virtual void headerAboutToBeReplaced(Qt::Orientation) {}

private:
    struct Slot
    {
        std::unique_ptr<ViewHeaderBuilder> builder;
        ViewHeaderPtr header;
    };
    const Slot &slot(Qt::Orientation o) const { return o == Qt::Horizontal ? m_horizontal : m_vertical; }
    Slot &slot(Qt::Orientation o) { return o == Qt::Horizontal ? m_horizontal : m_vertical; }

    Slot m_horizontal;
    Slot m_vertical;
};

// The weekday name of a header column, counted from the first date shown.
QString columnDayName(const QDate &firstDate, int column, QLocale::FormatType format);
// Short names when any long name of the first min(columns, 7) columns is at
// least as wide as a column (equal within a relative 1e-12), else long ones.
QLocale::FormatType dayNameFormatToFit(const QDate &firstDate, int columns, double columnWidth,
                                       const QFontMetricsF &metrics);

} // namespace Scheduling
