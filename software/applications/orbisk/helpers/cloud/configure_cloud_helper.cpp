#include "orbisk/helpers/cloud/configure_cloud_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/cloud/project_cloud_link.h"
#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/helpers/cloud/cloud_connection_helper_module.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_objects/project_cloud_connection.h"
#include "tarnix_core/archive/database.h"

ConfigureCloudHelper::ConfigureCloudHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent), m_engine(engine),
      m_module(new CloudConnectionHelperModule(this, engine))
{
    m_module->setCommitHandler([this] {
        // An unchanged connection is refused by the command; the wizard
        // closes as accepted either way.
        m_engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(m_module->connection(), m_engine));
        return true;
    });
}

bool ConfigureCloudHelper::start()
{
    // A project without the record (or with an empty one) starts from no
    // connection.
    const Archive::ObjectPtr<Archive::ObjectBase> record =
        Archive::getObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, 0);
    m_module->start(CloudConnectionLink::heldBy(record.get()));
    return true;
}

void ConfigureCloudHelper::retranslateUi()
{
    setHeaderText(tr("Configure Remote Site connection"));
    m_module->retranslate();
    HelperWidget::retranslateUi();
}
