/*
 * Shows the tags of one tag set through a filtering proxy over the shared tag model and keeps the
 * Add, Edit and Delete actions in step with the list. The proxy hides the default tag where the
 * set does not list it, builds the numbered label and the detail line, and turns an in-place
 * rename into an undo command. The delegate draws that detail line as a subtitle. The widget
 * mirrors the view's selection into a bitvector of object ids, from which the actions are enabled
 * and edit or delete requests are made.
 */
#include "orbisk/helpers/configure_tags/tag_list_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/models/action_helpers.h"

#include "lx_gui/models/tag_model.h"
#include "lx_objects/display_names.h"
#include "lx_objects/flavour_definition.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/startup_constants.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QLocale>

#include <cstdlib>

namespace {

constexpr int ObjectIdRole = TagModel::ObjectIdRole;
constexpr int ArrayIdRole = TagModel::ArrayIdRole;

// Turns an invalid id or a failed read into a null pointer, so callers test the pointer and need
// no exception handling. This matters in the model methods, which Qt calls while painting and
// filtering.
template <class Object> Archive::ObjectPtr<Object> objectOf(Archive::ObjectId id)
{
    if (id == Archive::INVALID_OBJECT)
        return {};
    try {
        return Archive::getObject<Object>(id, 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Gives 0 when the row has no numeric id. That includes the top-level rows of the proxy, for which
// data() returns nothing.
Archive::ObjectId idOf(const QModelIndex &index)
{
    bool ok = false;
    const int id = index.data(ObjectIdRole).toInt(&ok);
    return ok ? Archive::ObjectId(id) : Archive::ObjectId(0);
}

// The translation context is fixed by this string, so changing it would lose the existing
// translations of the texts passed in.
QString proxyText(const char *text) { return QCoreApplication::translate("QSortFilterProxyModel", text); }

// A tag with a clock time shows just that time in the system's short format. Otherwise the event
// name is followed by the offset in minutes: -30 appends " - 30min", and 0 appends nothing. The
// sign comes from the separator, hence the absolute value.
QString astronomicalDetail(const AstroOrActualTimeTag &tag)
{
    if (!tag.isAstronomical())
        return QLocale::system().toString(tag.getActualTime(), QLocale::ShortFormat);
    const size_t kind = tag.astroType();
    // A kind beyond the name table yields an empty name instead of an out-of-range read.
    QString text = kind < AstronomicalEventNames.size()
                       ? QCoreApplication::translate("QObject", AstronomicalEventNames[kind].name.toUtf8())
                       : QString();
    const qint32 offset = tag.getAstroOffset();
    if (offset != 0)
        text += QString(offset > 0 ? QStringLiteral(" + ") : QStringLiteral(" - ")) +
                QString::number(std::abs(offset)) + QStringLiteral("min");
    return text;
}

QString daysDetail(const DaysOfWeekTag &tag)
{
    // Indexed by the tag's day number, so the order must stay with Sunday at 0. Days 1, 3 and 5
    // give "Mon, Wed, Fri".
    static const char *const names[7] = {QT_TRANSLATE_NOOP("QObject", "Sun"), QT_TRANSLATE_NOOP("QObject", "Mon"),
                                         QT_TRANSLATE_NOOP("QObject", "Tue"), QT_TRANSLATE_NOOP("QObject", "Wed"),
                                         QT_TRANSLATE_NOOP("QObject", "Thu"), QT_TRANSLATE_NOOP("QObject", "Fri"),
                                         QT_TRANSLATE_NOOP("QObject", "Sat")};
    QStringList days;
    // Ends at NO_DAY as well as at a negative day, so a tag without days yields an empty string.
    for (int day = tag.firstDay(); day >= 0 && day < DaysOfWeekTag::NO_DAY; day = tag.nextDay(day))
        days << QCoreApplication::translate("QObject", names[day]);
    return days.join(QStringLiteral(", "));
}

} // namespace

TagProxyModel::TagProxyModel(QAbstractItemModel *source, LumekUndoManager *undoManager,
                             const FlavourDefinition *flavour, QObject *parent)
    : QSortFilterProxyModel(parent), undoManager(undoManager), flavour(flavour)
{
    setSourceModel(source);
}

// Only tag rows can be hidden; tag set rows pass at once. A tag is dropped if it is its set's
// default tag and the set does not list that one. If the set can't be read, the row is kept.
bool TagProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    // Asks the source model, where ArrayIdRole holds the object's array id. Through this proxy the
    // same role returns the detail text.
    if (row.data(ArrayIdRole).toUInt() != Tag::ARRAY_ID)
        return true;
    const auto set = objectOf<TagSet>(idOf(sourceParent));
    if (!set)
        return true;
    return set->listsDefaultTag() || qint32(idOf(row)) != set->getDefaultTag();
}

// Top-level rows are tag sets and get no flags, so they can be neither selected nor edited. Tag
// rows become editable, which in-place renaming through setData depends on.
Qt::ItemFlags TagProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemFlags();
    if (!index.parent().isValid())
        return Qt::ItemFlags();
    return QSortFilterProxyModel::flags(index) | Qt::ItemIsEditable;
}

QVariant TagProxyModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !index.parent().isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return tagLabel(index);
    // The editor gets the bare name without the number that the display label puts in front, so
    // the number can't end up in the name.
    case Qt::EditRole: {
        const auto tag = objectOf<Tag>(idOf(index));
        if (!tag || tag->id.name().isEmpty())
            return QVariant();
        return tag->id.name();
    }
    // This role is reused to carry the detail line to TagDelegate. An empty line becomes an
    // invalid value, which tells the delegate to draw no subtitle.
    case ArrayIdRole: {
        const QString detail = detailText(index);
        return detail.isEmpty() ? QVariant() : QVariant(detail);
    }
    default:
        return QSortFilterProxyModel::data(index, role);
    }
}

// Puts the tag's number before the source model's name, as in "3: Evening". The number is 0 when
// the tag can't be read. The name is fetched from the base class because this class's own data()
// would call back into tagLabel.
QString TagProxyModel::tagLabel(const QModelIndex &index) const
{
    const auto tag = objectOf<Tag>(idOf(index));
    const QString name = QSortFilterProxyModel::data(index, Qt::DisplayRole).toString();
    return QString::number(tag ? tag->id.number() : 0) + QStringLiteral(": ") + name;
}

QString TagProxyModel::detailText(const QModelIndex &index) const
{
    // Tag-set rows carry no data through this model; read the set's id at the source.
    return detailText(idOf(mapToSource(index.parent())), idOf(index), QDate::currentDate());
}

// The kind of the set decides which tag class is read and what the line says; kinds not handled
// here have no detail. Taking the date as a parameter makes the result independent of the clock.
QString TagProxyModel::detailText(Archive::ObjectId tagSetId, Archive::ObjectId tagId, const QDate &today) const
{
    const auto set = objectOf<TagSet>(tagSetId);
    if (!set)
        return QString();
    switch (set->getType()) {
    case TagSet::TwentyFourHourRhythm:
        if (const auto tag = objectOf<AstroOrActualTimeTag>(tagId))
            return astronomicalDetail(*tag);
        return QString();
    case TagSet::TypeOfDay:
        if (const auto tag = objectOf<DaysOfWeekTag>(tagId))
            return daysDetail(*tag);
        return QString();
    case TagSet::Season:
        if (const auto tag = objectOf<AnnualEventTag>(tagId))
            return proxyText("Next") + QStringLiteral(": ") + tag->nextDate(today).toString(QStringLiteral("dd MMMM yyyy"));
        return QString();
    // The tag's place in the set's id list is its dial position. Index 0 is the run position and
    // later ones are program positions counted from 0, so index 3 asks for programPositionName(2).
    // A tag outside the list, or a missing flavour, gives no text.
    case TagSet::RotaryDial: {
        const auto &ids = set->tagIds;
        const auto found = std::find(ids.begin(), ids.end(), quint32(tagId));
        if (found == ids.end() || !flavour)
            return QString();
        const int position = int(found - ids.begin());
        const RotaryDialProperties &dial = flavour->rotaryDialProperties();
        return position == 0 ? dial.runPositionName() : dial.programPositionName(position - 1);
    }
    case TagSet::Custom:
        return qint32(tagId) == set->getDefaultTag() ? proxyText("Default") : QString();
    default:
        return QString();
    }
}

// Never writes to the tag directly: a changed name is pushed as an undoable command, and the push
// result is returned. An unchanged name returns false, so closing the editor without a change
// leaves no undo step.
bool TagProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || !index.parent().isValid())
        return false;
    const Archive::ObjectId tagId = idOf(index);
    const QString old = DisplayNames::tagName(qint32(tagId));
    const QString name = value.toString();
    if (name == old || !undoManager)
        return false;
    auto command = std::make_unique<SetPropertyCommand<Tag, QString, const QString &>>(
        proxyText("Set tag name"), std::vector<Archive::ObjectId>{tagId}, name, &Tag::setName,
        [](const Tag &tag) { return tag.id.name(); }, false, -1);
    return undoManager->push(std::move(command));
}

void TagDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const QVariant detail = index.data(ArrayIdRole);
    if (!detail.isValid())
        return;
    card.subtitle = detail.toString();
    card.flags |= CardStyle::ShowSubtitle;
    card.subtitlePlacement = CardStyle::Below;
}

// Wires view, proxy and actions together. The order matters: the model is set before the selection
// model is used, and the texts and action states come last.
TagListWidget::TagListWidget(LumekAppEngine *engine, QWidget *parent)
    : ObjectViewWidget(new QListView, this), selection(200), appEngine(engine)
{
    setParent(parent);
    qRegisterMetaType<Archive::ObjectId>("Archive::ObjectId");
    QAbstractItemView *list = view();
    list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        bool ok = false;
        const int id = index.data(ObjectIdRole).toInt(&ok);
        if (!ok)
            emit editTag(0);
        else if (id != -1)
            emit editTag(Archive::ObjectId(id));
    });
    action(DeleteAction)->setVisible(true);
    action(EditAction)->setVisible(true);
    connect(this, &ObjectViewWidget::addNewItem, this, &TagListWidget::newTag);
    connect(this, &ObjectViewWidget::editItems, this, [this] { editSelectedTag(); });
    connect(this, &ObjectViewWidget::deleteItems, this, [this] { deleteSelectedTags(); });

    TagModel *tags = engine ? engine->tagModel() : nullptr;
    // Built before the connections below. Qt runs slots in connection order, so the proxy has
    // already processed a source change when this widget's slots look at its rows.
    proxy = std::make_unique<TagProxyModel>(tags, engine ? engine->undoManager() : nullptr,
                                            engine ? engine->flavour() : nullptr);
    setModel(proxy.get(), QModelIndex());
    setItemDelegate(new TagDelegate(list));
    if (tags) {
        connect(tags, &QAbstractItemModel::modelReset, this, &TagListWidget::updateAddAction);
        connect(tags, &QAbstractItemModel::rowsRemoved, this, &TagListWidget::updateAddAction);
        connect(tags, &QAbstractItemModel::layoutChanged, this, &TagListWidget::updateSelection);
        connect(tags, &QAbstractItemModel::rowsMoved, this, &TagListWidget::resetAfterMove);
        // Queued behind the proxy's own handling, so the new row is mapped.
        connect(tags, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &parent, int first, int) { selectInsertedTag(parent, first); });
    }
    // Connected after setModel because a Qt view gets a new selection model along with a new
    // model; giving the view another model later would leave this connection on the old one.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TagListWidget::updateSelection);
    retranslateUi();
    updateAddAction();
}

TagListWidget::~TagListWidget()
{
    // The view goes with the base; it must not keep a model that dies first.
    view()->setModel(nullptr);
}

// Maps the set's source index into the proxy and makes it the list's root. Without an engine or
// tag model the root stays invalid, and listedRows then counts 0.
void TagListWidget::setTagSet(Archive::ObjectId tagSetId)
{
    QModelIndex root;
    if (appEngine && appEngine->tagModel())
        root = proxy->mapFromSource(appEngine->tagModel()->indexForTagSet(tagSetId));
    setRootIndex(root);
    updateAddAction();
}

void TagListWidget::setAddRemoveEnabled(bool enabled)
{
    addRemoveEnabled = enabled;
    updateAddAction();
}

// Counts proxy rows, so a hidden default tag counts neither towards the maximum nor towards the
// tags that must remain.
int TagListWidget::listedRows() const
{
    const QModelIndex root = rootIndex();
    return root.isValid() ? proxy->rowCount(root) : 0;
}

// Ten listed tags turn Add off; without a valid root only addRemoveEnabled decides. It ends in
// updateSelection because Delete depends on the same flag and row count.
void TagListWidget::updateAddAction()
{
    const bool enabled = rootIndex().isValid() ? listedRows() != MAX_TAGS && addRemoveEnabled : addRemoveEnabled;
    action(AddAction)->setEnabled(enabled);
    updateSelection();
}

// Rebuilds the id set from scratch from the view's selected rows, then derives the Edit and Delete
// states from it.
void TagListWidget::updateSelection()
{
    selection.reset();
    for (const QModelIndex &index : selectedIndexes()) {
        bool ok = false;
        const uint id = index.data(ObjectIdRole).toUInt(&ok);
        selection.setBit(ok ? id : 0, false);
    }
    const int rows = listedRows();
    const int n = int(selection.count());
    // At least two listed tags must remain. With five rows, three selected ones may be deleted,
    // four may not. With no valid root the row count is 0, so Delete stays off.
    action(DeleteAction)->setEnabled(addRemoveEnabled && n >= 1 && rows - n >= 2);
    action(EditAction)->setEnabled(n == 1);
}

void TagListWidget::editSelectedTag()
{
    // With exactly one bit set, the position of the first set bit is the id of the selected tag.
    const auto first = selection.find_first();
    if (first != bitvector::npos && selection.count() == 1)
        emit editTag(Archive::ObjectId(first));
}

void TagListWidget::deleteSelectedTags()
{
    // Checks the action's state again, so the rule that two tags must remain also holds when the
    // request does not come from the action itself.
    if (!appEngine || selection.none() || !action(DeleteAction)->isEnabled())
        return;
    // The whole selection goes into one command instead of one per tag.
    appEngine->undoManager()->push(std::make_unique<DeleteTagsCommand>(appEngine, selection));
}

// The arguments are source model indexes, so the list's root is mapped to the source for the
// comparison; insertions into other tag sets are ignored. When several rows arrive at once, only
// the first is selected.
void TagListWidget::selectInsertedTag(const QModelIndex &parent, int first)
{
    const QModelIndex root = rootIndex();
    if (!root.isValid() || !parent.isValid() || parent != proxy->mapToSource(root))
        return;
    const QModelIndex row = proxy->mapFromSource(parent.model()->index(first, 0, parent));
    // Invalid when the filter hides the new row, as it may with a default tag. The actions are
    // refreshed even then.
    if (row.isValid()) {
        QItemSelectionModel *model = view()->selectionModel();
        model->select(row, QItemSelectionModel::ClearAndSelect);
        model->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        view()->scrollTo(row, QAbstractItemView::EnsureVisible);
    }
    updateAddAction();
}

// Clears the selection and makes the first row current without selecting it, so keyboard
// navigation starts at the top while Edit and Delete stay off.
void TagListWidget::resetAfterMove()
{
    view()->clearSelection();
    const QModelIndex root = rootIndex();
    if (root.isValid() && proxy->rowCount(root) > 0)
        view()->selectionModel()->setCurrentIndex(proxy->index(0, 0, root), QItemSelectionModel::NoUpdate);
    view()->scrollToTop();
}

void TagListWidget::retranslateAddAction(QAction *action) { setActionTexts(action, tr("Add"), tr("Create a new tag")); }

void TagListWidget::retranslateEditAction(QAction *action)
{
    setActionTexts(action, tr("Edit"), tr("Modify the selected tag"));
}

void TagListWidget::retranslateDeleteAction(QAction *action)
{
    setActionTexts(action, tr("Delete"), tr("Remove the selected tag from the tag set"));
}
