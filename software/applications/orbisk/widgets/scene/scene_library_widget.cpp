/*
 * Offers three fixed scene kinds in a list and passes clicks and drags on to the scene painter. A
 * source model holds one row per kind, a proxy filters the rows by project feature, and the view
 * shows the proxy. The armed kind is kept in the painter, not in the view: a click changes it
 * there, the painter's signal repaints the view, and the delegate compares each drawn row with it.
 * sceneTypeOf is the shared way to read a row's kind.
 */
#include "orbisk/widgets/scene/scene_library_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/scene_painter.h"

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QVBoxLayout>

int sceneTypeMetaType()
{
    static const int id = qRegisterMetaType<Scene::Type>("Scene::Type");
    return id;
}

quint8 sceneTypeOf(const QModelIndex &index)
{
    QVariant value = index.data(SceneLibraryWidget::SceneTypeRole);
    const int type = sceneTypeMetaType();
    // Conversion is tried on the local copy, so the model's data stays as it is. An invalid index
    // gives an empty variant, which fails here too and yields 0.
    if (value.userType() != type && !value.convert(type))
        return 0;
    return quint8(value.value<Scene::Type>());
}

SceneLibraryProxyModel::SceneLibraryProxyModel(GuiFeaturesManager *features, QObject *parent)
    : QSortFilterProxyModel(parent), GuiFeatureListener(features)
{
    setDynamicSortFilter(true);
    watchFeature(DynamicSceneFeature, true);
    watchFeature(TimelineSceneFeature, true);
}

// Runs for the source rows again whenever featuresChanged invalidates the filter, so a kind
// appears or goes as its feature is switched.
bool SceneLibraryProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    switch (sceneTypeOf(index)) {
    case Scene::Dynamic: return !featureDisabled(DynamicSceneFeature);
    case Scene::TimelineScene: return !featureDisabled(TimelineSceneFeature);
    // Static scenes depend on no feature, and rows without a kind are let through as well.
    default: return true;
    }
}

SceneLibraryView::SceneLibraryView(ScenePainter *painter, QWidget *parent)
    : PainterLibraryView(parent), m_painter(painter)
{
}

// Toggles the painter: with Dynamic armed, a click on Dynamic gives NoType and a click on Static
// gives Static.
void SceneLibraryView::activateIndex(const QModelIndex &index)
{
    if (!index.isValid() || !m_painter)
        return;
    const quint8 type = sceneTypeOf(index);
    m_painter->setSceneType(type == m_painter->sceneType() ? ScenePainter::NoType : type);
}

void SceneLibraryView::startDragIndex(const QModelIndex &index)
{
    if (m_painter && index.isValid())
        m_painter->startDrag(sceneTypeOf(index), this);
}

SceneLibraryDelegate::SceneLibraryDelegate(ScenePainter *painter, QObject *parent)
    : LumekItemDelegate(parent), m_painter(painter)
{
}

void SceneLibraryDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call fills in the option, so the state bits have to be changed after it.
    LumekItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    if (m_painter && sceneTypeOf(index) == m_painter->sceneType())
        option->state |= QStyle::State_Selected;
}

// Takes the engine apart for the other constructor, so the engine must not be null. The painter
// may be: clicks and drags then do nothing.
SceneLibraryWidget::SceneLibraryWidget(LumekAppEngine *engine, QWidget *parent)
    : SceneLibraryWidget(engine->scenePainter(), engine->guiFeaturesManager(), parent)
{
}

SceneLibraryWidget::SceneLibraryWidget(ScenePainter *painter, GuiFeaturesManager *features, QWidget *parent)
    : TranslatableWidget(parent), m_source(new QStandardItemModel(this)),
      m_proxy(new SceneLibraryProxyModel(features, this)), m_view(new SceneLibraryView(painter, this))
{
    setObjectName(QStringLiteral("sceneLibraryWidget"));
    // The order of the rows is fixed here and must match the texts in retranslateUi.
    for (Scene::Type type : {Scene::Static, Scene::Dynamic, Scene::TimelineScene}) {
        auto *item = new QStandardItem;
        item->setData(QVariant::fromValue(type), SceneTypeRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        m_source->appendRow(item);
    }
    m_proxy->setSourceModel(m_source);
    auto *delegate = new SceneLibraryDelegate(painter, this);
    delegate->cardTemplate().layout = CardStyle::CompactRow;
    m_view->setItemDelegate(delegate);
    m_view->setModel(m_proxy);
    // Arming a kind changes no model data, so the view wouldn't repaint by itself. With the
    // viewport as context, the connection ends when the viewport is deleted.
    if (painter)
        connect(painter, &ScenePainter::sceneTypeChanged, m_view->viewport(), [this] { m_view->viewport()->update(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    // Needs the rows to be in the source model already, as it uses the items without a check.
    retranslateUi();
}

SceneLibraryWidget::~SceneLibraryWidget() = default;

void SceneLibraryWidget::retranslateUi()
{
    static const char *const texts[] = {QT_TRANSLATE_NOOP("QWidget", "Static Scene"),
                                        QT_TRANSLATE_NOOP("QWidget", "Dynamic Scene"),
                                        QT_TRANSLATE_NOOP("QWidget", "Timeline")};
    // Goes through the source model rather than the proxy, so kinds hidden at the moment get their
    // new text too.
    for (int row = 0; row < 3; ++row)
        m_source->item(row)->setText(QCoreApplication::translate("QWidget", texts[row]));
}
