/*
 * Lets the user choose an end of an interaction in two steps: first a kind of property, then the
 * provider that has it. Each page wraps its model in a natural-order sort and receives the chosen
 * row's KeyRole data through activated. The first page passes a property id on by signal, and the
 * second writes the finished key into the editor. Direction 0 stands for inputs and 1 for outputs
 * throughout. Both models work on their own copy of the property library and stay empty if it
 * cannot be read.
 */
#include "orbisk/helpers/configure_integrations/integration_property_pages.h"

#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/integration_binding_waypoint_widget.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/shell/integration_texts.h"

#include "lx_objects/integrations/integration_property_library.h"
#include "lx_objects/integrations/integration_property_registry.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

namespace {

// One role with two payloads: a QUuid in the property model and an IntegrationPropertyKey in the
// provider model. Each page names it as its data role and must unpack the matching type.
constexpr int KeyRole = 257;

// The pages' lists: cards with a chevron, sorted naturally by their text.
NaturalOrderSortModel *sortedList(HelperListPage *page, QAbstractItemModel *model)
{
    // The page is the parent of both the proxy and the delegate, so they are deleted with it.
    auto *sorted = new NaturalOrderSortModel(page);
    sorted->setCaseSensitivity(Qt::CaseSensitive);
    sorted->setDynamicSortFilter(true);
    sorted->setSourceModel(model);
    sorted->sort(0, Qt::AscendingOrder);
    page->setModel(sorted);
    auto *delegate = new LumekItemDelegate(page);
    delegate->cardTemplate().flags |= CardStyle::ShowChevron;
    page->setItemDelegate(delegate);
    return sorted;
}

} // namespace

// Returns a clone, so the caller's library does not depend on the archive's object afterwards. A
// missing object, one of another type and an archive exception all end in null, which callers must
// be ready for.
std::shared_ptr<const IntegrationPropertyLibrary> readIntegrationPropertyLibrary()
{
    try {
        const auto object = Archive::getObject(IntegrationPropertyLibrary::ARRAY_ID,
                                               IntegrationPropertyLibrary::OBJECT_ID, Archive::currentDatabaseId());
        if (const auto *library = dynamic_cast<const IntegrationPropertyLibrary *>(object.get()))
            return std::shared_ptr<const IntegrationPropertyLibrary>(library->clone());
    } catch (const Archive::archive_exception &) {
    }
    return nullptr;
}

// ---- Properties

IntegrationPropertyModel::IntegrationPropertyModel(QObject *parent)
    : QAbstractListModel(parent), m_library(readIntegrationPropertyLibrary())
{
}

// A flat list has no children, hence 0 for a valid parent. Without a library, or with a direction
// other than 0 or 1, the list is empty too.
int IntegrationPropertyModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_library)
        return 0;
    return m_direction == 0 ? m_library->sources.size() : m_direction == 1 ? m_library->targets.size() : 0;
}

QVariant IntegrationPropertyModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the count for the current direction before propertyAt is asked.
    if (!index.isValid() || index.row() >= rowCount() || !m_library)
        return QVariant();
    const QUuid property = m_library->propertyAt(m_direction, index.row());
    if (role == Qt::DisplayRole)
        return IntegrationPropertyRegistry::nameOf(property);
    if (role == KeyRole)
        return property;
    return QVariant();
}

void IntegrationPropertyModel::setDirection(int direction)
{
    // Returning early avoids a needless reset, which would cost attached views their selection and
    // scroll position.
    if (direction == m_direction)
        return;
    beginResetModel();
    m_direction = direction;
    endResetModel();
}

// ---- Providers

IntegrationPropertyProviderModel::IntegrationPropertyProviderModel(const FlavourDefinition *edition, QObject *parent)
    : QAbstractListModel(parent), m_edition(edition), m_library(readIntegrationPropertyLibrary())
{
    qRegisterMetaType<IntegrationPropertyKey>("IntegrationPropertyKey");
}

int IntegrationPropertyProviderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_keys.size();
}

QVariant IntegrationPropertyProviderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return QVariant();
    const IntegrationPropertyKey &key = m_keys.at(index.row());
    if (role == Qt::DisplayRole)
        return integrationOutputDescription(key, *m_edition);
    if (role == KeyRole)
        return QVariant::fromValue(key);
    return QVariant();
}

void IntegrationPropertyProviderModel::setDirection(int direction)
{
    if (direction == m_direction)
        return;
    beginResetModel();
    // The keys must be replaced between the begin and end calls, so that views never see a row
    // count that does not match the data. Direction and property may be set in either order, as
    // each setter rebuilds from both.
    m_direction = direction;
    rebuild();
    endResetModel();
}

void IntegrationPropertyProviderModel::setProperty(const QUuid &property)
{
    if (property == m_property)
        return;
    beginResetModel();
    m_property = property;
    rebuild();
    endResetModel();
}

// Call only inside a model reset, since it swaps the whole key list without telling the views.
void IntegrationPropertyProviderModel::rebuild()
{
    m_keys = m_library ? m_library->providerKeys(m_direction, m_property) : QList<IntegrationPropertyKey>();
}

// ---- The pages

IntegrationPropertyPage::IntegrationPropertyPage(QWidget *wizard, IntegrationBindingEditor *editor)
    : HelperListPage(wizard), m_waypoints(new IntegrationBindingWaypointWidget(editor, this)),
      m_model(new IntegrationPropertyModel(this))
{
    insertWidget(0, m_waypoints);
    m_sorted = sortedList(this, m_model);
    setDataRole(KeyRole);
    connect(this, &HelperItemViewPage::activated, this,
            [this](const QVariant &data) { emit propertyActivated(data.toUuid()); });
    // Also sets the stage and the title, so the page is consistent before anyone chooses a
    // direction.
    setDirection(0);
    m_waypoints->setStage(IntegrationBindingWaypointWidget::Input);
}

// The direction is stored first because updateTitle reads it. Here 1 means output, and any other
// value is presented as input.
void IntegrationPropertyPage::setDirection(int direction)
{
    m_direction = direction;
    m_model->setDirection(direction);
    m_waypoints->setStage(direction == 1 ? IntegrationBindingWaypointWidget::Output
                                         : IntegrationBindingWaypointWidget::Input);
    updateTitle();
}

void IntegrationPropertyPage::updateTitle()
{
    setTitle(m_direction == 1 ? tr("Select an output type") : tr("Select an input type"));
}

void IntegrationPropertyPage::retranslateUi()
{
    updateTitle();
}

IntegrationPropertyProviderPage::IntegrationPropertyProviderPage(QWidget *wizard, const FlavourDefinition *edition,
                                                                 IntegrationBindingEditor *editor)
    : HelperListPage(wizard), m_editor(editor), m_waypoints(new IntegrationBindingWaypointWidget(editor, this)),
      m_model(new IntegrationPropertyProviderModel(edition, this))
{
    insertWidget(0, m_waypoints);
    m_sorted = sortedList(this, m_model);
    setDataRole(KeyRole);
    connect(this, &HelperItemViewPage::activated, this, &IntegrationPropertyProviderPage::selectProvider);
    m_waypoints->setStage(IntegrationBindingWaypointWidget::Input);
    updateTitle();
}

void IntegrationPropertyProviderPage::setDirection(int direction)
{
    m_direction = direction;
    m_model->setDirection(direction);
    m_waypoints->setStage(direction == 1 ? IntegrationBindingWaypointWidget::Output
                                         : IntegrationBindingWaypointWidget::Input);
    updateTitle();
}

// The title depends on the property as well as the direction, so it is renewed here too.
void IntegrationPropertyProviderPage::setProperty(const QUuid &property)
{
    m_model->setProperty(property);
    updateTitle();
}

// Data that does not hold a key becomes a default-constructed one. The direction decides which end
// is written, and the editor is updated before the signal goes out, so listeners already see the
// new binding.
void IntegrationPropertyProviderPage::selectProvider(const QVariant &data)
{
    const IntegrationPropertyKey key =
        data.canConvert<IntegrationPropertyKey>() ? data.value<IntegrationPropertyKey>() : IntegrationPropertyKey();
    if (m_model->direction() == 0)
        m_editor->setSource(key);
    else if (m_model->direction() == 1)
        m_editor->setSink(key);
    emit propertyProviderSelected();
}

// Known properties have a title of their own that ignores the direction: DigitalInput always asks
// for an input port. Only the remaining ones fall back to a general title chosen by direction.
void IntegrationPropertyProviderPage::updateTitle()
{
    const QUuid &p = m_model->property();
    namespace P = IntegrationProperties;
    if (p == P::ActiveScene || p == P::IntensityMaster)
        setTitle(tr("Select a space"));
    else if (p == P::ActiveTag)
        setTitle(tr("Select a tag set"));
    else if (p == P::AnalogInput || p == P::DigitalInput)
        setTitle(tr("Select an input port"));
    else if (p == P::DigitalOutput)
        setTitle(tr("Select an output port"));
    else
        setTitle(m_direction == 1 ? tr("Select an output") : tr("Select an input"));
}

void IntegrationPropertyProviderPage::retranslateUi()
{
    updateTitle();
}
