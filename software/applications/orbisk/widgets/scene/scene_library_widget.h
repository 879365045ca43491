#pragma once

// The painter panel's scene kinds: a click arms the scene painter with a
// kind, a second click disarms it, a drag places a scene by drag and drop.
// Kinds whose project feature is switched off are hidden.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/painter_library_view.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_objects/scene.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QSortFilterProxyModel>

class LumekAppEngine;
class QStandardItemModel;
class ScenePainter;

Q_DECLARE_METATYPE(Scene::Type)

// The id of the "Scene::Type" meta type, registered on first use.
int sceneTypeMetaType();
// The kind an entry holds; 0 when its value is no kind.
quint8 sceneTypeOf(const QModelIndex &index);

class SceneLibraryProxyModel : public QSortFilterProxyModel, public GuiFeatureListener
{
    Q_OBJECT
public:
    static constexpr int DynamicSceneFeature = 44;
    static constexpr int TimelineSceneFeature = 45;

    explicit SceneLibraryProxyModel(GuiFeaturesManager *features, QObject *parent = nullptr);

    void featuresChanged() override { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

class SceneLibraryView : public PainterLibraryView
{
    Q_OBJECT
public:
    explicit SceneLibraryView(ScenePainter *painter, QWidget *parent = nullptr);

    void activateIndex(const QModelIndex &index) override;

protected:
    void startDragIndex(const QModelIndex &index) override;

private:
    ScenePainter *m_painter;
};

// The armed kind draws selected whatever the view's own selection.
class SceneLibraryDelegate : public LumekItemDelegate
{
    Q_OBJECT
public:
    explicit SceneLibraryDelegate(ScenePainter *painter, QObject *parent = nullptr);

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    ScenePainter *m_painter;
};

class SceneLibraryWidget : public Tarnix::TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    static constexpr int SceneTypeRole = Qt::UserRole + 1;

    explicit SceneLibraryWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    SceneLibraryWidget(ScenePainter *painter, GuiFeaturesManager *features, QWidget *parent = nullptr);
    ~SceneLibraryWidget() override;

    void retranslateUi() override;

    SceneLibraryView *view() const { return m_view; }
    SceneLibraryProxyModel *proxy() const { return m_proxy; }
    QStandardItemModel *source() const { return m_source; }

private:
    QStandardItemModel *m_source;
    SceneLibraryProxyModel *m_proxy;
    SceneLibraryView *m_view;
};
