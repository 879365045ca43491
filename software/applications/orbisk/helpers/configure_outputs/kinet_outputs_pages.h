/*
 * Declares the card delegate and the three pages for KiNET supplies. The list page and the library
 * page take the engine and change the project through its undo manager, while the menu page holds
 * just a choice.
 */
#pragma once

// The KiNET power supplies of the outputs wizard: the project's supplies as
// cards (address edited in place, deletion), the choice between supplies
// found on the network and supplies of a library type, and the library page.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_core/util/bitvector.h"

#include <QMetaType>

class LumekAppEngine;
class LumekTitleLabel;
class ObjectViewWidget;
class QComboBox;
class QLabel;
class QSpinBox;

// Draws a supply as a card and edits its address. The create, fill and store functions are called
// by the view in that order during an edit.
class KinetOutputsDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    explicit KinetOutputsDelegate(QObject *parent = nullptr);

    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

class KinetOutputsPage : public HelperPage
{
    Q_OBJECT

public:
    KinetOutputsPage(QWidget *wizard, LumekAppEngine *engine);
    ~KinetOutputsPage() override;

    QAction *settingsAction() const;
    void retranslateUi() override;
    void entered() override;

    void updateTitle();
    void updateDeleteAction();
    void onSelectionChanged();
    void deleteSelected();

    ObjectViewWidget *objectView() const { return m_view; }
    LumekTitleLabel *titleLabel() const { return m_title; }
    // Refers to the page's own set, so its content changes with the selection.
    const bitvector &selectedSupplies() const { return m_selected; }

signals:
    // Emitted when the user asks for a new supply; the page itself creates nothing.
    void addPowerSupply();

private:
    LumekAppEngine *m_engine;
    LumekTitleLabel *m_title;
    ObjectViewWidget *m_view;
    // Object ids of the selected supplies, one bit per id, rebuilt on a selection change and used
    // by deleteSelected().
    bitvector m_selected;
};

class CreateKinetOutputsPage : public HelperMenuPage
{
public:
    // Stored in the menu items as their value; the numbers don't give the order on screen.
    enum Option : quint8
    {
        FromLibrary = 0,
        FromNetwork = 1
    };

    explicit CreateKinetOutputsPage(QWidget *wizard);

    void retranslateUi() override;
};
// Lets an option be stored in a QVariant, as the menu items need.
Q_DECLARE_METATYPE(CreateKinetOutputsPage::Option)

class AddKinetOutputsFromLibraryPage : public HelperPage
{
public:
    AddKinetOutputsFromLibraryPage(QWidget *wizard, LumekAppEngine *engine);

    void retranslateUi() override;
    void entered() override;
    // Pushes the supplies chosen; whether the command ran.
    bool addPowerSupplies();

    QComboBox *typeCombo() const { return m_type; }
    QSpinBox *quantityBox() const { return m_quantity; }
    LumekTitleLabel *titleLabel() const { return m_title; }

private:
    LumekTitleLabel *m_title;
    QLabel *m_typeLabel;
    QLabel *m_quantityLabel;
    // Shows a sorted proxy of the library, so its rows are proxy rows.
    QComboBox *m_type;
    QSpinBox *m_quantity;
    LumekAppEngine *m_engine;
};
