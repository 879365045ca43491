/*
 * Declares a wizard with eight pages, Menu to Overlays, numbered by the Pages enum and with a
 * private build method to match each. A page keeps a list of the widgets registered with it, and
 * createWidget() makes and registers one in a single call. The wizard also holds two item models,
 * lists of their items and one card delegate, with read access for callers; the delegate is
 * configured through its public fields.
 */
#pragma once

// The developer's gallery of the application's own widgets, delegate and
// overlay dialogs in the current theme.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/card_action_event_handler.h"
#include "orbisk/widgets/lumek_overlay_dialog.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include <QIcon>
#include <QList>

class LumekSegmentedControl;
class LumekTitleLabel;
class QLabel;
class QStandardItem;
class QStandardItemModel;

class CardTestItemDelegate : public AbstractLumekItemDelegate,
                             public CardActionEventHandler<QAbstractItemModel &, const QModelIndex &>
{
    Q_OBJECT
public:
    enum SizeMode
    {
        Compact = 0,
        Normal = 1,
        Large = 2,
        Vertical = 3
    };

    explicit CardTestItemDelegate(QObject *parent = nullptr);

    void reloadIcons();
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The parameters after id have to match the template arguments given to CardActionEventHandler
    // above, so change both together.
    bool actionPressed(int id, QAbstractItemModel &model, const QModelIndex &index) override;

    quint32 cardFlags = 0;
    // Holds a SizeMode value as a plain int, so the compiler does not stop a number outside 0 to
    // 3.
    int sizeMode = Normal;
    bool leftTag = false;
    bool rightTag = false;
    bool actions = false;

private:
    QIcon m_add;
    QIcon m_edit;
    QIcon m_delete;
};

class TestNonBlockingOverlayDialog : public LumekOverlayDialog
{
    Q_OBJECT
public:
    explicit TestNonBlockingOverlayDialog(QWidget *host);
};

class StyleHelperPage : public HelperPage
{
    Q_OBJECT
public:
    explicit StyleHelperPage(QWidget *wizard);

    // Widget must convert to QWidget *, since registerWidget() takes one. The arguments are
    // forwarded unchanged, so createWidget<QLabel>(text, parent) runs the same constructor as new
    // QLabel(text, parent); no parent is added here.
    template <class Widget, class... Args> Widget *createWidget(Args &&...args)
    {
        auto *widget = new Widget(std::forward<Args>(args)...);
        registerWidget(widget);
        return widget;
    }
    void registerWidget(QWidget *widget);

    QWidget *content() const { return m_content; }
    LumekTitleLabel *title() const { return m_title; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    // Returns a reference to the page's own list, not a copy, so a loop over it must not register
    // further widgets.
    const QList<QWidget *> &registeredWidgets() const { return m_widgets; }
    void setAutoFillBackgrounds(bool on);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_content;
    LumekTitleLabel *m_title;
    QLabel *m_sizeLabel;
    QList<QWidget *> m_widgets;
};

class StyleHelper : public HelperWidget
{
    Q_OBJECT
public:
    enum Pages
    {
        // Ids count up from 0, so ButtonsPage is 1 and OverlaysPage is 7; a page inserted in the
        // middle shifts those after it.
        MenuPage = 0,
        ButtonsPage,
        InputsPage,
        ItemViewsPage,
        BarsPage,
        ContainersPage,
        WalkthroughPage,
        OverlaysPage
    };

    explicit StyleHelper(QWidget *parent = nullptr);

    QSize defaultSize() const override;
    void updatePalette() override;

    QStandardItemModel *listModel() const { return m_listModel; }
    QStandardItemModel *treeModel() const { return m_treeModel; }
    CardTestItemDelegate *cardDelegate() const { return m_delegate; }

private:
    StyleHelperPage *addGalleryPage(HelperPageId id);
    void buildMenu();
    void buildButtons();
    void buildInputs();
    void buildItemViews();
    void buildBars();
    void buildContainers();
    void buildWalkthrough();
    void buildOverlays();
    void refreshDecorations();

    QList<LumekSegmentedControl *> m_iconSegments;
    QStandardItemModel *m_listModel = nullptr;
    QStandardItemModel *m_treeModel = nullptr;
    QList<QStandardItem *> m_listItems;
    QList<QStandardItem *> m_treeItems;
    CardTestItemDelegate *m_delegate = nullptr;
};
