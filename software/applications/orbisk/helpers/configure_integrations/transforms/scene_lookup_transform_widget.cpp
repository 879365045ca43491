/*
 * Lets the user map numbered entries to scenes by dragging scene cards from one list onto another,
 * and writes the edits straight into the loaded transform definition. A drag travels as scene ids:
 * the card list asks its model for mime data, and the numbered list's model decodes the payload,
 * checks it against the current database and overwrites entries in place. Clearing an entry goes
 * from the delegate's button to setData on that same model. Both routes end in sceneIdsChanged,
 * which the editor copies into the definition. loadTransform fills the model without that signal,
 * so showing a binding does not edit it.
 */
#include "orbisk/helpers/configure_integrations/transforms/scene_lookup_transform_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/transforms/pair_transform_widgets.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QDrag>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QToolTip>
#include <QtEndian>

#include <algorithm>

const char *const SceneIdsMimeType = "application/x-com-tirnelcontrols-sceneids";

QByteArray encodeSceneIds(const std::vector<Archive::ObjectId> &ids)
{
    // Sized to exactly four bytes per id, so the loop overwrites all of the uninitialized buffer.
    // Ids 1 and 258 become 00 00 00 01 00 00 01 02.
    QByteArray payload(int(ids.size() * 4), Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(payload.data());
    for (Archive::ObjectId id : ids) {
        qToBigEndian<quint32>(quint32(id), out);
        out += 4;
    }
    return payload;
}

std::vector<Archive::ObjectId> decodeSceneIds(const QByteArray &payload)
{
    std::vector<Archive::ObjectId> ids;
    // Integer division leaves out an incomplete last id: 10 bytes give 2 ids, and the last 2 bytes
    // are not read.
    const int count = payload.size() / 4;
    ids.reserve(size_t(count));
    const uchar *in = reinterpret_cast<const uchar *>(payload.constData());
    for (int i = 0; i < count; ++i, in += 4)
        ids.push_back(Archive::ObjectId(qFromBigEndian<quint32>(in)));
    return ids;
}

// ---- The dragged cards

DragEnabledSceneModel::DragEnabledSceneModel(QAbstractItemModel *source, QObject *parent)
    : QIdentityProxyModel(parent)
{
    setSourceModel(source);
}

Qt::ItemFlags DragEnabledSceneModel::flags(const QModelIndex &index) const
{
    // The source's own flags are kept and only dragging is added; the invalid root index stays as
    // the source reports it.
    const Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList DragEnabledSceneModel::mimeTypes() const
{
    return {QString::fromLatin1(SceneIdsMimeType)};
}

// Packs the ids in the order of the given indexes, which later decides the order in which entries
// are filled. The caller takes over the returned object; null means there is nothing to drag.
QMimeData *DragEnabledSceneModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    std::vector<Archive::ObjectId> ids;
    ids.reserve(size_t(indexes.size()));
    // The id is read through this role, so a source model placed under the proxy must supply the
    // scene's id there.
    for (const QModelIndex &index : indexes)
        ids.push_back(Archive::ObjectId(index.data(Qt::UserRole + 1).toUInt()));
    auto *data = new QMimeData;
    data->setData(mimeTypes().first(), encodeSceneIds(ids));
    return data;
}

DraggableCardListView::DraggableCardListView(QWidget *parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setItemDelegate(new LumekItemDelegate(this));
}

// Offers copying only, whatever actions the view passes in: dropMimeData refuses anything else. Qt
// does not sort selectedIndexes, so with several cards the ids may not follow the rows on screen.
void DraggableCardListView::startDrag(Qt::DropActions)
{
    QModelIndexList indexes = selectedIndexes();
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                                 [](const QModelIndex &i) { return !(i.flags() & Qt::ItemIsDragEnabled); }),
                  indexes.end());
    if (indexes.isEmpty() || !model())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    // QDrag takes ownership of the mime data, and Qt deletes the drag object once the operation
    // ends, so neither is deleted here.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// ---- The numbered entries

int SceneLookupModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, or views would walk into them.
    return parent.isValid() ? 0 : int(m_sceneIds.size());
}

// An empty entry has no display text, and that missing text is what tells the delegate to draw the
// empty card.
QVariant SceneLookupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return QVariant();
    const Archive::ObjectId id = m_sceneIds[size_t(index.row())];
    if (id == Archive::INVALID_OBJECT)
        return QVariant();
    return DisplayNames::sceneName(qint32(id));
}

Qt::ItemFlags SceneLookupModel::flags(const QModelIndex &index) const
{
    // Rows take drops but cannot be selected or dragged; the root only takes drops.
    return index.isValid() ? Qt::ItemIsDropEnabled | Qt::ItemIsEnabled : Qt::ItemIsDropEnabled;
}

QStringList SceneLookupModel::mimeTypes() const
{
    return {QString::fromLatin1(SceneIdsMimeType)};
}

// Replaces one entry; the delegate passes INVALID_OBJECT to clear it. Later entries keep their
// numbers: clearing entry 3 leaves entry 4 as 4.
bool SceneLookupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::EditRole)
        return false;
    bool ok = false;
    const uint id = value.toUInt(&ok);
    if (!ok)
        return false;
    m_sceneIds[size_t(index.row())] = Archive::ObjectId(id);
    // The empty role list tells views that any role may have changed.
    emit dataChanged(index, index, {});
    emit sceneIdsChanged(m_sceneIds);
    return true;
}

// Overwrites entries from the row dropped on, one per scene, and never adds rows.
bool SceneLookupModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                    const QModelIndex &parent)
{
    const QString type = QString::fromLatin1(SceneIdsMimeType);
    // Qt passes row -1 when the drop lands on an item, with that item as the parent; another row
    // means a gap between items.
    if (action != Qt::CopyAction || row != -1 || !data || !data->hasFormat(type))
        return false;
    // Only onto a row: a drop beside every row has nowhere to start.
    if (!parent.isValid() || parent.model() != this || parent.row() >= rowCount())
        return false;
    // The payload may come from any program: only this project's scenes land.
    std::vector<Archive::ObjectId> ids = decodeSceneIds(data->data(type));
    const uint32_t db = Archive::currentDatabaseId();
    // Removal happens before the count is taken, so the remaining ids close up: of 5, 9 and 7 with
    // no scene 9, 5 and 7 land on neighbouring entries.
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [db](Archive::ObjectId id) {
                                 return id == Archive::INVALID_OBJECT || !Archive::findObject<Scene>(id, db);
                             }),
              ids.end());
    // The drop counts as handled although no entry changes and no signal goes out.
    if (ids.empty())
        return true;
    const int rows = rowCount();
    // At most one id per row; ids beyond the number of rows are left out. There is at least one
    // row here, since the parent is one of them.
    const int count = std::min(int(std::min<size_t>(ids.size(), size_t(rows))), rows);
    // A run too long for the space below moves up to fit: with 10 rows and 4 ids dropped on row 8,
    // min(8, 6) starts at 6 and fills entries 6 to 9.
    const int start = std::max(0, std::min(parent.row(), rows - count));
    std::copy_n(ids.begin(), count, m_sceneIds.begin() + start);
    emit dataChanged(index(start), index(start + count - 1), {});
    emit sceneIdsChanged(m_sceneIds);
    return true;
}

// A full reset, because the number of entries may change. sceneIdsChanged stays silent, or loading
// a transform would write its own ids back.
void SceneLookupModel::setSceneIds(const std::vector<Archive::ObjectId> &ids)
{
    beginResetModel();
    m_sceneIds = ids;
    endResetModel();
}

// ---- Their cards

namespace {

// The context name is part of the translation key, so these texts are found only under
// QStyledItemDelegate.
QString delegateTr(const char *text)
{
    return QCoreApplication::translate("QStyledItemDelegate", text);
}

} // namespace

SceneLookupItemDelegate::SceneLookupItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    loadIcon();
}

void SceneLookupItemDelegate::loadIcon()
{
    m_delete = themeIcon(QStringLiteral("delete"));
}

// Decides by the display text whether the entry is filled. A filled one shows its number, counted
// from 0, and its scene, such as "0: Evening" for the first row, and has the delete button only
// while hovered.
void SceneLookupItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const QString name = index.data(Qt::DisplayRole).toString();
    if (!name.isEmpty()) {
        card.title = QStringLiteral("%1: %2").arg(index.row()).arg(name);
        if (card.state & QStyle::State_MouseOver) {
            CardStyle::Button button;
            button.id = 0;
            button.icon = m_delete;
            button.state = QStyle::State_Enabled;
            card.buttons = {button};
        }
        return;
    }
    // Without these two states an empty entry counts as neither enabled nor hovered, and with the
    // buttons cleared below there is nothing on it to press.
    card.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver);
    card.title = delegateTr("%1: Empty").arg(index.row());
    card.frameColour = card.palette.color(QPalette::Window);
    card.fillColour = card.palette.color(QPalette::Window);
    card.buttons.clear();
}

bool SceneLookupItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    // A press counts as hovering, since initCardStyle adds the delete button only in that state;
    // otherwise a press could find no button to hit. Working on a copy leaves the caller's option
    // unchanged.
    QStyleOptionViewItem copy(option);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        copy.state |= QStyle::State_MouseOver;
    return handleEvent(event, cardLayout(copy, index), model, index);
}

bool SceneLookupItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    // Laid out as hovered for the same reason as in editorEvent, so the pointer can be tested
    // against the button's rectangle. A negative id in the result means no button was hit.
    QStyleOptionViewItem copy(option);
    copy.state |= QStyle::State_MouseOver;
    const CardStyle card = cardLayout(copy, index);
    const auto hit = cardButtonAt(card, event->pos());
    if (hit.first >= 0 && showActionToolTip(event->globalPos(), nullptr, hit.second.toRect(), hit.first,
                                            view ? view->model() : nullptr, index))
        return true;
    // Off the button, a tooltip still showing from before is taken down.
    QToolTip::hideText();
    return false;
}

// The button id is ignored because initCardStyle makes just one. Clearing goes through setData, so
// the change reaches the definition the way a drop does.
bool SceneLookupItemDelegate::actionPressed(int, QAbstractItemModel *model, const QModelIndex &index)
{
    if (model)
        model->setData(index, uint(Archive::INVALID_OBJECT), Qt::EditRole);
    return true;
}

bool SceneLookupItemDelegate::showActionToolTip(const QPoint &globalPos, QWidget *widget, const QRect &rect, int,
                                                QAbstractItemModel *, const QModelIndex &)
{
    QToolTip::showText(globalPos,
                       actionToolTip(delegateTr("Clear"), QKeySequence(),
                                     delegateTr("Remove %1 scene assignment from mapping")
                                         .arg(QGuiApplication::applicationDisplayName())),
                       widget, rect);
    return true;
}

SceneLookupListView::SceneLookupListView(QWidget *parent)
    : QListView(parent), m_delegate(new SceneLookupItemDelegate(this))
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Overwrite mode makes a drop land on an entry and not between two, which is the only kind
    // dropMimeData accepts.
    setDragDropOverwriteMode(true);
    setItemDelegate(m_delegate);
}

void SceneLookupListView::changeEvent(QEvent *event)
{
    // The delegate holds on to an icon taken from the theme, so a new style needs it loaded again.
    if (event->type() == QEvent::StyleChange)
        m_delegate->loadIcon();
    QListView::changeEvent(event);
}

// ---- The editor

SceneLookupTransformWidget::SceneLookupTransformWidget(LumekAppEngine *engine, QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_scenes(new SceneFilterModel(this)),
      m_lookup(new SceneLookupModel(this)), m_subtitle(new LumekSubtitleLabel(this)),
      m_cardView(new DraggableCardListView(this)), m_lookupView(new SceneLookupListView(this))
{
    // The proxy adds dragging for this editor alone and leaves the engine's scene model as it is.
    m_scenes->setSourceModel(new DragEnabledSceneModel(engine->sceneModel(), this));
    m_scenes->setFilterObject(-1);
    m_cardView->setModel(m_scenes);
    m_lookupView->setModel(m_lookup);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subtitle, 0, 0, 1, 2);
    layout->addWidget(m_cardView, 1, 0);
    layout->addWidget(m_lookupView, 1, 1);
    layout->setRowStretch(1, 1);
    // The definition's ids are replaced as a whole on each change. With no matching definition
    // loaded, edits stay in the model alone.
    connect(m_lookup, &SceneLookupModel::sceneIdsChanged, this, [this](const std::vector<Archive::ObjectId> &ids) {
        if (m_definition)
            m_definition->ids = QVector<quint32>(ids.begin(), ids.end());
    });
    retranslateUi();
}

// Offers the scenes of the space that the binding's target names; without one, both lists are
// disabled. A transform of another kind leaves m_definition null and the numbered list empty.
void SceneLookupTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    m_definition = std::dynamic_pointer_cast<SceneLookupTransformDefinition>(editor->transform());
    const Archive::ObjectId space = integrationKeyObject(editor->binding().target, IntegrationSpacesArray);
    const bool isSpace = space != Archive::INVALID_OBJECT;
    m_scenes->setFilterObject(isSpace ? qint32(space) : -1);
    m_lookup->setSceneIds(m_definition ? std::vector<Archive::ObjectId>(m_definition->ids.begin(), m_definition->ids.end())
                                       : std::vector<Archive::ObjectId>());
    m_cardView->setEnabled(isSpace);
    m_lookupView->setEnabled(isSpace);
}

void SceneLookupTransformWidget::retranslateUi()
{
    m_subtitle->setText(tr("Associate project scenes by dragging onto numbered list."));
}
