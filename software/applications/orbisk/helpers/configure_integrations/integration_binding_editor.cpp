/*
 * Holds one interaction while it is being edited, apart from the archive, until commit() pushes it
 * as a create or replace command. The object id tells the two apart, and -1 means a new one.
 * Changing either end clears the transform and narrows the transform model to the new value types.
 * Settings of a transform are edited on a clone, between beginTransformEdit() and apply or
 * discard.
 */
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/integration_binding_commands.h"
#include "orbisk/shell/integration_texts.h"

#include "lx_gui/models/integration_transform_library_model.h"

#include "lx_objects/integrations/integration_transform_library.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

IntegrationBindingEditor::IntegrationBindingEditor(LumekAppEngine *engine) : m_engine(engine)
{
    // Both models are children of the editor, so Qt deletes them with it.
    m_transformModel = new IntegrationTransformLibrarySortFilterModel(this);
    m_transformModel->setSourceModel(new IntegrationTransformLibraryModel(*engine->integrationTransformLibrary(), this));
}

IntegrationBindingEditor::~IntegrationBindingEditor() = default;

void IntegrationBindingEditor::beginCreate()
{
    const uint32_t db = Archive::currentDatabaseId();
    const Archive::ArrayId array = IntegrationBinding::ARRAY_ID;
    // A full array emits the error and not editStarted, so no edit begins.
    if (Archive::arrayObjectCount(array, db) >= Archive::arrayCapacity(array, db)) {
        emit error(tr("The maximum number of interactions have already been created."));
        return;
    }
    // Clears nothing itself: it relies on reset() having left an empty binding and the id -1 after
    // the last edit.
    emit editStarted();
}

void IntegrationBindingEditor::beginEdit(int objectId)
{
    m_objectId = objectId;
    const auto stored = Archive::findObject<IntegrationBinding>(Archive::ObjectId(objectId), Archive::currentDatabaseId());
    // An id without a record starts from an empty binding.
    setBinding(stored ? *stored : IntegrationBinding());
    emit editStarted();
}

void IntegrationBindingEditor::setBinding(const IntegrationBinding &binding)
{
    // A working copy belongs to the former transform and must not be applied to the new binding.
    m_workingCopy.reset();
    m_binding.source = binding.source;
    m_binding.target = binding.target;
    m_binding.transform = binding.transform;
    refilter();
    emit sourceChanged();
    emit transformChanged();
    emit sinkChanged();
}

void IntegrationBindingEditor::setSource(const IntegrationPropertyKey &key)
{
    // Choosing the same key again keeps the transform and does not mark the binding as modified.
    if (key == m_binding.source)
        return;
    m_binding.setSource(key);
    m_modified = true;
    // A transform is chosen to suit the value types of both ends, so it does not outlive a change
    // of either.
    if (m_binding.transform) {
        m_binding.transform.reset();
        emit transformChanged();
    }
    // Comes before the signal, so that listeners find the transform model already filtered for the
    // new source.
    refilter();
    emit sourceChanged();
}

void IntegrationBindingEditor::setSink(const IntegrationPropertyKey &key)
{
    if (key == m_binding.target)
        return;
    m_binding.setTarget(key);
    m_modified = true;
    if (m_binding.transform) {
        m_binding.transform.reset();
        emit transformChanged();
    }
    refilter();
    emit sinkChanged();
}

void IntegrationBindingEditor::setTransform(std::unique_ptr<IntegrationTransformDefinition> definition)
{
    // Compares kinds and not settings: a new definition of the present kind is thrown away, and so
    // is null when there is no transform.
    const IntegrationTransformKind *now = m_binding.transform ? m_binding.transform->kind() : nullptr;
    const IntegrationTransformKind *next = definition ? definition->kind() : nullptr;
    if (now == next)
        return;
    std::shared_ptr<IntegrationTransformDefinition> shared(std::move(definition));
    // The defaults are filled in before the definition becomes part of the binding and anyone is
    // told of it.
    if (shared)
        applyDaliSceneTransformDefaults(m_binding, *shared);
    m_binding.transform = std::move(shared);
    m_modified = true;
    emit transformChanged();
}

void IntegrationBindingEditor::beginTransformEdit()
{
    // Edits go to the clone, so the binding's own transform stays as it is until they are applied.
    // Without a transform the copy is null.
    m_workingCopy = m_binding.transform ? m_binding.transform->clone() : nullptr;
}

void IntegrationBindingEditor::applyTransformEdit()
{
    // Call only after beginTransformEdit(): a null working copy would replace the transform with
    // none.
    m_binding.transform = std::move(m_workingCopy);
    m_workingCopy.reset();
    m_modified = true;
    emit transformChanged();
}

void IntegrationBindingEditor::discardTransformEdit()
{
    m_workingCopy.reset();
}

bool IntegrationBindingEditor::commit()
{
    std::unique_ptr<ArchiveCommand> command;
    if (m_objectId == -1)
        command = std::make_unique<CreateIntegrationBindingCommand>(m_binding, m_engine);
    else
        command = std::make_unique<ReplaceIntegrationBindingCommand>(quint32(m_objectId), m_binding, m_engine);
    // On a refused push the binding, its id and the modified flag all stay, so the same edit can
    // be committed again.
    if (!m_engine->undoManager()->push(std::move(command)))
        return false;
    reset();
    return true;
}

void IntegrationBindingEditor::reset()
{
    setBinding(IntegrationBinding());
    // Back to -1, so that the next commit creates a new interaction unless beginEdit() sets an id
    // first.
    m_objectId = -1;
    m_modified = false;
    refilter();
}

bool IntegrationBindingEditor::isValid() const
{
    // Zero means that the binding reports no problem at all.
    return m_binding.getProblems() == 0;
}

QString IntegrationBindingEditor::sourceDescription() const
{
    return integrationInputDescription(m_binding.source, *m_engine->flavour());
}

QString IntegrationBindingEditor::sinkDescription() const
{
    return integrationOutputDescription(m_binding.target, *m_engine->flavour());
}

void IntegrationBindingEditor::refilter()
{
    // The model needs both types at once, so a change of either end passes the pair again.
    m_transformModel->setValueTypes(IntegrationPropertyRegistry::valueTypeOf(m_binding.source.propertyId),
                                    IntegrationPropertyRegistry::valueTypeOf(m_binding.target.propertyId));
}
