/*
 * Builds the wizard's shared state; m_editor must stay declared before m_userEditor, which
 * receives its address.
 */
#include "orbisk/helpers/controller_configuration/configure_controller_helper_model.h"

ConfigureControllerHelperModel::ConfigureControllerHelperModel(NodeController *controller)
    : m_controller(controller), m_editor(controller), m_userEditor(&m_editor)
{
}
