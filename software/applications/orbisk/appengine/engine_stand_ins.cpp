#include "orbisk/appengine/engine_stand_ins.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/project/installed_folders.h"

#include <QSvgRenderer>

void StandIn::record(const char *operation) const
{
    if (EngineLog::active())
        EngineLog::note(QString::fromLatin1(m_name) + QStringLiteral("::") + QString::fromLatin1(operation));
}

void SelectionStandIn::onSelectionChanged(const IdChangeSet &, const IdChangeSet &) { record("onSelectionChanged"); }

void TagSortFilterModel::setTagModel(QAbstractItemModel *model)
{
    setSourceModel(model);
    sort(0);
}

ReadMeDocuments::ReadMeDocuments(AnnouncementDatabase *)
    : StandIn("ReadMeDocuments"),
      readMePath(findInstalledFile(QStringLiteral("readme.html"))),
      newFeaturesPath(findInstalledFile(QStringLiteral("new_features/new_features.html")))
{
}

bool LumekLengthStrategy::setUnit(int unit)
{
    if (unit == m_unit)
        return false;
    m_unit = uint16_t(unit);
    emit unitChanged();
    return true;
}

LumekSelectionManager::LumekSelectionManager(LumekStateMachine *, LumekContextManager *)
    : SelectionManager({{2, 2000}, {7, 1000}, {45, 30}, {48, 150}, {50, 100}})
{
}

PlanSvgRenderers::PlanSvgRenderers() : m_first(std::make_unique<QSvgRenderer>()), m_second(std::make_unique<QSvgRenderer>())
{
}

PlanSvgRenderers::~PlanSvgRenderers() = default;

