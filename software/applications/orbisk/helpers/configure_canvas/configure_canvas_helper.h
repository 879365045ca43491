#pragma once

// The wizard that sets up the plan's canvas and its background images.
// Every edit reaches the project at once through the wizard's own undo
// stack while the archive records them; Finish leaves them as one undo
// step, Cancel takes them all back.

#include "orbisk/widgets/util/helper/helper_widget.h"

class BackgroundElementPropertyModel;
class BrowseForCanvasImageHelperPage;
class CanvasBackgroundsHelperPage;
class CanvasPropertiesHelperPage;
class EditBackgroundElementScene;
class LumekAppEngine;
class ProjectBackgroundElementModel;
class QUndoStack;
class SetImageClipRectHelperPage;
class SetImageScaleHelperPage;

class ConfigureCanvasHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page { PropertiesPage = 0, BackgroundsPage = 1, BrowsePage = 2, ScalePage = 3, CropPage = 4 };

    explicit ConfigureCanvasHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~ConfigureCanvasHelper() override;

    void retranslateUi() override;
    void nextPage(HelperPageId current) override;
    bool start() override;
    bool finish() override;
    bool cancel() override;
    void updatePalette() override;

    ProjectBackgroundElementModel *backgroundModel() const { return m_backgrounds; }
    BackgroundElementPropertyModel *imageBuffer() const { return m_buffer; }
    EditBackgroundElementScene *editScene() const { return m_scene; }
    CanvasPropertiesHelperPage *propertiesPage() const { return m_propertiesPage; }
    CanvasBackgroundsHelperPage *backgroundsPage() const { return m_backgroundsPage; }
    BrowseForCanvasImageHelperPage *browsePage() const { return m_browsePage; }
    SetImageScaleHelperPage *scalePage() const { return m_scalePage; }
    SetImageClipRectHelperPage *cropPage() const { return m_cropPage; }
    // The id of the page shown, -1 with none.
    HelperPageId currentPageId() const;

private:
    void rollBack();
    void popUndoStack();
    void onEditStarted();

    LumekAppEngine *m_engine;
    QUndoStack *m_stack = nullptr;
    bool m_recording = false;
    ProjectBackgroundElementModel *m_backgrounds = nullptr;
    BackgroundElementPropertyModel *m_buffer = nullptr;
    EditBackgroundElementScene *m_scene = nullptr;
    CanvasPropertiesHelperPage *m_propertiesPage = nullptr;
    CanvasBackgroundsHelperPage *m_backgroundsPage = nullptr;
    BrowseForCanvasImageHelperPage *m_browsePage = nullptr;
    SetImageScaleHelperPage *m_scalePage = nullptr;
    SetImageClipRectHelperPage *m_cropPage = nullptr;
};
