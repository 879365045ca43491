/*
 * Connects the user's ordering choices to a FixtureOrderEditor that is passed in by pointer and
 * not owned. The context widget hands the editor on to the popover content it creates, while the
 * properties page takes it together with a property model to display. The accessors return the
 * inner controls themselves, not copies, so a caller can read and drive them but must not delete
 * them.
 */
#pragma once

// The widgets of the fixture order editor: the context tool bar with its
// topology popover, the popover's content, and the properties-panel page of
// the selected fixture's order.

#include "tarnix_widgets/popover_widget_action.h"
#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QIcon>
#include <QVariant>

#include <map>
#include <memory>

class FixtureOrderEditor;
class LumekAppEngine;
class QLabel;
class QSpinBox;
class QToolButton;
class SpinBoxEdits;

namespace Tarnix {
class AbstractPropertyModel;
class SegmentedControl;
} // namespace Tarnix

class FixtureOrderShortcutWidget : public Tarnix::TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    // Used both as the size the pictures are made for and as the icon size of the segmented
    // controls, so the two agree.
    static constexpr int IconSize = 24;

    explicit FixtureOrderShortcutWidget(FixtureOrderEditor *editor, QWidget *parent = nullptr);

    void retranslateUi() override;
    void commit();

    Tarnix::SegmentedControl *cornerControl() const { return m_corner; }
    Tarnix::SegmentedControl *directionControl() const { return m_direction; }
    QSpinBox *firstNumberBox() const { return m_firstNumber; }
    QToolButton *commitButton() const { return m_commit; }
    // The icon names the direction segments show now, by their ScanOrder data.
    const std::map<int, QString> &directionIconNames() const { return m_directionNames; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loadIcons();
    void updateDirectionIcons();

    // May be null. Otherwise it must outlive this widget, as nothing here notices its deletion.
    FixtureOrderEditor *m_editor;
    QLabel *m_title;
    QLabel *m_cornerLabel;
    QLabel *m_directionLabel;
    QLabel *m_firstNumberLabel;
    Tarnix::SegmentedControl *m_corner;
    Tarnix::SegmentedControl *m_direction;
    QSpinBox *m_firstNumber;
    QToolButton *m_commit;
    // Keyed by icon name and filled by loadIcons, so a change of corner needs no new file lookup.
    std::map<QString, QIcon> m_directionIcons;
    // Rewritten with each change of corner: going from 3 to 9 turns the RasterRows entry from
    // scan_order_right into scan_order_left.
    std::map<int, QString> m_directionNames;
};

class FixtureOrderEditorContextWidget : public Tarnix::TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    // Asks the engine for its editor without a null check, so engine must be valid.
    explicit FixtureOrderEditorContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    FixtureOrderEditorContextWidget(FixtureOrderEditor *editor, QWidget *parent = nullptr);
    ~FixtureOrderEditorContextWidget() override;

    void retranslateUi() override;
    PopoverWidgetAction *topologyAction() const { return m_action; }
    FixtureOrderShortcutWidget *shortcutWidget() const { return m_shortcut; }

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<PopoverWidgetAction> m_ownedAction;
    // Points to the object in m_ownedAction and is not valid after that has been reset.
    PopoverWidgetAction *m_action;
    FixtureOrderShortcutWidget *m_shortcut;
};

class FixtureOrderWidget : public PropertiesView<Tarnix::TranslatableWidget<QWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    FixtureOrderWidget(FixtureOrderEditor *editor, Tarnix::AbstractPropertyModel *fixtureModel,
                       QWidget *parent = nullptr);
    ~FixtureOrderWidget() override;

    void retranslateUi() override;
    QSpinBox *orderBox() const { return m_order; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *numberLabel() const { return m_number; }

private:
    void onValueChanged(int id, const QVariant &value);
    void onFlagsChanged(int id, uint flags);
    void showOrder(const QVariant &value);

    FixtureOrderEditor *m_editor;
    QLabel *m_nameCaption;
    QLabel *m_name;
    QLabel *m_numberCaption;
    QLabel *m_number;
    QLabel *m_orderCaption;
    QSpinBox *m_order;
    // Null when the page has no editor, and again once the destructor has started.
    SpinBoxEdits *m_orderEdits = nullptr;
    // The model's last order value; invalid stands for several orders or none.
    QVariant m_shownOrder;
};
