/*
 * Declares the delegate and the two pages; the properties page owns the begin and end of an edit
 * on the binding editor and picks its widget by transform kind.
 */
#pragma once

// The pages of an interaction's transform: which kind converts the input's
// values into the output's, then that kind's settings on a working copy.

#include "orbisk/helpers/configure_integrations/transforms/integration_transform_properties_widget.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

class IntegrationBindingEditor;
class IntegrationBindingWaypointWidget;
class LumekTitleLabel;
class QStackedWidget;

class IntegrationTransformItemDelegate : public LumekItemDelegate
{
    Q_OBJECT
public:
    explicit IntegrationTransformItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

class IntegrationTransformPage : public HelperListPage
{
    Q_OBJECT
public:
    IntegrationTransformPage(QWidget *wizard, IntegrationBindingEditor *editor);
    void retranslateUi() override;

signals:
    // An id of 0 is sent when the activated row carries no number.
    void transformActivated(qint64 id);

private:
    IntegrationBindingWaypointWidget *m_waypoints;
};

class IntegrationTransformPropertiesPage : public HelperPage
{
    Q_OBJECT
public:
    IntegrationTransformPropertiesPage(QWidget *wizard, LumekAppEngine *engine, IntegrationBindingEditor *editor);

    void addEditor(const IntegrationTransformKind *kind, IntegrationTransformPropertiesWidget *editor);
    // Null without a transform or for a kind that has no settings widget; isComplete() then
    // reports true.
    IntegrationTransformPropertiesWidget *currentEditor() const;
    void entered() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;

    QStackedWidget *stack() const { return m_stack; }
    QString title() const;

private:
    void updateTitle();

    // Not owned; it is used on entry and on leaving, so it must outlive the page.
    IntegrationBindingEditor *m_editor;
    LumekTitleLabel *m_title;
    QStackedWidget *m_stack;
    IntegrationTransformEditors m_editors;
    // Link to the editor that was current on entry, kept so that leaving can cut exactly that one,
    // even if currentEditor() has changed since.
    QMetaObject::Connection m_validity;
};
