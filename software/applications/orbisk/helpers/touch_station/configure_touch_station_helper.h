/*
 * Declares a multi-page HelperWidget subclass that is built through two static factories, one for
 * a set of existing stations and one for a station model with its location. The station set, the
 * property model and the theme and page coordinators sit next to the page widgets in one object
 * and are handed out by plain getters. Control arrives through the HelperWidget overrides: start,
 * nextPage with the id of the page being left, then finish or cancel.
 */
#pragma once

// The touch station wizard: theme, skins, pages per space, project pages,
// the Welcome page, unlock code and default page of one or more touch
// stations, or of a station it creates where the user placed one. Every
// edit, the creation included, becomes one undo step at Finish.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/space_location.h"
#include "lx_objects/station_records.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <memory>
#include <optional>

class LumekAppEngine;
class PageModelCoordinator;
class SelectProjectPagesPage;
class SelectSkinForTagPage;
class SelectThemePage;
class SetDefaultSkinPage;
class SetSkinMainPage;
class StationSettingsPage;
class ThemeModelCoordinator;
class TouchStationPropertyModel;

class ConfigureTouchStationHelper : public HelperWidget
{
    Q_OBJECT
public:
    // The underlying type is HelperPageId, so an enumerator converts without a cast to the id that
    // nextPage and the checkpoint methods take. Values must stay distinct and not negative,
    // because currentPageId answers -1 when no page is shown.
    enum Page : HelperPageId
    {
        ThemePage = 0,
        SkinPage = 1,
        SpacePagesPage = 2,
        ProjectPagesPage = 3,
        WelcomePage = 4,
        RenamePagesPage = 5,
        SettingsPage = 6,
        TagSetPage = 7,
        DefaultSkinPage = 8,
        SkinForTagPage = 9,
    };

    // The constructor is private, so outside callers have to come through this factory or
    // createForNewStation.
    static std::unique_ptr<ConfigureTouchStationHelper> create(const bitvector &stations, LumekAppEngine *engine,
                                                               QWidget *parent = nullptr);
    static std::unique_ptr<ConfigureTouchStationHelper> createForNewStation(const StationModel &model,
                                                                            const SpaceLocation &location,
                                                                            LumekAppEngine *engine,
                                                                            QWidget *parent = nullptr);
    ~ConfigureTouchStationHelper() override;

    void retranslateUi() override;
    void nextPage(HelperPageId current) override;
    QString checkpointTitle(HelperPageId id) const override;
    QString checkpointDescription(HelperPageId id) const override;
    bool start() override;
    bool finish() override;
    bool cancel() override;
    void updatePalette() override;

    const bitvector &stations() const { return m_stations; }
    // The mode is derived from m_newStation instead of a flag of its own, so the two cannot
    // disagree.
    bool isNewStationMode() const { return m_newStation.has_value(); }
    TouchStationPropertyModel *propertyModel() const { return m_propertyModel; }
    ThemeModelCoordinator *themeCoordinator() const { return m_themeCoordinator; }
    PageModelCoordinator *pageCoordinator() const { return m_pageCoordinator; }
    SelectThemePage *themePage() const { return m_themePage; }
    SetSkinMainPage *skinPage() const { return m_skinPage; }
    SelectProjectPagesPage *projectPagesPage() const { return m_projectPagesPage; }
    StationSettingsPage *settingsPage() const { return m_settingsPage; }
    // The id of the page shown; -1 with none.
    HelperPageId currentPageId() const;

private:
    // Both members are held by value, so the pending station does not depend on the lifetime of
    // the arguments given to createForNewStation.
    struct NewStation
    {
        StationModel model;
        SpaceLocation location;
    };

    ConfigureTouchStationHelper(const bitvector &stations, LumekAppEngine *engine, QWidget *parent);
    void buildPages();
    void setUpProjectStepNavigation();
    void storeProjectPageSelection();
    Archive::ObjectId createStation();
    void deselectNewStation();

    // Has no default initialiser, unlike the pointers below, so the constructor must set it.
    LumekAppEngine *m_engine;
    bitvector m_stations;
    std::optional<NewStation> m_newStation;
    TouchStationPropertyModel *m_propertyModel = nullptr;
    ThemeModelCoordinator *m_themeCoordinator = nullptr;
    PageModelCoordinator *m_pageCoordinator = nullptr;
    SelectThemePage *m_themePage = nullptr;
    SetSkinMainPage *m_skinPage = nullptr;
    SelectProjectPagesPage *m_projectPagesPage = nullptr;
    StationSettingsPage *m_settingsPage = nullptr;
    SetDefaultSkinPage *m_defaultSkinPage = nullptr;
    SelectSkinForTagPage *m_skinForTagPage = nullptr;
};
