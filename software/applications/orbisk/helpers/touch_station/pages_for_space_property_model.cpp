/*
 * Presents the page and option flags of several spaces as single values, and turns each edit into
 * an undo command. A property id packs the page type and the option into one integer. refresh
 * reads the flags from the coordinator and folds them into one Aggregate per property, which value
 * then hands out. Commands change the coordinator, whose spacePagesChanged signal leads back to
 * refresh.
 */
#include "orbisk/helpers/touch_station/pages_for_space_property_model.h"

#include "orbisk/helpers/touch_station/page_model_coordinator.h"

#include "lx_objects/interface/touch_pages.h"

#include "tarnix_core/tarnix_app/generic_command.h"

#include <QCoreApplication>
#include <QUndoStack>

// Type 3 with option 2 gives 3 | 131072 = 131075. A missing option and option 0 give the same id.
int32_t pagePropertyId(Touch::PageTemplateType type, std::optional<int> option)
{
    return int32_t(type) | (option.value_or(0) << 16);
}

std::pair<Touch::PageTemplateType, std::optional<int>> splitPagePropertyId(int32_t id)
{
    const auto type = Touch::PageTemplateType(id & 0xff);
    // 65536 is 1 << 16, so a smaller id carries no option bits. For 131075 the low byte gives type
    // 3 and the shift gives option 2.
    if (id < 65536)
        return {type, std::nullopt};
    return {type, id >> 16};
}

// Mixed is final: true, true, false goes from One to One to Mixed, and no later value leads out of
// it. toVariant then yields an invalid QVariant, the same as for None.
void PagesForSpacePropertyModel::Aggregate::add(bool v)
{
    if (state == None) {
        state = One;
        value = v;
    } else if (state == One && value != v) {
        state = Mixed;
    }
}

PagesForSpacePropertyModel::PagesForSpacePropertyModel(PageModelCoordinator *coordinator, QUndoStack *undoStack,
                                                       QObject *parent)
    : AbstractPropertyModel(parent), m_spaceIds(30), m_coordinator(coordinator), m_undoStack(undoStack)
{
    connect(coordinator, &PageModelCoordinator::spacePagesChanged, this, [this] { refresh(); });
    refresh();
}

void PagesForSpacePropertyModel::setSpaceIds(const bitvector &spaceIds)
{
    m_spaceIds = spaceIds;
    refresh();
}

std::vector<int32_t> PagesForSpacePropertyModel::properties() const
{
    std::vector<int32_t> ids;
    for (int type = Touch::FirstStationTemplate; type < Touch::StationTemplatesEnd; ++type) {
        // Options 1 and 2 are listed for each page type. Where Touch::pageTemplateOptions does not
        // offer one, refresh makes no entry and value answers with an invalid QVariant.
        ids.push_back(type);
        ids.push_back(type | (1 << 16));
        ids.push_back(type | (2 << 16));
    }
    return ids;
}

void PagesForSpacePropertyModel::refresh()
{
    // Aggregates only accumulate, so they have to start empty on each pass. With no space chosen
    // the maps stay empty and each property reads as invalid.
    m_pages.clear();
    m_options.clear();
    for (auto id = m_spaceIds.find_first(); id != bitvector::npos; id = m_spaceIds.find_next(id)) {
        const std::set<Touch::PageTemplateType> pages = m_coordinator->spacePages(quint32(id));
        for (int type = Touch::FirstStationTemplate; type < Touch::StationTemplatesEnd; ++type)
            m_pages[Touch::PageTemplateType(type)].add(pages.count(Touch::PageTemplateType(type)) > 0);
        for (const auto &entry : m_coordinator->spacePageOptions(quint32(id)))
            for (const qint32 option : Touch::pageTemplateOptions(entry.first))
                m_options[entry.first][option].add((entry.second & quint32(option)) != 0);
    }
    // Announced only after both maps are complete, since a listener may call value at once.
    for (const int32_t id : properties())
        emitValueChanged(id);
}

QVariant PagesForSpacePropertyModel::value(int32_t id) const
{
    const auto split = splitPagePropertyId(id);
    if (!split.second || *split.second == 0) {
        const auto found = m_pages.find(split.first);
        return found == m_pages.end() ? QVariant() : found->second.toVariant();
    }
    const auto type = m_options.find(split.first);
    if (type == m_options.end())
        return QVariant();
    const auto option = type->second.find(*split.second);
    return option == type->second.end() ? QVariant() : option->second.toVariant();
}

bool PagesForSpacePropertyModel::setValue(int32_t id, const QVariant &value)
{
    const bool on = value.toBool();
    const int option = id >> 16;
    const auto type = Touch::PageTemplateType(id & 0xff);
    // Option 0 in the upper bits means the page itself, matching pagePropertyId.
    if (option == 0)
        pushEnablePageCommand(type, on);
    else
        pushPageOptionCommand(type, option, on);
    // The coordinator emits nothing when a command changes nothing, so this call makes sure the
    // view is told the current value even then.
    refresh();
    return true;
}

void PagesForSpacePropertyModel::pushEnablePageCommand(Touch::PageTemplateType type, bool enable)
{
    // The old state is kept per space, because a mixed selection cannot be restored from one flag.
    std::map<quint32, bool> before;
    for (auto id = m_spaceIds.find_first(); id != bitvector::npos; id = m_spaceIds.find_next(id))
        before[quint32(id)] = m_coordinator->spacePages(quint32(id)).count(type) > 0;
    PageModelCoordinator *coordinator = m_coordinator;
    const QString text = enable ? QCoreApplication::translate("AbstractPropertyModel", "Enable page")
                                : QCoreApplication::translate("AbstractPropertyModel", "Disable page");
    // QUndoStack::push runs the redo function at once, so setValue makes no change of its own.
    // Undo goes space by space and emits one signal for each space that really changes.
    m_undoStack->push(makeGenericCommand(
        [this, coordinator, type, enable] { coordinator->setSpacePagesEnabled(m_spaceIds, type, enable); },
        [coordinator, type, before] {
            for (const auto &space : before)
                coordinator->setSpacePageEnabled(space.first, type, space.second);
        },
        text));
}

void PagesForSpacePropertyModel::pushPageOptionCommand(Touch::PageTemplateType type, int option, bool on)
{
    std::map<quint32, bool> before;
    for (auto id = m_spaceIds.find_first(); id != bitvector::npos; id = m_spaceIds.find_next(id)) {
        const auto options = m_coordinator->spacePageOptions(quint32(id));
        const auto found = options.find(type);
        // A space whose page is off reads as false here. Undo passes that to setSpacePageOption,
        // which skips spaces without the page.
        before[quint32(id)] = found != options.end() && (found->second & quint32(option)) != 0;
    }
    PageModelCoordinator *coordinator = m_coordinator;
    const QString text = on ? QCoreApplication::translate("AbstractPropertyModel", "Enable page option")
                            : QCoreApplication::translate("AbstractPropertyModel", "Disable page option");
    m_undoStack->push(makeGenericCommand(
        [this, coordinator, type, option, on] { coordinator->setSpacePagesOption(m_spaceIds, type, option, on); },
        [coordinator, type, option, before] {
            for (const auto &space : before)
                coordinator->setSpacePageOption(space.first, type, option, space.second);
        },
        text));
}
