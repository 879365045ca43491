#pragma once

#include "lx_engine/appengine/gui_features_manager.h"

#include <array>
#include <memory>

class LumekAppEngine;
class QAction;

// The actions that open the wizards, fetched by index by the menus, tool bars,
// panels and property models; each starts its wizard from the event loop.
class HelperLaunchActions : public GuiFeatureListener
{
public:
    enum ActionId {
        ConfigureCanvas,
        ConfigureFixtureLibrary,
        ConfigureGuiFeatures,
        ConfigureInteractions,
        ConfigureOutputs,
        ConfigureSimpleEthernetApi,
        ConfigureTags,
        EditProjectProperties,
        ConfigureSchedule,
        SetLocation,
        TagSelectedScenes,
        TagSelectedSpaces,
        TagScenes,
        ActionCount
    };

    explicit HelperLaunchActions(LumekAppEngine *engine);
    ~HelperLaunchActions() override;

    // index 0 to 12.
    QAction *action(int index) const { return m_actions[size_t(index)].get(); }
    // The wizard an action starts.
    static QString wizardName(int index);

    void retranslate();
    void updateIcons();
    void showProjectActions();
    void hideProjectActions();

    void featuresChanged() override;

private:
    void launch(int index) const;

    LumekAppEngine *m_engine;
    std::array<std::unique_ptr<QAction>, ActionCount> m_actions;
};
