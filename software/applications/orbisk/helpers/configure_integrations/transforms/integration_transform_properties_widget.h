#pragma once

// The base of the transform editors: each edits the binding editor's working
// copy of one kind of transform definition, writing every control change
// straight into it.

#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

#include <map>
#include <memory>

class IntegrationBindingEditor;
class LumekAppEngine;
struct IntegrationTransformKind;

class IntegrationTransformPropertiesWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit IntegrationTransformPropertiesWidget(QWidget *parent = nullptr);

    // Shows the working copy's parameters without writing into it.
    virtual void loadTransform(IntegrationBindingEditor *editor) = 0;
    virtual bool isValid() const { return true; }

signals:
    void validityChanged();
};

// The editors the transform properties page hosts, one per kind; the kinds
// whose editors need a dialog over the page get the page as parent.
using IntegrationTransformEditors = std::map<const IntegrationTransformKind *, IntegrationTransformPropertiesWidget *>;
IntegrationTransformEditors createIntegrationTransformEditors(LumekAppEngine *engine, QWidget *page);
