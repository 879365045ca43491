#pragma once

#include "tarnix_widgets/property/abstract_property_model.h"

#include "tarnix_core/settings/preferences.h"

#include <map>

class LumekPreferences;
class QAction;

// Lets property widgets edit the theme, the beta-release notice and the
// default fade time; no undo step, since preferences are not project data.
class PreferencesPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    explicit PreferencesPropertyModel(LumekPreferences &preferences);

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    Flags flags(int32_t id) const override;
    std::vector<int32_t> properties() const override;

    // Where the version check reads its release feed; while empty the
    // beta-release preference cannot be edited.
    static void setReleaseFeedAddress(const QString &address);
    static QString releaseFeedAddress();

private:
    LumekPreferences &m_preferences;
};

// The application's eleven preferences and the four checkable actions that
// switch the window's panels and grid snapping.
class LumekPreferences : public Preferences
{
    Q_OBJECT
public:
    enum Id : unsigned
    {
        Theme = 0,
        BrowserVisible = 1,
        PropertiesVisible = 2,
        ToolsVisible = 3,
        SnapToGrid = 4,
        CanvasUnits = 5,
        CanvasGridVisible = 6,
        CanvasGridSpacing = 7,
        NotifyBetaReleases = 8,
        DefaultFadeTime = 9,
        TransferProjectAfterUpload = 10
    };

    LumekPreferences();
    ~LumekPreferences() override;

    QAction *action(unsigned id) const;
    PreferencesPropertyModel &propertyModel() { return m_propertyModel; }
    void retranslateActions();
    void updateIcons();

private:
    QAction *createAction(unsigned id);
    void onActionToggled(bool checked);

    PreferencesPropertyModel m_propertyModel;
    std::map<unsigned, QAction *> m_actions;
};
