/*
 * Joins the tagging widget, the undo scope and the wizard frame into a wizard with one page. The
 * page's undo manager decides both whether Finish is available and whether leaving needs a
 * question. The wizard holds the engine by value and builds it before the page, whose widget works
 * on the engine's models, and takes the page down first.
 */
#include "orbisk/helpers/scene_tagging/scene_tagging_helper.h"

#include "orbisk/appengine/help_center.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_widget.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include <QHBoxLayout>
#include <QUndoStack>

SceneTaggingHelperPage::SceneTaggingHelperPage(HelperWidget *wizard, HelperPageId id,
                                               SceneTaggingHelperEngine *engine, LumekAppEngine *appEngine)
    : HelperPage(std::make_unique<HelperUndoManager>(appEngine), wizard), m_widget(new SceneTaggingWidget(engine))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_widget);
    // Every toggle, undo and redo decides Finish again.
    connect(undoManager()->stack(), &QUndoStack::indexChanged, this, &HelperPage::validityChanged);
    // The page has to be registered before the wizard makes its id the current page.
    wizard->addPage(id, this);
}

SceneTaggingHelperPage::~SceneTaggingHelperPage() = default;

bool SceneTaggingHelperPage::isComplete() const { return undoManager()->hasUndoableChanges(); }

bool SceneTaggingHelperPage::canLeave(HelperLeaveReason reason)
{
    // Cancel goes through silently when nothing was toggled; otherwise the user must agree to lose
    // the changes.
    if (reason == HelperLeave::Cancel)
        return !undoManager()->hasUndoableChanges() || confirmDiscardChanges();
    // Tests the same condition as isComplete, so Finish is refused here too when there is nothing
    // to keep.
    if (reason == HelperLeave::Finish)
        return undoManager()->hasUndoableChanges();
    return true;
}

SceneTaggingHelper::SceneTaggingHelper(LumekAppEngine *engine, Archive::ArrayId selectionKind, QWidget *parent)
    : HelperWidget(parent), m_appEngine(engine), m_helperEngine(selectionKind, engine)
{
    setContentWidthFraction(0.75);
    m_page = new SceneTaggingHelperPage(this, 0, &m_helperEngine, engine);
    m_page->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    setCurrentPage(0);
    retranslateUi();
}

// Members are destroyed after this body but before the QWidget base deletes its children, so a
// page left to its parent would outlive m_helperEngine.
SceneTaggingHelper::~SceneTaggingHelper()
{
    // The page's views go before the models they show.
    delete m_page;
}

void SceneTaggingHelper::retranslateUi()
{
    setHeaderText(tr("Tag Scenes"));
    HelperWidget::retranslateUi();
}

QString SceneTaggingHelper::finishButtonText() const { return tr("Commit"); }

// Reports the request as handled even when there is no help centre to show the topic.
bool SceneTaggingHelper::showHelp()
{
    if (m_appEngine->helpCenter())
        m_appEngine->helpCenter()->showTopic(QStringLiteral("scene_tagging"));
    return true;
}

QListView *SceneTaggingHelper::sceneView() const { return m_page->taggingWidget()->sceneView(); }

// Null when the project had no tag rows at the time the page was built.
TagsView *SceneTaggingHelper::tagsView() const { return m_page->taggingWidget()->tagsView(); }
