/*
 * Declares the protocol menu, the universe card and a list page that serves any protocol passed to
 * its constructor. Three small subclasses fix that protocol for DMX, Art-Net and sACN and add no
 * behaviour.
 */
#pragma once

// The outputs wizard's first page, the protocol choice with the universe
// count of each protocol, and the universe list of one protocol: its cards,
// the Add and Settings entries and the deletion of the selected universes.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_gui/models/universe_model.h"

#include "tarnix_core/util/bitvector.h"

class LumekAppEngine;
class LumekTitleLabel;
class UniverseFilterModel;

class SelectProtocolHelperPage : public HelperMenuPage
{
    Q_OBJECT

public:
    SelectProtocolHelperPage(QWidget *wizard, LumekAppEngine *engine);

    void retranslateUi() override;
    // Also a slot of the universe model's row and reset signals, so the numbers stay current while
    // the page exists.
    void updateDescriptions();

private:
    LumekAppEngine *m_engine;
};

class UniverseItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    explicit UniverseItemDelegate(QObject *parent = nullptr);

    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    // Static, so the text of a universe can be had without a delegate. The index must come from a
    // model that answers the UniverseModel roles.
    static QString universeText(const QModelIndex &index);
};

// Passes itself to its view as the action interface, which is why the texts of Add, Delete and
// Settings are set by the page.
class UniverseHelperPage : public HelperPage, public ObjectViewActionInterface
{
    Q_OBJECT

public:
    UniverseHelperPage(QWidget *wizard, LumekAppEngine *engine, OutputDriverType protocol);
    ~UniverseHelperPage() override;

    QAction *settingsAction() const;
    void retranslateUi() override;
    void entered() override;
    void retranslateAddAction(QAction *action) override;
    void retranslateEditAction(QAction *action) override;
    void retranslateDeleteAction(QAction *action) override;
    void retranslateSettingsAction(QAction *action) override;

    void updateTitle();
    void updateDeleteAction();
    void onSelectionChanged();
    void deleteSelected();

    OutputDriverType protocol() const { return m_protocol; }
    ObjectViewWidget *objectView() const { return m_view; }
    LumekTitleLabel *titleLabel() const { return m_title; }
    UniverseFilterModel *filterModel() const { return m_filter; }
    // The live set, which changes with the selection.
    const bitvector &selectedUniverses() const { return m_selected; }

signals:
    // Emitted by the view's Add entry; creating the universes is left to the receiver.
    void addUniverses();

private:
    LumekAppEngine *m_engine;
    // Sits between the engine's universe model and the view, and must outlive the view.
    UniverseFilterModel *m_filter;
    LumekTitleLabel *m_title;
    ObjectViewWidget *m_view;
    // Set once in the constructor; it selects the rows, the title and whether universes can be
    // added or deleted.
    OutputDriverType m_protocol;
    // Object ids of the selected universes, one bit per id.
    bitvector m_selected;
};

class DmxUniverseHelperPage : public UniverseHelperPage
{
public:
    DmxUniverseHelperPage(QWidget *wizard, LumekAppEngine *engine)
        : UniverseHelperPage(wizard, engine, UniverseKey::Dmx)
    {}
};

class ArtNetUniverseHelperPage : public UniverseHelperPage
{
public:
    ArtNetUniverseHelperPage(QWidget *wizard, LumekAppEngine *engine)
        : UniverseHelperPage(wizard, engine, UniverseKey::ArtNet)
    {}
};

class SacnUniverseHelperPage : public UniverseHelperPage
{
public:
    SacnUniverseHelperPage(QWidget *wizard, LumekAppEngine *engine)
        : UniverseHelperPage(wizard, engine, UniverseKey::Sacn)
    {}
};
