/*
 * Runs a menu page that leads to two edit pages and takes the user back to it after Commit or
 * Cancel. Profile edits gather in a property model owned by the wizard, and a commit turns them
 * into a command on the engine's undo manager. The locale page keeps its own model and pushes its
 * own command. Stored values are read again on start and when a profile edit is cancelled.
 */
#include "orbisk/helpers/project_properties/project_properties_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/project_properties/project_properties_pages.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

ProjectPropertiesHelper::ProjectPropertiesHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent), m_engine(engine)
{
    using namespace HelperButton;
    m_menuPage = new ProjectPropertiesMenuPage(this);
    addPage(MenuPage, m_menuPage);
    // No Cancel here: whatever was committed on the other pages has already been pushed as a
    // command.
    m_menuPage->setButtonMask(Finish);
    // A key that holds no Option becomes 0 and should open nothing, so neither Option may have the
    // value 0.
    connect(m_menuPage, &HelperMenuPage::activated, this, [this](const QVariant &key) {
        const int option = key.canConvert<ProjectPropertiesMenuPage::Option>()
                               ? int(key.value<ProjectPropertiesMenuPage::Option>())
                               : 0;
        if (option == ProjectPropertiesMenuPage::Profile)
            setCurrentPage(ProfilePage);
        else if (option == ProjectPropertiesMenuPage::Locale)
            setCurrentPage(LocalePage);
    });

    m_profileModel = new ProjectProfilePropertyModel(this);
    m_profilePage = new ProjectProfilePropertiesPage(this, m_profileModel);
    addPage(ProfilePage, m_profilePage);
    m_profilePage->setButtonMask(Finish | Cancel);
    // The result of commitProfile() is not used, so an unchanged profile also leads back to the
    // menu.
    m_profilePage->setFinishHandler([this] {
        commitProfile();
        returnToPage(MenuPage);
        return false;
    });
    // The model outlives the visit to the page. Without the reload, discarded texts would still be
    // there the next time it is opened.
    m_profilePage->setCancelHandler([this] {
        loadProfile();
        returnToPage(MenuPage);
        return false;
    });

    m_localePage = new ProjectLocaleEditPage(this, engine);
    addPage(LocalePage, m_localePage);
    m_localePage->setButtonMask(Finish | Cancel);
    m_localePage->setFinishHandler([this] {
        m_localePage->commit();
        returnToPage(MenuPage);
        return false;
    });
    // Needs no reload, because the locale page reads the stored values again in entered().
    m_localePage->setCancelHandler([this] {
        returnToPage(MenuPage);
        return false;
    });
    // Has to come after the pages are made, since it uses m_profilePage without a null check.
    retranslateUi();
}

ProjectPropertiesHelper::~ProjectPropertiesHelper() = default;

bool ProjectPropertiesHelper::start()
{
    loadProfile();
    // A page that is already current is kept.
    if (!currentPage())
        setCurrentPage(MenuPage);
    return true;
}

// If the project has no properties object, the model keeps its present values.
void ProjectPropertiesHelper::loadProfile()
{
    const auto properties = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, uint32_t(0));
    if (properties)
        m_profileModel->setProfile(properties->projectName, properties->author, properties->notes);
}

bool ProjectPropertiesHelper::commitProfile()
{
    // Must come first: the editor that still has the focus may hold text that the model has not
    // received.
    m_profilePage->propertyWidget()->takeEdits();
    // Compared as the project would store it, so a pasted line break that
    // becomes a space again is no change and no undo step.
    ProjectProperties asStored;
    asStored.setProfile(m_profileModel->value(ProjectProfilePropertyModel::ProjectName).toString(),
                        m_profileModel->value(ProjectProfilePropertyModel::Author).toString(),
                        m_profileModel->value(ProjectProfilePropertyModel::Notes).toString());
    using ProfileCommand = SetPropertyCommand<ProjectProperties, ProjectProfile>;
    // setProfile is overloaded, with three strings above and a whole profile here. The declared
    // type picks the overload, which make_unique could not do from the bare name.
    const ProfileCommand::Setter setter = &ProjectProperties::setProfile;
    return m_engine->undoManager()->push(std::make_unique<ProfileCommand>(
        tr("Set Project Profile"), std::vector<Archive::ObjectId>{ProjectProperties::OBJECT_ID}, asStored.profile(),
        setter, [](const ProjectProperties &p) { return p.profile(); }));
}

void ProjectPropertiesHelper::retranslateUi()
{
    setHeaderText(tr("Project Properties"));
    if (undoManager())
        undoManager()->undoText = tr("Project Properties");
    m_profilePage->setFinishButtonText(tr("Commit"));
    HelperWidget::retranslateUi();
}
