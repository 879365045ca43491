/*
 * Three classes form a chain: the tree widget reports selected space ids, the page passes them to
 * the property model, and the property widget edits that model. The widgets do not know each
 * other; the page connects them and owns the undo stack that the model is given.
 */
#pragma once

// The touch station wizard's space pages step: a tree of spaces and, for
// the selected ones, each station page kind switched on or off with its
// options; the switches undo on the step's own stack while it is shown.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "tarnix_core/util/bitvector.h"
#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QUndoStack>

#include <map>

class InformationPopupButton;
class LumekHeaderLabel;
class LumekSegmentedControl;
class LumekUndoManager;
class PageModelCoordinator;
class PagesForSpacePropertyModel;
class QCheckBox;
class QLabel;
class QTreeView;

class SelectSpaceWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    SelectSpaceWidget(PageModelCoordinator *coordinator, QWidget *parent = nullptr);
    QTreeView *view() const { return m_view; }

signals:
    // Carries the complete selection as a set of space ids, not just what changed.
    void selectionChanged(const bitvector &selectedSpaceIds);

private:
    void onSelectionChanged();
    void onCollapsed(const QModelIndex &index);

    QTreeView *m_view;
};

class ConfigurePagePropertiesForSpaceWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit ConfigurePagePropertiesForSpaceWidget(QWidget *parent = nullptr);

    void retranslateUi() override;
    // This and the two getters below use at(), which throws for a kind or option that was not
    // built.
    LumekSegmentedControl *pageControl(int kind) const { return m_sections.at(kind).control; }
    QCheckBox *optionBox(int kind, int option) const { return m_sections.at(kind).options.at(option); }
    QWidget *optionsContainer(int kind) const { return m_sections.at(kind).container; }

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    struct Section
    {
        QLabel *label = nullptr;
        InformationPopupButton *information = nullptr;
        LumekSegmentedControl *control = nullptr;
        QWidget *container = nullptr;
        // Keyed by option number, which has a meaning only together with the section's kind.
        std::map<int, QCheckBox *> options;
    };
    QWidget *widgetOf(int32_t propertyId) const;

    // Keyed by page kind number and filled once in the constructor; the lambdas there look
    // sections up again by that key.
    std::map<int, Section> m_sections;
};

class SelectPagesForSpacePage : public HelperPage
{
    Q_OBJECT
public:
    SelectPagesForSpacePage(QWidget *wizard, PageModelCoordinator *coordinator, LumekUndoManager *undo);
    ~SelectPagesForSpacePage() override;

    void retranslateUi() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;

    QUndoStack *undoStack() { return &m_stack; }
    PagesForSpacePropertyModel *propertyModel() const { return m_model; }
    SelectSpaceWidget *spaces() const { return m_spaces; }
    ConfigurePagePropertiesForSpaceWidget *properties() const { return m_properties; }

private:
    // Must stay declared before m_model, whose constructor receives its address.
    QUndoStack m_stack;
    PageModelCoordinator *m_coordinator;
    // May be null, in which case no stack is pushed or popped; otherwise it must outlive the page,
    // whose destructor may still call it.
    LumekUndoManager *m_undo;
    PagesForSpacePropertyModel *m_model;
    LumekHeaderLabel *m_header;
    SelectSpaceWidget *m_spaces;
    ConfigurePagePropertiesForSpaceWidget *m_properties;
    // True between the push in entered and the matching pop in canLeave or the destructor, so that
    // one push gets one pop.
    bool m_stackPushed = false;
};
