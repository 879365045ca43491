#include "orbisk/helpers/configure_canvas/configure_canvas_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/browse_for_canvas_image_helper_page.h"
#include "orbisk/helpers/configure_canvas/canvas_backgrounds_helper_page.h"
#include "orbisk/helpers/configure_canvas/canvas_properties_helper_page.h"
#include "orbisk/helpers/configure_canvas/edit_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/project_background_element_model.h"
#include "orbisk/helpers/configure_canvas/set_image_clip_rect_helper_page.h"
#include "orbisk/helpers/configure_canvas/set_image_scale_helper_page.h"
#include "orbisk/property_models/canvas_property_model.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/tarnix_app/edit_undo_command.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QAction>
#include <QUndoStack>

ConfigureCanvasHelper::ConfigureCanvasHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine)
{
    CanvasPropertyModel *canvas = engine->projectCanvasPropertyModel();
    m_buffer = new BackgroundElementPropertyModel(canvas, this);
    m_backgrounds = new ProjectBackgroundElementModel(engine, m_buffer, this);
    connect(m_backgrounds, &BackgroundElementModel::editStarted, this, &ConfigureCanvasHelper::onEditStarted);
    connect(m_backgrounds->action(BackgroundElementModel::EditBackgroundAction), &QAction::triggered, this,
            [this] { setCurrentPage(BackgroundsPage); });
    m_scene = new EditBackgroundElementScene(m_buffer, this);

    m_propertiesPage = new CanvasPropertiesHelperPage(this, canvas, m_backgrounds);
    m_backgroundsPage = new CanvasBackgroundsHelperPage(this, canvas, m_backgrounds);
    m_browsePage = new BrowseForCanvasImageHelperPage(this, m_buffer);
    m_scalePage = new SetImageScaleHelperPage(this, canvas, m_buffer, m_scene);
    m_cropPage = new SetImageClipRectHelperPage(this, m_buffer, m_scene);
    using namespace HelperButton;
    const std::pair<HelperPage *, HelperNavigationMask> pages[] = {
        {m_propertiesPage, Finish | Cancel},
        {m_backgroundsPage, Back | Finish | Cancel},
        {m_browsePage, Next | Cancel},
        {m_scalePage, Back | Next | Cancel},
        {m_cropPage, Back | Finish | Cancel}};
    for (int id = 0; id < 5; ++id) {
        addPage(id, pages[id].first);
        pages[id].first->setButtonMask(pages[id].second);
    }
    // Leaving the road of an image edit ends the edit.
    connect(this, &HelperWidget::pageChanged, this, [this](HelperPageId id) {
        if (id < BrowsePage)
            m_backgrounds->cancelEdit();
    });
    updatePalette();
    retranslateUi();
}

ConfigureCanvasHelper::~ConfigureCanvasHelper()
{
    // A wizard closed without Finish or Cancel leaves the project as Cancel
    // would, never a recording left running.
    if (m_recording)
        rollBack();
}

HelperPageId ConfigureCanvasHelper::currentPageId() const
{
    const HelperPage *page = currentPage();
    const HelperPage *const pages[] = {m_propertiesPage, m_backgroundsPage, m_browsePage, m_scalePage, m_cropPage};
    for (int id = 0; id < 5; ++id) {
        if (page && page == pages[id])
            return id;
    }
    return -1;
}

void ConfigureCanvasHelper::onEditStarted()
{
    if (m_backgrounds->count() > 0)
        setCurrentPage(BrowsePage);
    else
        setPageHistory({BackgroundsPage, BrowsePage});
}

void ConfigureCanvasHelper::nextPage(HelperPageId current)
{
    if (current == BrowsePage) {
        const bool noUnit = lengthUnitOf(m_engine->projectCanvasPropertyModel()->value(0)) == Tarnix::UnitNone;
        setCurrentPage(noUnit ? CropPage : ScalePage);
    } else if (current == ScalePage) {
        setCurrentPage(CropPage);
    }
}

bool ConfigureCanvasHelper::start()
{
    m_stack = new QUndoStack(this);
    m_engine->undoManager()->pushStack(m_stack);
    Archive::startRecordingEdits(0);
    m_recording = true;
    return true;
}

void ConfigureCanvasHelper::popUndoStack()
{
    if (m_stack) {
        m_engine->undoManager()->popStack();
        m_stack = nullptr;
    }
}

bool ConfigureCanvasHelper::finish()
{
    if (currentPageId() == CropPage) {
        m_backgrounds->commitEdit();
        if (!returnToPage(BackgroundsPage))
            setCurrentPage(BackgroundsPage);
        return false;
    }
    popUndoStack();
    if (m_recording) {
        m_recording = false;
        auto command = std::make_unique<EditUndoCommand>(Archive::stopRecordingEdits(0), tr("Configure Canvas"));
        m_engine->undoManager()->push(std::move(command));
    }
    return true;
}

bool ConfigureCanvasHelper::cancel()
{
    const HelperPageId current = currentPageId();
    if (current >= BrowsePage) {
        const HelperPageId back = m_backgrounds->count() > 0 ? BackgroundsPage : PropertiesPage;
        if (!returnToPage(back))
            setCurrentPage(back);
        return false;
    }
    rollBack();
    return true;
}

void ConfigureCanvasHelper::rollBack()
{
    popUndoStack();
    if (!m_recording)
        return;
    m_recording = false;
    Archive::EditUndoData recorded;
    bool taken = false;
    try {
        Archive::EditTransaction transaction(0);
        recorded = Archive::stopRecordingEdits(0);
        taken = true;
        Archive::applyEditUndoData(recorded, 0);
        transaction.commit();
    } catch (const Archive::archive_exception &error) {
        if (!taken) {
            try {
                recorded = Archive::stopRecordingEdits(0);
            } catch (const Archive::archive_exception &) {
            }
        }
        const QString text = tr("Configure Canvas");
        if (auto &report = EditHooks::archiveError())
            report(text, error);
        // The edits could not be taken back: they stay, as one step the user
        // can still undo.
        if (!recorded.isEmpty())
            m_engine->undoManager()->push(std::make_unique<EditUndoCommand>(std::move(recorded), text));
    }
}

void ConfigureCanvasHelper::retranslateUi()
{
    setHeaderText(tr("Configure Canvas"));
    m_cropPage->setFinishButtonText(tr("Commit"));
    m_backgrounds->retranslateActions();
    HelperWidget::retranslateUi();
}

void ConfigureCanvasHelper::updatePalette()
{
    m_backgrounds->updatePalette();
    m_buffer->updatePalette();
    m_scene->setCanvasBrush(palette().brush(QPalette::Base));
}
