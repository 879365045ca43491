// The engine's profile model follows the open project's properties.

#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Edits the stored project properties in a new project's database and checks that the engine's
// profile model passes the change on. The commit makes the edit final, the event loop then runs
// once, and only after that are the model's value and its signal count read.
TEST(EngineProjectProfile, FollowsTheProjectProperties)
{
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    const uint32_t db = uint32_t(app.project()->dbId());
    ProjectProfilePropertyModel &model = *app.engine()->projectProfilePropertyModel();
    // Attached after the project is created, so the count of 1 below covers the edit alone and not
    // signals from opening the project.
    QSignalSpy changed(&model, &AbstractPropertyModel::valueChanged);
    {
        Archive::EditTransaction transaction(db);
        const Archive::ObjectPtr<ProjectProperties> properties(Archive::editObject(0, 0, db));
        ASSERT_TRUE(properties);
        properties->author = QStringLiteral("Night shift");
        transaction.commit();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model.value(ProjectProfilePropertyModel::Author).toString(), "Night shift");
    EXPECT_EQ(changed.count(), 1);
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
}
