#pragma once

// The station pages and options of the chosen spaces as check box
// properties; each change is an undoable step on the page's own stack.

#include "orbisk/helpers/touch_station/touch_page_types.h"

#include "tarnix_core/util/bitvector.h"
#include "tarnix_widgets/property/abstract_property_model.h"

#include <map>
#include <optional>
#include <utility>

class PageModelCoordinator;
class QUndoStack;

// id = type | option << 16; option 0 stands for the page itself.
int32_t pagePropertyId(Touch::PageTemplateType type, std::optional<int> option = std::nullopt);
std::pair<Touch::PageTemplateType, std::optional<int>> splitPagePropertyId(int32_t id);

class PagesForSpacePropertyModel : public AbstractPropertyModel
{
public:
    PagesForSpacePropertyModel(PageModelCoordinator *coordinator, QUndoStack *undoStack, QObject *parent = nullptr);

    void setSpaceIds(const bitvector &spaceIds);
    const bitvector &spaceIds() const { return m_spaceIds; }

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    std::vector<int32_t> properties() const override;

    void refresh();

private:
    // None (no space yet), one value, or mixed.
    struct Aggregate
    {
        enum State { None, One, Mixed } state = None;
        bool value = false;
        void add(bool v);
        QVariant toVariant() const { return state == One ? QVariant(value) : QVariant(); }
    };

    void pushEnablePageCommand(Touch::PageTemplateType type, bool enable);
    void pushPageOptionCommand(Touch::PageTemplateType type, int option, bool on);

    std::map<Touch::PageTemplateType, Aggregate> m_pages;
    std::map<Touch::PageTemplateType, std::map<int, Aggregate>> m_options;
    bitvector m_spaceIds;
    PageModelCoordinator *m_coordinator;
    QUndoStack *m_undoStack;
};
