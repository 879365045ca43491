#pragma once

// Binds the project's controller to a physical one: pick a controller found
// on the network (or by address, or behind a remote site), prepare it when
// it is not ready, shed universes when it cannot carry the patch, and store
// its serial and capacity as one undo step.

#include "orbisk/helpers/assign_controller/assign_controller_helper_model.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

class CloudConnectionHelperModule;
class DiscoveredControllerHelperPage;
class FindDevicePage;
class HelperInfoPage;
class LumekAppEngine;
class PrepareControllerHelperModule;
class ValidatePatchHelperPage;

// The controller page of the assignment: the discovered controllers of the
// application's own model, the find card and the remote-site card.
using AssignControllerHelperPage = DiscoveredControllerHelperPage;

class AssignControllerHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        IntroPage = 0,
        ControllerPage = 1,
        FindPage = 2,
        ValidationPage = 3
    };

    explicit AssignControllerHelper(LumekAppEngine *engine);
    ~AssignControllerHelper() override;

    void addIntroPage(const QString &title, const QString &subtitle);

    void retranslateUi() override;
    bool start() override;
    HelperNavigationMask navigationMask() const override;
    bool finish() override;

    AssignControllerHelperModel *model() { return &m_model; }
    AssignControllerHelperPage *controllerPage() const { return m_controllerPage; }
    FindDevicePage *findPage() const { return m_findPage; }
    ValidatePatchHelperPage *validationPage() const { return m_validationPage; }
    CloudConnectionHelperModule *cloudModule() const { return m_cloudModule; }
    PrepareControllerHelperModule *preparationModule() const { return m_preparationModule; }

private:
    void onDeviceChanged(const NodeKey &key);
    void updateButtons();
    void onControllerNext();
    void onPreparationDone();
    bool onFindFinish();
    bool onFindCancel();
    bool storeCloudConnection();

    AssignControllerHelperModel m_model;
    HelperInfoPage *m_introPage = nullptr;
    AssignControllerHelperPage *m_controllerPage = nullptr;
    CloudConnectionHelperModule *m_cloudModule = nullptr;
    FindDevicePage *m_findPage = nullptr;
    PrepareControllerHelperModule *m_preparationModule = nullptr;
    ValidatePatchHelperPage *m_validationPage = nullptr;
};
