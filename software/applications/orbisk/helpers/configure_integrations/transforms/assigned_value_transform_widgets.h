/*
 * Shows scenes or tags in a list with the value each is assigned, and passes changes from keys,
 * actions and a dialog to a transform definition. An identity proxy adds the assigned value to
 * each row of its source model. The shared list base turns user input into virtual hooks. The
 * scene and tag subclasses answer a digit or Return by opening their dialog with a start value,
 * and answer Clear by assigning an invalid QVariant to the selection. Scene numbers are ints,
 * while tag levels are fractions that the user types as percent.
 */
#pragma once

// Editors that give each scene a number or each tag a level: a list of the
// objects with what each has, Edit and Clear for the selected rows, digit and
// Return keys on the list, and a small dialog in which the value is typed.

#include "orbisk/helpers/configure_integrations/transforms/integration_transform_properties_widget.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/lumek_overlay_dialog.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QDoubleSpinBox>
#include <QIdentityProxyModel>
#include <QSpinBox>

#include <memory>
#include <optional>

class LumekHeaderLabel;
class LumekSubtitleLabel;
class QAction;
class QDialogButtonBox;
class QListView;
class SceneFilterModel;
class SceneNumberTransformDefinition;
class TagFractionTransformDefinition;

// Decides what the next keystroke does to the value shown. With everything selected, a digit
// replaces it; with the cursor at the end, a digit extends it, so 1 followed by 2 reads 12.
enum class InputDialogSelection
{
    SelectAll = 0,
    CursorAtStart = 1,
    CursorAtEnd = 2,
};

// Adds the value each row's object is given; rows are never edited in place.
class SceneNumberProxyModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    // Evaluates to 258. The identity proxy forwards roles it does not handle to its source, so
    // this number must not coincide with a source role that readers still need through the proxy.
    static constexpr int AssignedValueRole = Qt::UserRole + 2;
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Without this override the base class would forward the write to the source model, which
    // holds the scenes themselves and not the transform's numbers.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setTransform(std::shared_ptr<SceneNumberTransformDefinition> transform);
    // Every row at once, one dataChanged when anything changed.
    bool assign(const QModelIndexList &indexes, const QVariant &value);

private:
    bool store(const QModelIndex &index, const QVariant &value);

    // Shared ownership keeps the definition alive for as long as the proxy holds it. Null until
    // setTransform() is called.
    std::shared_ptr<SceneNumberTransformDefinition> m_transform;
};

class TagFractionProxyModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    // The same number as the scene proxy's role, so the role alone does not tell whether a row
    // yields a scene number or a tag level.
    static constexpr int AssignedValueRole = Qt::UserRole + 2;
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setTransform(std::shared_ptr<TagFractionTransformDefinition> transform);
    bool assign(const QModelIndexList &indexes, const QVariant &value);

private:
    bool store(const QModelIndex &index, const QVariant &value);

    std::shared_ptr<TagFractionTransformDefinition> m_transform;
};

class SceneNumberItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    explicit SceneNumberItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

class TagFractionItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    explicit TagFractionItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

// Knows only its range, value and subtitle, not the list or the transform, so the widget that
// opens it has to carry the entered number to the rows.
class NumberInputDialog : public TranslatableWidget<LumekOverlayDialog, Ui::NoForm>
{
    Q_OBJECT
public:
    // clear() is virtual in QAbstractSpinBox, so clearValue() and calls through a base pointer
    // both reach this version.
    class SpinBox : public QSpinBox
    {
    public:
        using QSpinBox::QSpinBox;
        void clear() override;
    };

    explicit NumberInputDialog(QWidget *host);

    void setRange(int minimum, int maximum);
    void setValue(int value, InputDialogSelection selection);
    void setSubtitle(const QString &text);
    // Empties the field, which differs from setValue(0): a zero would look like a number already
    // assigned.
    void clearValue() { m_spin->clear(); }
    void accept() override;
    void retranslateUi() override;

    SpinBox *spinBox() const { return m_spin; }
    LumekHeaderLabel *header() const { return m_header; }

private:
    LumekHeaderLabel *m_header;
    SpinBox *m_spin;
    QDialogButtonBox *m_buttons;
};

class FractionInputDialog : public TranslatableWidget<LumekOverlayDialog, Ui::NoForm>
{
    Q_OBJECT
public:
    class PercentSpinBox : public QDoubleSpinBox
    {
    public:
        explicit PercentSpinBox(QWidget *parent = nullptr);
        void clear() override;
    };

    explicit FractionInputDialog(QWidget *host);

    // Takes a fraction although the field is typed in percent, so 0.05 stands for 5%.
    void setValue(double fraction, InputDialogSelection selection);
    void setSubtitle(const QString &text);
    void clearValue() { m_spin->clear(); }
    void accept() override;
    void retranslateUi() override;

    PercentSpinBox *spinBox() const { return m_spin; }
    LumekHeaderLabel *header() const { return m_header; }

private:
    LumekHeaderLabel *m_header;
    PercentSpinBox *m_spin;
    QDialogButtonBox *m_buttons;
};

// The list, its two actions and its keys, shared by both editors.
class AssignedValueListWidget : public IntegrationTransformPropertiesWidget
{
    Q_OBJECT
public:
    QListView *list() const { return m_list; }
    QAction *editAction() const { return m_edit; }
    QAction *clearAction() const { return m_clear; }
    void updateActionIcons();

protected:
    // The subclass's model does not exist yet while this constructor runs, so the list receives
    // its model and delegate later through setUpList().
    explicit AssignedValueListWidget(QWidget *parent);
    // The list shows the model through the delegate; call once.
    void setUpList(QAbstractItemModel *model, QAbstractItemDelegate *delegate);
    void updateActions();

    // The digit typed, the common value (Return) or a row's own value.
    virtual void openForDigit(int digit) = 0;
    virtual void openForSelection() = 0;
    virtual void openForRow(const QModelIndex &index) = 0;
    // Clears the values of the selected rows, not the list's selection.
    virtual void clearSelection() = 0;

    // Key presses go to the focused list and not to this widget, so they are caught in a filter;
    // returning true keeps the list from handling the key as well.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

    QAction *m_edit;
    QAction *m_clear;
    LumekSubtitleLabel *m_subtitle;
    QListView *m_list;
};

class SceneNumberTransformWidget : public AssignedValueListWidget
{
    Q_OBJECT
public:
    SceneNumberTransformWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

    void assignToSelection(const QVariant &value);
    std::optional<int> commonNumber() const;
    // typed tells a digit key from a value read off the rows: pressing 7 passes 7 and true, while
    // Return passes commonNumber() and false. An empty start means there is no single number to
    // show.
    void openNumberDialog(std::optional<int> start, bool typed);
    QString dialogSubtitle() const;
    void editSelection();

    SceneNumberProxyModel *proxy() const { return m_proxy; }
    NumberInputDialog *dialog() const { return m_dialog; }

protected:
    void openForDigit(int digit) override { openNumberDialog(digit, true); }
    void openForSelection() override { openNumberDialog(commonNumber(), false); }
    void openForRow(const QModelIndex &index) override;
    // The invalid QVariant means no number at all, which is distinct from assigning 0.
    void clearSelection() override { assignToSelection(QVariant()); }

private:
    SceneFilterModel *m_scenes;
    SceneNumberProxyModel *m_proxy;
    NumberInputDialog *m_dialog;
};

class TagFractionTransformWidget : public AssignedValueListWidget
{
    Q_OBJECT
public:
    TagFractionTransformWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void loadTransform(IntegrationBindingEditor *editor) override;
    void retranslateUi() override;

    void assignToSelection(const QVariant &value);
    std::optional<double> commonLevel() const;
    // start is a fraction here, unlike the whole number of the scene dialog.
    void openLevelDialog(std::optional<double> start, bool typed);
    QString dialogSubtitle() const;
    void editSelection();

    TagFractionProxyModel *proxy() const { return m_proxy; }
    FractionInputDialog *dialog() const { return m_dialog; }

protected:
    // The divisor must be a double: 7 gives 0.07, or 7%, whereas integer division would turn each
    // digit into 0.
    void openForDigit(int digit) override { openLevelDialog(digit / 100.0, true); }
    void openForSelection() override { openLevelDialog(commonLevel(), false); }
    void openForRow(const QModelIndex &index) override;
    void clearSelection() override { assignToSelection(QVariant()); }

private:
    TagFractionProxyModel *m_proxy;
    FractionInputDialog *m_dialog;
};
