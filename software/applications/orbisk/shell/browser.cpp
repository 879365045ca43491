#include "orbisk/shell/browser.h"

#include "orbisk/appengine/engine_stand_ins.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/lumek_selection_bridges.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"

#include "tarnix_widgets/dpi.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

Browser::Browser(LumekAppEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_lists(ListCount, nullptr), m_bridges(ListCount, nullptr)
{
    setObjectName(QStringLiteral("pBrowser"));
    auto *layout = new QVBoxLayout(this);
    auto tr = [](const char *text) { return QCoreApplication::translate("Browser", text); };

    auto *fixtures = new FixtureFilterModel(this);
    fixtures->setSourceModel(engine->fixtures());
    addList<FixtureSelectionModel>(FixtureList, "fixtureList", tr("Fixtures"), fixtures, 259, -1, 260);
    addList<SceneSelectionModel>(SceneList, "sceneList", tr("Scenes"), engine->sceneModel(), 259, 260, 261);
    addList<SpaceSelectionModel>(SpaceList, "spaceList", tr("Spaces"), engine->spaceModel(), 259, -1, 260);
    addList<MediaClipSelectionModel>(MediaClipList, "mediaClipList", tr("Media"), engine->mediaClips(), 259, -1,
                                     260);
    addList<StationSelectionModel>(StationList, "stationList", tr("Stations"), engine->stations(), 259, -1, 260);
    (void)layout;
}

template <class Bridge>
void Browser::addList(List which, const char *name, const QString &title, QAbstractItemModel *source, int primary,
                      int secondary, int tertiary)
{
    auto *label = new QLabel(title, this);
    auto *view = new QListView(this);
    view->setObjectName(QString::fromLatin1(name));
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // The lists take the panel's size; none may make the window larger.
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *sorted = new SpaceChildSortModel(view);
    sorted->setRoles(primary, secondary, tertiary);
    sorted->setSourceModel(source);
    sorted->setDynamicSortFilter(true);
    sorted->sort(0, Qt::AscendingOrder);
    view->setModel(sorted);
    // The view made its own selection model with the model; the bridge
    // takes its place.
    QItemSelectionModel *old = view->selectionModel();
    auto *bridge = new Bridge(m_engine->selectionManager(), sorted, view);
    view->setSelectionModel(bridge);
    if (old)
        old->deleteLater();
    static_cast<QVBoxLayout *>(layout())->addWidget(label);
    static_cast<QVBoxLayout *>(layout())->addWidget(view, 1);
    m_lists[size_t(which)] = view;
    m_bridges[size_t(which)] = bridge;
}

// The panel asks for a usual list width, and for none of it when the window
// must be small.
QSize Browser::sizeHint() const
{
    return QSize(int(dpiScaled(220)), int(dpiScaled(400)));
}

QSize Browser::minimumSizeHint() const
{
    return QSize(int(dpiScaled(60)), 0);
}

void Browser::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    for (LumekSelectionModelBridge *bridge : m_bridges) {
        if (bridge)
            bridge->onSelectionChanged(deselected, selected);
    }
}
