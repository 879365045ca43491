/*
 * Declares a paged wizard whose pages are addressed by fixed numeric ids and whose answers live in
 * shared models rather than in the pages alone. The models, modules and connection are held as
 * members and handed out through plain accessors, so pages and outside callers see the same state.
 * Feature switches are read through one test, and the functions of the chosen fixture types are
 * counted against a fixed limit. At the end the answers are gathered by a const method, which
 * returns a separate initialiser object to the caller.
 */
#pragma once

// The wizard in which a project is described before it exists: profile,
// fixture types, canvas and images, tag-set behaviours, site and
// controller. Nothing is written while it runs; its answers become the
// initialiser the new project is made from.

#include "orbisk/helpers/fixture_library/fixture_model_helper_pages.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/gui_features.h"
#include "lx_objects/value_records.h"

#include <memory>

class BackgroundElementPropertyModel;
class CloudConnection;
class CloudConnectionHelperModule;
class CloudDeviceDiscovery;
class EditBackgroundElementScene;
class FixtureLibrary;
class FixtureModelHelperModel;
class LocationPropertyModel;
class LumekAppEngine;
// Only forward-declared, although makeInitialiser() returns it in a unique_ptr: a caller needs the
// full definition, or the pointer can't be destroyed at the call site.
class LumekProjectInitialiser;
class NewProjectBackgroundElementModel;
class NewProjectBehaviourPage;
class NewProjectCanvasPropertyModel;
class NewProjectControllerPage;
class OnlineFixtureLibraryModel;
class PrepareControllerHelperModule;
class ProjectProfilePropertiesPage;
class ProjectProfilePropertyModel;
class SetImageClipRectHelperPage;

class NewProjectHelper : public HelperWidget
{
    Q_OBJECT

public:
    // The values are written out and skip 2, so the ids are names, not positions: a loop from the
    // first to the last would meet an id without a page name, and the last value is not a page
    // count.
    enum Page {
        ProfilePage = 0,
        FixtureStartPage = 1,
        GenericTypesPage = 3,
        SearchPage = 4,
        OnlinePage = 5,
        DownloadPage = 6,
        CanvasPage = 7,
        BackgroundsPage = 8,
        BrowsePage = 9,
        ScalePage = 10,
        CropPage = 11,
        BehaviourPage = 12,
        LocationMenuPage = 13,
        CityPage = 14,
        LocationPage = 15,
        ControllerPage = 16
    };
    // Lookup ids for featureOn(), which takes a plain int. They are unrelated to the Page values,
    // so the two enums must not be mixed even though both convert to int.
    enum Feature { RemoteSiteFeature = 37, TagsFeature = 42, SchedulingFeature = 43 };
    static constexpr int FunctionLimit = 64;
    // Part of FunctionLimit, not on top of it: 64 - 32 leaves 32 places for other distinct names.
    // A selection with 10 such names counts as 42.
    static constexpr int BuiltInFunctionPlaces = 32;

    explicit NewProjectHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Defined out of line because m_cloudDiscovery points to a type that is incomplete here, and a
    // unique_ptr needs the full type to delete it.
    ~NewProjectHelper() override;

    // The answers, for the application to make the project from.
    std::unique_ptr<LumekProjectInitialiser> makeInitialiser() const;

    void retranslateUi() override;
    void nextPage(HelperPageId current) override;
    QString finishButtonText() const override;
    QString checkpointTitle(HelperPageId id) const override;
    QString checkpointDescription(HelperPageId id) const override;
    bool start() override;
    HelperNavigationMask navigationMask() const override;
    bool finish() override;
    bool cancel() override;
    void updatePalette() override;

    // Distinct function names of the chosen types beyond the built-in kinds,
    // plus the places the built-in kinds always take.
    int functionCount() const;
    // Static and fed with its own library and keys, so a selection can be counted without a
    // wizard.
    static int countFunctions(const FixtureLibrary *library, const QList<FixtureModelKey> &keys);
    // Each state other than Disabled counts as on, so a caller that must tell the remaining states
    // apart has to ask features() itself.
    bool featureOn(int id) const { return m_features.getFeature(id) != GuiFeatures::Disabled; }
    HelperPageId currentPageId() const;

    // The pointer members behind these accessors start as null, so a caller during construction
    // gets null for whatever has not been assigned yet.
    ProjectProfilePropertyModel *profileModel() const { return m_profile; }
    NewProjectBackgroundElementModel *backgroundModel() const { return m_backgrounds; }
    BackgroundElementPropertyModel *imageBuffer() const { return m_buffer; }
    NewProjectCanvasPropertyModel *canvasModel() const { return m_canvas; }
    FixtureModelHelperModel *fixtureSelection() const { return m_fixtures; }
    LocationPropertyModel *locationModel() const { return m_location; }
    NewProjectBehaviourPage *behaviourPage() const { return m_behaviourPage; }
    NewProjectControllerPage *controllerPage() const { return m_controllerPage; }
    PrepareControllerHelperModule *preparationModule() const { return m_preparation; }
    CloudConnectionHelperModule *cloudModule() const { return m_cloudModule; }
    // Returns a reference to the member; a caller that must outlive the wizard has to copy the
    // shared_ptr.
    const std::shared_ptr<CloudConnection> &cloudConnection() const { return m_cloud; }
    const QString &controllerSerial() const { return m_controllerSerial; }
    quint32 controllerValue() const { return m_controllerValue; }
    const GuiFeatures &features() const { return m_features; }

private:
    void addPageWith(HelperPageId id, HelperPage *page, HelperNavigationMask buttons, bool locked = false);
    void buildFixturePages();
    void buildCanvasPages();
    void buildLocationPages();
    void buildDevicePages();
    void buildCheckpoints();
    void onEditStarted();
    void onDeviceChanged(const NodeKey &key);
    void onCloudConfigured();
    bool confirmFunctionLimit();

    // Has no default value, unlike the pointers below, so the constructor must set it.
    LumekAppEngine *m_engine;
    ProjectProfilePropertyModel *m_profile = nullptr;
    ProjectProfilePropertiesPage *m_profilePage = nullptr;
    NewProjectBackgroundElementModel *m_backgrounds = nullptr;
    BackgroundElementPropertyModel *m_buffer = nullptr;
    EditBackgroundElementScene *m_scene = nullptr;
    NewProjectCanvasPropertyModel *m_canvas = nullptr;
    FixtureModelHelperModel *m_fixtures = nullptr;
    OnlineFixtureLibraryModel *m_online = nullptr;
    QList<FixtureModelKey> m_downloads;
    LocationPropertyModel *m_location = nullptr;
    SetImageClipRectHelperPage *m_cropPage = nullptr;
    HelperPage *m_locationMenuPage = nullptr;
    HelperPage *m_cityPage = nullptr;
    NewProjectBehaviourPage *m_behaviourPage = nullptr;
    CloudConnectionHelperModule *m_cloudModule = nullptr;
    NewProjectControllerPage *m_controllerPage = nullptr;
    PrepareControllerHelperModule *m_preparation = nullptr;
    std::shared_ptr<CloudConnection> m_cloud;
    // Declared after m_cloud and therefore destroyed before it, so the discovery goes first while
    // the wizard still holds its share of the connection.
    std::unique_ptr<CloudDeviceDiscovery> m_cloudDiscovery;
    QString m_controllerSerial;
    quint32 m_controllerValue = 0;
    GuiFeatures m_features;
};
