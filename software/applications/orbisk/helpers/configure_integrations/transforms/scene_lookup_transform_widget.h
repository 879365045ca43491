/*
 * Declares the parts of a two-list drag editor, which the widget at the end wires together. Ids
 * leave the card list through a proxy model and enter the lookup model, whose rows are the entry
 * numbers. The lookup model is the working copy of the list, and its change signal carries user
 * edits on to the transform definition. The delegate clears entries by calling back into that
 * model.
 */
#pragma once

// The scene lookup editor: the project's scenes as cards dragged onto the
// numbered entries of the lookup, and the models that carry the drag.

#include "orbisk/helpers/configure_integrations/transforms/integration_transform_properties_widget.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/card_action_event_handler.h"

#include "tarnix_core/archive/object_base.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QIdentityProxyModel>
#include <QListView>
#include <QMetaType>

#include <memory>
#include <vector>

class LumekSubtitleLabel;
class SceneFilterModel;
class SceneLookupTransformDefinition;

// Lets the id vector travel in a QVariant, as the argument of sceneIdsChanged does when Qt has to
// store it. Declaring the same type again in another included header would not compile.
Q_DECLARE_METATYPE(std::vector<Archive::ObjectId>)

extern const char *const SceneIdsMimeType;

// Big-endian 32-bit ids, back to back; a partial trailing value is dropped.
QByteArray encodeSceneIds(const std::vector<Archive::ObjectId> &ids);
std::vector<Archive::ObjectId> decodeSceneIds(const QByteArray &payload);

// Puts dragging on top of a scene model; the source is neither owned nor altered.
class DragEnabledSceneModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit DragEnabledSceneModel(QAbstractItemModel *source, QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
};

class DraggableCardListView : public QListView
{
    Q_OBJECT
public:
    explicit DraggableCardListView(QWidget *parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

// Row number and entry number are the same. Edits replace ids in place, so the row count changes
// only in setSceneIds.
class SceneLookupModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    void setSceneIds(const std::vector<Archive::ObjectId> &ids);
    const std::vector<Archive::ObjectId> &sceneIds() const { return m_sceneIds; }

signals:
    // Sent after setData and after a drop that stores ids, not after setSceneIds. The reference is
    // to the model's live list, so a receiver that keeps the ids has to copy them.
    void sceneIdsChanged(const std::vector<Archive::ObjectId> &sceneIds);

private:
    // One id per entry; INVALID_OBJECT marks an empty one and keeps its place.
    std::vector<Archive::ObjectId> m_sceneIds;
};

// Draws the entries as cards and answers for the button on them. The class has no Q_OBJECT, so tr
// would not look texts up under its own name.
class SceneLookupItemDelegate : public AbstractLumekItemDelegate,
                                public CardActionEventHandler<QAbstractItemModel *, const QModelIndex &>
{
public:
    explicit SceneLookupItemDelegate(QObject *parent = nullptr);

    // Public because the list view calls it again after a style change.
    void loadIcon();
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    bool actionPressed(int id, QAbstractItemModel *model, const QModelIndex &index) override;
    bool showActionToolTip(const QPoint &globalPos, QWidget *widget, const QRect &rect, int id,
                           QAbstractItemModel *model, const QModelIndex &index) override;

private:
    QIcon m_delete;
};

class SceneLookupListView : public QListView
{
    Q_OBJECT
public:
    explicit SceneLookupListView(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    // A child of the view, since Qt views do not take ownership of their delegate. Held by its own
    // type so that loadIcon can be reached.
    SceneLookupItemDelegate *m_delegate;
};

class SceneLookupTransformWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    SceneLookupTransformWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

    SceneFilterModel *sceneCards() const { return m_scenes; }
    SceneLookupModel *lookupModel() const { return m_lookup; }
    DraggableCardListView *cardView() const { return m_cardView; }
    SceneLookupListView *lookupView() const { return m_lookupView; }

private:
    // The object that the editor's transform() returned, so edits apply to it at once. Null before
    // the first load and when the transform is of another kind.
    std::shared_ptr<SceneLookupTransformDefinition> m_definition;
    SceneFilterModel *m_scenes;
    SceneLookupModel *m_lookup;
    LumekSubtitleLabel *m_subtitle;
    DraggableCardListView *m_cardView;
    SceneLookupListView *m_lookupView;
};
