#pragma once

// Connects the open project to a remote site: a host around the cloud
// connection module, whose Commit becomes one undo step on the project.

#include "orbisk/widgets/util/helper/helper_widget.h"

class CloudConnectionHelperModule;
class LumekAppEngine;

class ConfigureCloudHelper : public HelperWidget
{
public:
    explicit ConfigureCloudHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    bool start() override;
    void retranslateUi() override;

    CloudConnectionHelperModule *module() const { return m_module; }

private:
    LumekAppEngine *m_engine;
    CloudConnectionHelperModule *m_module;
};
