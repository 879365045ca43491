#pragma once

// The edit state of one interaction while the interactions wizard is open:
// pages read it and change it through its operations, and only commit
// touches the project.

#include "lx_objects/integrations/integration_binding.h"

#include <QObject>
#include <QString>

#include <memory>

class IntegrationTransformLibraryModel;
class IntegrationTransformLibrarySortFilterModel;
class LumekAppEngine;

class IntegrationBindingEditor : public QObject
{
    Q_OBJECT
public:
    explicit IntegrationBindingEditor(LumekAppEngine *engine);
    ~IntegrationBindingEditor() override;

    void beginCreate();
    void beginEdit(int objectId);
    void setBinding(const IntegrationBinding &binding);
    void setSource(const IntegrationPropertyKey &key);
    void setSink(const IntegrationPropertyKey &key);
    // Ownership passes to the editor; the same type as now keeps the
    // present definition with its settings.
    void setTransform(std::unique_ptr<IntegrationTransformDefinition> definition);

    void beginTransformEdit();
    std::shared_ptr<IntegrationTransformDefinition> transform() const { return m_workingCopy; }
    void applyTransformEdit();
    void discardTransformEdit();

    // True when the undo manager took the command.
    bool commit();
    void reset();

    bool isValid() const;
    QString sourceDescription() const;
    QString sinkDescription() const;

    int objectId() const { return m_objectId; }
    const IntegrationBinding &binding() const { return m_binding; }
    bool isModified() const { return m_modified; }
    IntegrationTransformLibrarySortFilterModel *transformModel() const { return m_transformModel; }
    LumekAppEngine *engine() const { return m_engine; }

signals:
    void editStarted();
    void sourceChanged();
    void transformChanged();
    void sinkChanged();
    void error(const QString &message);

private:
    void refilter();

    LumekAppEngine *m_engine;
    int m_objectId = -1;
    IntegrationBinding m_binding;
    std::shared_ptr<IntegrationTransformDefinition> m_workingCopy;
    IntegrationTransformLibrarySortFilterModel *m_transformModel = nullptr;
    bool m_modified = false;
};
