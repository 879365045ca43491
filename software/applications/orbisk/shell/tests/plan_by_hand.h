#pragma once

// What the runs by hand on a real X server read of the plan and the project
// to know where to point and what the steps left: canvas points on the
// screen, the rooms, the placed fixtures of a type, a room's scenes; and
// the file dialogs of Save and Open answered by typed keys.

#include "real_x_drag.h"
#include "test_x_server.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_model_key.h"
#include "lx_objects/layout.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace PlanByHand {

using Archive::ObjectId;

inline QPoint onScreen(QGraphicsView *plan, const QPointF &planPoint)
{
    return plan->viewport()->mapToGlobal(plan->mapFromScene(planPoint));
}

// A point of the project's canvas, as fractions of its width and height.
inline QPoint canvasAt(QGraphicsView *plan, uint32_t db, double x, double y)
{
    const auto layout = Archive::getObject<Layout>(0, db);
    const QSizeF canvas = layout ? QSizeF(layout->canvas.size) : QSizeF();
    return onScreen(plan, QPointF(canvas.width() * x, canvas.height() * y));
}

inline std::vector<ObjectId> rooms(uint32_t db)
{
    std::vector<ObjectId> found;
    for (auto spaces = Archive::objects<Space>(db); spaces.next();)
        if (spaces->location.spaceId != 0xFFFFFFFF)
            found.push_back(spaces->objectId());
    return found;
}

struct Placed
{
    ObjectId fixture = Archive::INVALID_OBJECT;
    ObjectId instance = Archive::INVALID_OBJECT;
    ObjectId space = Archive::INVALID_OBJECT;
    QPointF at;
};

// Every placed fixture of the type, in the order the project stores them.
inline std::vector<Placed> placedOf(LumekAppEngine *engine, uint32_t db, const FixtureModelKey &key)
{
    std::vector<Placed> found;
    for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();) {
        const auto fixture = Archive::getObject<Fixture>(instances->fixture, db);
        if (!fixture)
            continue;
        const auto model = Archive::getObject<FixtureModel>(fixture->fixtureModelId(), db);
        if (model && model->spec.key == key)
            found.push_back({fixture->objectId(), instances->objectId(), instances->location.spaceId,
                             engine->spaceTransformCache()->mapToPlan(instances->location)});
    }
    return found;
}

inline std::vector<ObjectId> scenesIn(uint32_t db, ObjectId space, int type = Scene::Static)
{
    std::vector<ObjectId> found;
    for (auto scenes = Archive::objects<Scene>(db); scenes.next();)
        if (scenes->type == type && scenes->location.spaceId == space)
            found.push_back(scenes->objectId());
    return found;
}

inline QPointF sceneAt(LumekAppEngine *engine, uint32_t db, ObjectId scene)
{
    const auto found = Archive::getObject<Scene>(scene, db);
    return found ? engine->spaceTransformCache()->mapToPlan(found->location) : QPointF();
}

// The shortcut that opens a file dialog pressed in the window; once the
// dialog shows (its own loop runs inside the wait) it is photographed, the
// path is typed into it and Return pressed ("type" takes every word after
// it, so the key is a program of its own). A dialog left unanswered is
// closed.
inline void throughFileDialog(QWidget *window, const QString &shortcut, const QString &title, const QString &path,
                              const std::function<void()> &photograph)
{
    std::unique_ptr<WidgetTestSupport::TiedProcess> typist, accept;
    int returns = 0;
    QElapsedTimer sinceReturn;
    QElapsedTimer shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->windowTitle() != title || !modal->isVisible())
            return;
        if (!typist) {
            // Keys reach the dialog once it holds the keyboard.
            if (!modal->isActiveWindow())
                return;
            shown.start();
            typist = std::make_unique<WidgetTestSupport::TiedProcess>();
            photograph();
            typist->start(QStringLiteral("xdotool"), {QStringLiteral("sleep"), QStringLiteral("0.3"),
                                                      QStringLiteral("type"), QStringLiteral("--delay"),
                                                      QStringLiteral("5"), path});
        } else if (typist->state() == QProcess::NotRunning &&
                   (!accept ||
                    (accept->state() == QProcess::NotRunning && returns < 3 && sinceReturn.elapsed() > 3000))) {
            // On a slow run the name field's completer may take the first
            // Return; a dialog still shown seconds later gets another.
            ++returns;
            sinceReturn.start();
            accept = std::make_unique<WidgetTestSupport::TiedProcess>();
            accept->start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        } else if (shown.elapsed() > 30000) {
            ADD_FAILURE() << "the dialog took no path: " << title.toStdString();
            modal->close();
        }
    });
    watcher.start(100);
    RealXDrag::Hand::run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()),
                          QStringLiteral("key"), QStringLiteral("--clearmodifiers"), shortcut, QStringLiteral("sleep"),
                          QStringLiteral("0.3")});
    EXPECT_TRUE(RealXDrag::Hand::within([&] { return accept && !QApplication::activeModalWidget(); }, 40000))
        << "no dialog, or one still open: " << title.toStdString();
    watcher.stop();
    for (auto *process : {typist.get(), accept.get()}) {
        if (process && !process->waitForFinished(10000))
            process->kill();
        if (process) {
            EXPECT_EQ(process->exitCode(), 0) << process->readAll().toStdString();
        }
    }
    RealXDrag::Hand::settle();
}

} // namespace PlanByHand
