// The plan a user sees after opening a project that was not made in this
// session: fitted to the window, with the canvas's grid, whatever the file
// kept of its views.
#include "old_project_support.h"
#include "shell_test_support.h"
#include "unanswered_modals.h"

#include "app_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "lx_objects/layout.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/space.h"
#include "lx_objects/user_interface_state.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/plan_transform_controller.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using AppTestSupport::ModalScript;
using namespace OldFiles;

namespace {

using PlanEntries = std::map<quint32, std::pair<quint32, QPointF>>;

// Per-plan view entries as the plan map lays them out.
void planMap(Bytes &w, quint16 version, const PlanEntries &entries)
{
    w.tag(8).u32(quint32(entries.size()));
    for (const auto &entry : entries) {
        // The pair's first number is the scale and its second the position, so {0, {50, (120,
        // 90)}} is layout 0 at scale 50 with its view at (120, 90).
        w.u32(entry.first).tag(165).u32(entry.second.first);
        // The position goes out as two doubles through QDataStream's defaults, 16 big-endian bytes
        // without a tag of its own.
        w.raw([&] {
            QByteArray point;
            QDataStream out(&point, QIODevice::WriteOnly);
            out << entry.second.second.x() << entry.second.second.y();
            return point;
        }());
        // The flag is a field from version 32 on. Records carry no field names, so one byte too
        // many or too few would shift everything read after it.
        if (version >= 32)
            w.b(true);
    }
}

// Called without arguments this writes an empty bar: count 0 and 0xFFFFFFFF as the current tab, a
// number no tab in these tests has.
void tabBar(Bytes &w, const QList<quint32> &tabs = {}, quint32 current = 0xFFFFFFFF)
{
    w.tag(6).u32(quint32(tabs.size()));
    for (quint32 tab : tabs)
        w.u32(tab);
    w.u32(current);
}

// The single view record of files below 67, holding the layout view's tabs
// and entries and nothing else.
QByteArray userInterfaceBody(quint16 version, const QList<quint32> &tabs, quint32 current,
                             const PlanEntries &entries)
{
    Bytes w;
    w.tag(6).u32(0).tag(6).u32(0).tag(7).u32(0);
    // The one part with content. Every other tab bar and plan map in the record is written empty,
    // but still has to be there and in this order, as the reader finds fields by position.
    tabBar(w, tabs, current);
    planMap(w, version, entries);
    tabBar(w);
    tabBar(w);
    planMap(w, version, {});
    // One more tab bar belongs to the record from version 62 on; the version 61 case goes without
    // it.
    if (version >= 62)
        tabBar(w);
    tabBar(w);
    w.tag(8).u32(0);
    tabBar(w);
    w.tag(6).u32(0);
    tabBar(w);
    w.tag(6).u32(0).tag(8).u32(0);
    return w.bytes();
}

// The same tab bar and plan map that userInterfaceBody buries in the middle of its record, here as
// a whole object body for versions that keep the layout view separately.
QByteArray layoutViewBody(quint16 version, const QList<quint32> &tabs, quint32 current, const PlanEntries &entries)
{
    Bytes w;
    tabBar(w, tabs, current);
    planMap(w, version, entries);
    return w.bytes();
}

// The layout of the plan at ObjectId 0 in the stream of the given version.
QByteArray layoutBody(quint16 version, const QSize &size, quint32 gridSpacing, quint32 spaceId = 0)
{
    Bytes w;
    // From 300 on the header is a tag, the number and an empty string, and the space's id follows
    // the canvas; before that the plan holds its own name and no space id. Both version checks in
    // this function must agree, or the body ends too early or too late.
    if (version >= 300)
        w.tag(441).u32(1).s(QString());
    else
        w.u32(1).s(QStringLiteral("Ground floor"));
    canvasRecord(w, version, size, gridSpacing);
    if (version >= 300)
        w.u32(spaceId);
    return w.bytes();
}

class PlanOfOpenedProjects : public ::testing::Test
{
protected:
    ShellTest::UnansweredModals unanswered;
    void SetUp() override
    {
        // The expected scale is computed from the viewport, and that has its real size and scroll
        // bars only once the window is laid out and shown.
        gui()->resize(1280, 800);
        gui()->show();
    }
    // The app comes from ShellTest and is not made by the fixture, so a project left open after a
    // failed ASSERT would reach into the next test.
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    LumekGui *gui() const { return app.engine()->gui(); }
    LumekPlanView *view() const { return gui()->planView(); }
    PlanScene *scene() const { return qobject_cast<PlanScene *>(view()->scene()); }

    bool open(const QString &path)
    {
        // The script has to exist before the open starts, as the open blocks in its modal; it
        // lives to the end of the function and so covers the queued calls as well.
        ModalScript script(2000);
        script.click(QStringLiteral("Ignore"));
        if (!app.openProjectFile(path))
            return false;
        // The fit is queued behind the open.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return true;
    }
    QString written(const QString &name, const OldProject &project)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        writeFile(path, project.pack(folder.path()));
        return path;
    }

    // The plan as drawn: the canvas fitted into the viewport less the view's
    // margins, centred, and its grid lines in the canvas's grid colour.
    void expectFittedWithGrid(const QSize &canvas, quint32 gridSpacing, const QString &png)
    {
        const QRectF r(QPointF(0, 0), QSizeF(canvas));
        EXPECT_EQ(scene()->sceneRect(), r);
        const int extent = view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QRect viewport = view()->viewport()->rect();
        const int margin = 5;
        // A visible scroll bar has already narrowed the viewport, a hidden one has its extent
        // taken off here, so the area is the same either way. With an extent of 15, a viewport of
        // 1000 without the bar gives 1000 - 10 - 15 = 975, and with it 985 - 10 = 975.
        const double areaW = viewport.width() - margin - margin -
                             (view()->verticalScrollBar()->isVisible() ? 0 : extent);
        const double areaH = viewport.height() - margin - margin -
                             (view()->horizontalScrollBar()->isVisible() ? 0 : extent);
        // The tighter side decides. A canvas of 4000 x 3000 (ratio 1.33) in an area of 975 x 600
        // (1.63) is limited by the height: 600 / 3000 = 0.2, which takes 800 of the 975 across.
        double scale = r.width() / r.height() < areaW / areaH ? areaH / r.height() : areaW / r.width();
        // A small canvas is not enlarged: 400 x 300 in that same area would come to 2 and stays at
        // 1.
        scale = qBound(0.01, scale, 1.0);
        EXPECT_NEAR(view()->transform().m11(), scale, 1e-6);
        EXPECT_NEAR(view()->transform().m22(), scale, 1e-6);
        // The viewport's centre is a whole pixel, so two pixels of tolerance are allowed, turned
        // into plan units: at scale 0.2 that is 10.
        const QPointF centre = view()->mapToScene(viewport.center());
        EXPECT_NEAR(centre.x(), r.center().x(), 2 / scale);
        EXPECT_NEAR(centre.y(), r.center().y(), 2 / scale);

        EXPECT_EQ(scene()->gridStyle(), 1);
        EXPECT_EQ(scene()->gridSpacing(), gridSpacing);
        const QImage shot = view()->viewport()->grab().toImage();
        shot.save(QStringLiteral("/tmp/") + png + QStringLiteral(".png"));
        // A major grid line runs down the canvas at every fourth spacing.
        const QPoint line = view()->mapFromScene(QPointF(gridSpacing * 4.0, r.center().y()));
        // Mapping to the viewport rounds, so the line may lie one pixel to either side, and
        // drawing may blend its colour a little, hence the margin per channel.
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            const QColor c = shot.pixelColor(line + QPoint(dx, 0));
            const QColor g = scene()->gridColour();
            found = qAbs(c.red() - g.red()) < 12 && qAbs(c.green() - g.green()) < 12 && qAbs(c.blue() - g.blue()) < 12;
        }
        EXPECT_TRUE(found) << "no grid line at x " << line.x();
    }

    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
};

} // namespace

TEST_F(PlanOfOpenedProjects, ANewProjectSavedAndReopened)
{
    const QString path = folder.path() + QStringLiteral("/new.kmproj");
    ASSERT_TRUE(app.newProject());
    {
        ModalScript script;
        // A project that was never saved asks for a file name; the script answers that dialog with
        // the path.
        script.pick(path);
        ASSERT_TRUE(app.saveProject());
    }
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    ASSERT_TRUE(open(path));
    // Fetched from the reopened project, so the view is measured against the layout it was given
    // and not against fixed default sizes.
    const auto layout = Archive::getObject<Layout>(0, uint32_t(app.project()->dbId()));
    ASSERT_TRUE(layout);
    expectFittedWithGrid(layout->canvas.size, layout->canvas.gridSpacing, QStringLiteral("plan_new_reopened"));
}

TEST_F(PlanOfOpenedProjects, OldVersionsWithoutViewStates)
{
    struct Case
    {
        quint16 version;
        QSize stored;
        quint32 storedSpacing;
        QSize shown;
        quint32 shownSpacing;
    };
    // Files below 300 hold plan lengths in units ten times as coarse: 400 x 300 with a grid of 25
    // opens as 4000 x 3000 with 250. The 465 file is shown as stored.
    const Case cases[] = {
        {61, {400, 300}, 25, {4000, 3000}, 250},
        {250, {400, 300}, 25, {4000, 3000}, 250},
        {465, {4000, 3000}, 250, {4000, 3000}, 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] =
            arrayFile(c.version, {{0, ProjectProperties::TYPE_CODE, propertiesBody(c.version, OldProperties())}});
        old.files[QStringLiteral("layout.wrel")] =
            arrayFile(c.version, {{0, Layout::TYPE_CODE, layoutBody(c.version, c.stored, c.storedSpacing)}});
        const QString path = written(QStringLiteral("v%1.kmproj").arg(c.version), old);
        ASSERT_TRUE(open(path));
        expectFittedWithGrid(c.shown, c.shownSpacing, QStringLiteral("plan_v%1").arg(c.version));
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(PlanOfOpenedProjects, ViewStatesOfOldFilesAreUpgradedAndTheirPlanIsFitted)
{
    // Layout 0 is open as a tab beside layout 7, which the file no longer
    // holds; before 300 a layout view's position was a tenth of today's.
    struct Case
    {
        const char *name;
        quint16 version;
        bool singleRecord; // below 67 one record held every view
        QSize stored;
        quint32 storedSpacing;
        QPointF position; // of layout 0's entry after the open
        bool flag;
    };
    const Case cases[] = {
        {"one record, before 67", 61, true, {400, 300}, 25, {1200, 900}, true},
        {"layout view, before 300", 250, false, {400, 300}, 25, {1200, 900}, true},
        {"layout view, current", 465, false, {4000, 3000}, 250, {120, 90}, true},
    };
    // Layout 7 has a tab, is the current tab and has an entry, yet no Layout object is written for
    // it; the open must drop it from both lists and keep layout 0.
    const PlanEntries entries = {{0, {50, QPointF(120, 90)}}, {7, {20, QPointF(5, 5)}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OldProject old;
        std::vector<Slot> misc = {{0, ProjectProperties::TYPE_CODE, propertiesBody(c.version, OldProperties())}};
        if (c.singleRecord)
            misc.push_back({UserInterfaceState::OBJECT_ID, UserInterfaceState::TYPE_CODE,
                            userInterfaceBody(c.version, {0, 7}, 7, entries)});
        else
            old.files[QStringLiteral("user_interface_state.wrel")] =
                arrayFile(c.version, {{LayoutManagerState::OBJECT_ID, LayoutManagerState::TYPE_CODE,
                                       layoutViewBody(c.version, {0, 7}, 7, entries)}});
        old.files[QStringLiteral("misc.wrel")] = arrayFile(c.version, misc);
        old.files[QStringLiteral("layout.wrel")] =
            arrayFile(c.version, {{0, Layout::TYPE_CODE, layoutBody(c.version, c.stored, c.storedSpacing)}});
        const QString path = written(QStringLiteral("views-%1.kmproj").arg(c.version), old);

        // An ASSERT in here returns from the lambda only; the save, close and second open below
        // still run.
        auto expectViews = [&](const QString &png) {
            // Looked up on each call, as the project opened the second time may have another
            // database id.
            const uint32_t db = uint32_t(app.project()->dbId());
            EXPECT_FALSE(Archive::getObject(0, UserInterfaceState::OBJECT_ID, db));
            const auto layouts = Archive::ObjectPtr<LayoutManagerState>(
                Archive::getObject(35, LayoutManagerState::OBJECT_ID, db));
            ASSERT_TRUE(layouts);
            EXPECT_EQ(layouts->tabs, QList<quint32>{0});
            // Fatal, because the lines below take the first entry without looking whether there is
            // one.
            ASSERT_EQ(layouts->planTransforms.size(), 1u);
            const PlanTransformData &kept = layouts->planTransforms.begin()->second;
            EXPECT_EQ(layouts->planTransforms.begin()->first, 0u);
            EXPECT_EQ(kept.scale, 50u);
            EXPECT_EQ(kept.position, c.position);
            EXPECT_EQ(kept.flag, c.flag);
            // The stored scale of 50 and the position survive as data, but the view drawn from the
            // same project is the fitted one.
            expectFittedWithGrid({4000, 3000}, 250, png);
        };
        ASSERT_TRUE(open(path));
        expectViews(QStringLiteral("plan_views_%1").arg(c.version));
        // Saved, the project is current: nothing is scaled again.
        ASSERT_TRUE(app.saveProject());
        ASSERT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
        ASSERT_TRUE(open(path));
        // A second upgrade would show here, with the position of the older files at (12000, 9000)
        // in place of (1200, 900).
        expectViews(QStringLiteral("plan_views_%1_reopened").arg(c.version));
        ShellTest::closeProjectUnsaved();
    }
}
