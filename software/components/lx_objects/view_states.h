/*
 * Declares the state objects of the editor views and the stream helpers they are built from. Two
 * abstract bases share the common parts: one holds the tab bar, the other adds plan transforms to
 * it. The concrete classes supply a type code and a clone, and either inherit read and write,
 * forward them to a helper, or define their own. Read and write of a class must name the same
 * fields in the same order.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/view_state_records.h"

#include "tarnix_core/archive/object_base.h"

#include <QList>
#include <QString>

#include <map>
#include <set>
#include <utility>

// The editor views keep their state in the project so that it reopens as it
// was left. One object per view, in the user_interface_state array.
namespace ViewStates {
constexpr quint32 ARRAY_ID = 35;

using PlanMap = std::map<quint32, PlanTransformData>;
using TimelineMap = std::map<quint32, TimelineTransformData>;
using StringSetMap = std::map<quint32, std::set<QString>>;
using ReportMap = std::map<quint32, std::pair<quint32, quint32>>;

// The shared pieces of the view-state streams.
void readList(InStream &in, QList<quint32> &list, const char *what);
// The overloads differ in element type alone, so the type of the list passed in selects the stored
// width. A reader and writer pair must be called with the same list type.
void writeList(OutStream &out, const QList<quint32> &list);
void readList(InStream &in, QList<quint16> &list, const char *what);
void writeList(OutStream &out, const QList<quint16> &list);
void readList(InStream &in, QList<qint32> &list, const char *what);
void writeList(OutStream &out, const QList<qint32> &list);
void readTabBar(InStream &in, QList<quint32> &tabs, quint32 &current);
void writeTabBar(OutStream &out, const QList<quint32> &tabs, quint32 current);
void readPlanMap(InStream &in, PlanMap &map);
void writePlanMap(OutStream &out, const PlanMap &map);
void readTimelineMap(InStream &in, TimelineMap &map);
void writeTimelineMap(OutStream &out, const TimelineMap &map);
void readStringSetMap(InStream &in, StringSetMap &map);
void writeStringSetMap(OutStream &out, const StringSetMap &map);
void readReportList(InStream &in, QList<ReportMap> &list);
void writeReportList(OutStream &out, const QList<ReportMap> &list);
} // namespace ViewStates

// Read and write stay pure here although the tab bar helpers exist, so a derived class has to
// state whether more data follows the tab bar. DaliViewState streams nothing else, while
// TriggerViewState appends its own containers.
class AbstractTabBarState : public Archive::ObjectBase
{
public:
    QList<quint32> tabs;
    quint32 currentTab = 0xFFFFFFFF;

    void read(InStream &in) override = 0;
    void write(OutStream &out) const override = 0;
    quint32 typeCode() const override = 0;

protected:
    void readTabBar(InStream &in);
    void writeTabBar(OutStream &out) const;
};

// Implements the streaming but not typeCode(), so it remains abstract. A subclass that adds fields
// has to override both read and write, or those fields are not stored.
class AbstractPlanState : public AbstractTabBarState
{
public:
    ViewStates::PlanMap planTransforms;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
};

// Stores the same layout as PixelMatrixViewState; the type code and object id are what differ.
class LayoutManagerState : public AbstractPlanState
{
public:
    static constexpr quint32 TYPE_CODE = 261;
    static constexpr quint32 OBJECT_ID = 2;
    quint32 typeCode() const override { return TYPE_CODE; }
    // Overridden in each concrete class because the helper has to be called with the concrete
    // type, and the narrower return type spares callers a cast.
    LayoutManagerState *clone() const override { return cloneWithoutId(*this); }
};

class PixelMatrixViewState : public AbstractPlanState
{
public:
    static constexpr quint32 TYPE_CODE = 265;
    // No two state classes in this header share an OBJECT_ID or a TYPE_CODE; a new class needs
    // values of its own to keep that so.
    static constexpr quint32 OBJECT_ID = 6;
    quint32 typeCode() const override { return TYPE_CODE; }
    PixelMatrixViewState *clone() const override { return cloneWithoutId(*this); }
};

class DaliViewState : public AbstractTabBarState
{
public:
    static constexpr quint32 TYPE_CODE = 266;
    static constexpr quint32 OBJECT_ID = 7;
    void read(InStream &in) override { readTabBar(in); }
    // The tab bar is the whole record. A field added to this class must be appended in both
    // directions, and older streams would need a version test.
    void write(OutStream &out) const override { writeTabBar(out); }
    quint32 typeCode() const override { return TYPE_CODE; }
    DaliViewState *clone() const override { return cloneWithoutId(*this); }
};

class IoMManagerState : public AbstractTabBarState
{
public:
    static constexpr quint32 TYPE_CODE = 330;
    static constexpr quint32 OBJECT_ID = 10;
    void read(InStream &in) override { readTabBar(in); }
    void write(OutStream &out) const override { writeTabBar(out); }
    quint32 typeCode() const override { return TYPE_CODE; }
    IoMManagerState *clone() const override { return cloneWithoutId(*this); }
};

class TriggerViewState : public AbstractTabBarState
{
public:
    static constexpr quint32 TYPE_CODE = 268;
    static constexpr quint32 OBJECT_ID = 9;

    QList<qint32> intList;
    // Present in streams from version 101 on; the tabs and intList come before it.
    std::map<quint32, SourceCodeEditorData> editorStates;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    TriggerViewState *clone() const override { return cloneWithoutId(*this); }
};

class ColourDataState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 259;
    static constexpr quint32 OBJECT_ID = 0;

    // Both lists have the same type and are told apart in the stream by position, listA first.
    QList<quint32> listA;
    QList<quint32> listB;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ColourDataState *clone() const override { return cloneWithoutId(*this); }
};

class BrowserState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 260;
    static constexpr quint32 OBJECT_ID = 1;

    // Kept sorted and free of duplicates by BrowserModelPath's operator<, which compares the path
    // bytes.
    std::set<BrowserModelPath> paths;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    BrowserState *clone() const override { return cloneWithoutId(*this); }
};

class ReportWidgetState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 263;
    static constexpr quint32 OBJECT_ID = 4;

    // The position in the list matters, since the maps carry no identifier of their own.
    QList<ViewStates::ReportMap> reportMaps;

    void read(InStream &in) override { ViewStates::readReportList(in, reportMaps); }
    void write(OutStream &out) const override { ViewStates::writeReportList(out, reportMaps); }
    quint32 typeCode() const override { return TYPE_CODE; }
    ReportWidgetState *clone() const override { return cloneWithoutId(*this); }
};

class ExportWizardState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 264;
    static constexpr quint32 OBJECT_ID = 5;

    ViewStates::StringSetMap stringSets;

    void read(InStream &in) override { ViewStates::readStringSetMap(in, stringSets); }
    void write(OutStream &out) const override { ViewStates::writeStringSetMap(out, stringSets); }
    quint32 typeCode() const override { return TYPE_CODE; }
    ExportWizardState *clone() const override { return cloneWithoutId(*this); }
};

class PatchViewState : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 334;
    static constexpr quint32 OBJECT_ID = 11;

    // A new object starts with five columns, 150 for each except column 6 with 175. Columns 2 and
    // 5 have no entry, and reading replaces the whole map, so lookups have to cope with a missing
    // key.
    std::map<quint16, qint32> columnValues{{1, 150}, {3, 150}, {4, 150}, {6, 175}, {7, 150}};

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PatchViewState *clone() const override { return cloneWithoutId(*this); }
};
