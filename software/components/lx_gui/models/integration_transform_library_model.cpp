/*
 * Lists the entries of a transform library and narrows that list to those fitting a pair of value
 * types. The list model reads the library on each call and exposes the types as roles; the proxy
 * compares those roles with the pair given to setValueTypes() and sorts by name. A separate
 * function presets scene transforms for bindings that touch a DALI scene.
 */
#include "lx_gui/models/integration_transform_library_model.h"

#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_transform_library.h"

namespace {

// DALI scenes are numbered 0 to 15.
constexpr int transformModelDaliScenes = 16;

// Takes the enum itself or a plain number; a value that is neither becomes Unknown.
IntegrationValueType transformModelType(const QVariant &value)
{
    if (value.canConvert<IntegrationValueType>())
        return value.value<IntegrationValueType>();
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? IntegrationValueType(number) : IntegrationValueType::Unknown;
}

} // namespace

IntegrationTransformLibraryModel::IntegrationTransformLibraryModel(const IntegrationTransformLibrary &library,
                                                                   QObject *parent)
    : QAbstractListModel(parent), m_library(library)
{
    qRegisterMetaType<IntegrationValueType>("IntegrationValueType");
}

int IntegrationTransformLibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_library.count();
}

QVariant IntegrationTransformLibraryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const IntegrationTransformLibrary::Entry *entry = m_library.entry(index.row());
    if (!entry)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return entry->factory->name();
    case RowRole:
        // The row in the library, which still identifies the entry after the proxy has sorted and
        // filtered.
        return QVariant::fromValue<qulonglong>(qulonglong(index.row()));
    case InputTypeRole:
        return QVariant::fromValue(entry->inputType);
    case OutputTypeRole:
        return QVariant::fromValue(entry->outputType);
    case DescriptionRole:
        return entry->factory->description();
    default:
        return QVariant();
    }
}

IntegrationTransformLibrarySortFilterModel::IntegrationTransformLibrarySortFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Together with the sort() call below, this keeps the rows ordered as the source changes,
    // without a view having to ask.
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void IntegrationTransformLibrarySortFilterModel::setValueTypes(IntegrationValueType input, IntegrationValueType output)
{
    // Setting the same pair again leaves the filter alone, which spares the views a needless
    // update.
    if (input == m_input && output == m_output)
        return;
    m_input = input;
    m_output = output;
    invalidateFilter();
}

bool IntegrationTransformLibrarySortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const IntegrationValueType in =
        transformModelType(sourceModel()->data(index, IntegrationTransformLibraryModel::InputTypeRole));
    const IntegrationValueType out =
        transformModelType(sourceModel()->data(index, IntegrationTransformLibraryModel::OutputTypeRole));
    // Any works as a wildcard on the input side only: a transform that takes Any fits every input,
    // but its output has to equal the wanted type exactly.
    return (in == m_input || in == IntegrationValueType::Any) && out == m_output;
}

// Changes the definition in place, and only when its class fits the DALI side of the binding;
// other definitions stay as they are.
void applyDaliSceneTransformDefaults(const IntegrationBinding &binding, IntegrationTransformDefinition &definition)
{
    const QUuid &dali = IntegrationProperties::DaliScene;
    if (binding.source.propertyId == dali) {
        // A scene as source needs one lookup entry per scene. If the definition is not a lookup,
        // the target is still checked below.
        if (auto *lookup = dynamic_cast<SceneLookupTransformDefinition *>(&definition)) {
            lookup->resize(transformModelDaliScenes);
            return;
        }
    }
    if (binding.target.propertyId == dali) {
        if (auto *numbers = dynamic_cast<SceneNumberTransformDefinition *>(&definition))
            numbers->setRange(0, transformModelDaliScenes - 1);
    }
}
