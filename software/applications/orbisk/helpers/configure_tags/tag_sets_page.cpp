/*
 * Shows the tag sets in a list and turns the user's actions into signals or an undoable delete.
 * The list reads a sort and filter model laid over the engine's tag model. Selection changes are
 * copied into a bitvector indexed by object id, and the edit and delete actions work from that
 * copy. Row changes in the model drive the title and the visibility of the two actions, while the
 * selection drives whether they are enabled.
 */
#include "orbisk/helpers/configure_tags/tag_sets_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/tag_set_delegate.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"

#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/models/tag_model.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag_set.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace {

constexpr uint32_t TAG_SETS_LISTED = 20;
} // namespace

TagSetsPage::TagSetsPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(wizard), selection(TAG_SETS_LISTED), titleLabel(new LumekTitleLabel),
      list(createObjectViewWidget(this)), model(std::make_unique<TagSortFilterModel>()), appEngine(engine)
{
    list->setObjectName(QStringLiteral("tagSetList"));
    connect(list, &ObjectViewWidget::addNewItem, this, &TagSetsPage::createNewTagSet);
    connect(list, &ObjectViewWidget::deleteItems, this, [this] { deleteSelectedTagSets(); });
    // Edit takes the lowest selected id. With nothing selected find_first() gives npos and no
    // signal goes out.
    connect(list, &ObjectViewWidget::editItems, this, [this] {
        const auto first = selection.find_first();
        if (first != bitvector::npos)
            emit editTagSet(Archive::ObjectId(first));
    });
    // A double click uses the row under the pointer, not the stored selection, so it does not
    // depend on the order in which the selection and click signals arrive.
    connect(list->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        bool ok = false;
        const uint id = index.data(TagModel::ObjectIdRole).toUInt(&ok);
        // An index whose id role does not convert to a number is reported as id 0.
        emit editTagSet(Archive::ObjectId(ok ? id : 0));
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleLabel, 0);
    layout->addWidget(list, 1);

    // Without an engine the filter model gets no source, and the page shows its empty state.
    if (engine)
        model->setTagModel(engine->tagModel());
    // Title and visibility depend on the row count alone, so these three signals are enough;
    // changes to the data of existing rows need no handling.
    connect(model.get(), &QAbstractItemModel::rowsInserted, this, &TagSetsPage::updateActionVisibility);
    connect(model.get(), &QAbstractItemModel::rowsRemoved, this, &TagSetsPage::updateActionVisibility);
    connect(model.get(), &QAbstractItemModel::modelReset, this, &TagSetsPage::updateActionVisibility);
    list->setModel(model.get(), QModelIndex());
    auto *delegate = new TagSetDelegate(list->view());
    delegate->setTagSetRole(TagModel::ObjectIdRole);
    list->setItemDelegate(delegate);
    // Must come after the model is set: QAbstractItemView::setModel() installs a new selection
    // model, and a connection made to the earlier one would go quiet.
    connect(list->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TagSetsPage::updateSelection);
    list->retranslateUi();
    updateActionVisibility();
}

TagSetsPage::~TagSetsPage()
{
    // The list outlives this body; it must not keep a model that dies first.
    list->view()->setModel(nullptr);
}

void TagSetsPage::retranslateUi() { updateTitle(); }

void TagSetsPage::retranslateAddAction(QAction *action)
{
    setActionTexts(action, tr("Add"), tr("Create a new tag set"));
}

void TagSetsPage::retranslateEditAction(QAction *action)
{
    setActionTexts(action, tr("Edit"), tr("Modify the selected tag set"));
}

void TagSetsPage::retranslateDeleteAction(QAction *action)
{
    setActionTexts(action, tr("Delete"), tr("Remove the selected tag sets"));
}

// Hides Edit and Delete when the list is empty. The constructor also calls this once, since a
// model that was filled before the connections were made sends no signal.
void TagSetsPage::updateActionVisibility()
{
    const bool any = model->rowCount(QModelIndex()) > 0;
    list->action(ObjectViewWidget::EditAction)->setVisible(any);
    list->action(ObjectViewWidget::DeleteAction)->setVisible(any);
    updateTitle();
}

void TagSetsPage::updateTitle()
{
    titleLabel->setText(model->rowCount(QModelIndex()) > 0 ? tr("Tag sets") : tr("There are no tag sets."));
}

// Rebuilds the selection from scratch instead of applying the difference. With ids 4 and 9
// selected, bits 4 and 9 are set and the count is 2, so Delete is enabled and Edit is not; with id
// 4 alone both are enabled.
void TagSetsPage::updateSelection()
{
    selection.reset();
    for (const QModelIndex &index : list->selectedIndexes()) {
        bool ok = false;
        const uint id = index.data(TagModel::ObjectIdRole).toUInt(&ok);
        selection.setBit(ok ? id : 0, false);
    }
    const size_t n = selection.count();
    list->action(ObjectViewWidget::DeleteAction)->setEnabled(n >= 1);
    list->action(ObjectViewWidget::EditAction)->setEnabled(n == 1);
}

void TagSetsPage::deleteSelectedTagSets()
{
    // The count is checked again here, as is the engine, which the constructor accepts as null.
    const size_t n = selection.count();
    if (n == 0 || !appEngine)
        return;
    const QString text = n == 1 ? tr("Do you want to delete %1?")
                                      .arg(DisplayNames::tagSetName(qint32(selection.find_first())))
                                : tr("Do you want to delete these tag sets?");
    const QVariant answer =
        askQuestion(tr("Delete tag set"), text, {{tr("Cancel"), 3, false}, {tr("Delete"), 4, true}});
    // An invalid answer is treated like Cancel; deletion needs a valid answer that converts to
    // true.
    if (!answer.isValid() || !answer.toBool())
        return;
    // The whole selection goes into a single command, so one undo step covers all the sets deleted
    // together.
    appEngine->undoManager()->push(std::make_unique<DeleteTagSetCommand>(appEngine, selection));
}
