/*
 * Shows the current theme's skins and the skins assigned to tags, and turns clicks into signals.
 * The coordinator is the shared state: its signals bring the theme, default skin, tag set and
 * current tag into the widgets, while picks leave as signals and are not written back to it here.
 * AvailableSkinsWidget remembers a theme and a skin number, and the theme has to be set before a
 * skin can be looked up. The two choice pages build on that widget and hand out the result through
 * selectedSkin().
 */
#include "orbisk/helpers/touch_station/skin_pages.h"

#include "orbisk/helpers/touch_station/preview_station_widget.h"
#include "orbisk/helpers/touch_station/theme_model_coordinator.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/tag_set_delegate.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_gui/models/tag_model.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

AvailableSkinsWidget::AvailableSkinsWidget(ThemeLibraryModel *themes, QWidget *parent)
    : QWidget(parent), m_themes(themes), m_carousel(new PreviewStationWidget(this))
{
    m_carousel->setModel(themes);
    m_carousel->setRootIndex(QModelIndex());
    m_carousel->setCaptionRole(ThemeLibraryModel::NameRole);
    m_carousel->setImageRole(ThemeLibraryModel::PictureRole);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_carousel);
    // A row without a readable skin index counts as skin 0. The comparison with m_skin also stops
    // the echo when setCurrentSkin moves the carousel, because that method stores the value first.
    connect(m_carousel, &PreviewStationWidget::indexChanged, this, [this](const QModelIndex &index) {
        bool ok = false;
        const uint value = index.data(ThemeLibraryModel::SkinIndexRole).toUInt(&ok);
        const quint8 skin = ok ? quint8(value) : quint8(0);
        if (skin == m_skin)
            return;
        m_skin = skin;
        emit skinChanged(skin);
    });
}

// The lookup uses m_theme, so it depends on an earlier setTheme. Without a library model the
// result is an invalid index.
QModelIndex AvailableSkinsWidget::skinIndex(quint8 skin) const
{
    return m_themes ? m_themes->indexForSkin(m_theme, skin) : QModelIndex();
}

// The skin number is kept across themes: skin 2 of the old theme becomes skin 2 of the new one, if
// the library finds it. m_theme has to change before skinIndex is called, or the lookup would
// still use the old theme.
void AvailableSkinsWidget::setTheme(const QUuid &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    m_carousel->setRootIndex(m_themes ? m_themes->indexForTheme(theme) : QModelIndex());
    m_carousel->setCurrentIndex(skinIndex(m_skin));
}

// A skin the library does not find for this theme, or the one already held, is ignored. Otherwise
// the value is stored and announced before the carousel moves; an indexChanged raised by that move
// then finds the skin equal to m_skin and stops, so skinChanged fires once.
void AvailableSkinsWidget::setCurrentSkin(quint8 skin)
{
    const QModelIndex index = skinIndex(skin);
    if (!index.isValid() || skin == m_skin)
        return;
    m_skin = skin;
    emit skinChanged(skin);
    m_carousel->setCurrentIndex(index);
}

SelectSkinTagWidget::SelectSkinTagWidget(ThemeModelCoordinator *coordinator, QWidget *parent)
    : QWidget(parent), m_coordinator(coordinator), m_view(new QListView(this))
{
    auto *delegate = new LumekItemDelegate(m_view);
    delegate->cardTemplate().flags |= CardStyle::ShowSubtitle;
    // TaggedSkinsModel answers this role with the tag's own skin name, or with the default skin's
    // name in a "Default" text.
    delegate->setSubtitleRole(TaggedSkinsModel::SkinNameRole);
    m_view->setFrameShape(QFrame::NoFrame);
    // Rows act as buttons: the view still emits clicked for them, but none stays highlighted.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setModel(coordinator->taggedSkinsModel());
    m_view->setItemDelegate(delegate);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Has to follow setModel, which resets the view's root index.
    updateRoot();
    connect(coordinator, &ThemeModelCoordinator::currentSkinTagsetChanged, this, [this] { updateRoot(); });
    connect(m_view, &QAbstractItemView::clicked, this, &SelectSkinTagWidget::tagSelected);
}

// Shows the rows below the coordinator's tag set. TagModel gives the index in source coordinates,
// so it is mapped through the proxy, since the view only accepts indexes of its own model. Without
// a tag set the root is invalid, which is the model's top level.
void SelectSkinTagWidget::updateRoot()
{
    TaggedSkinsModel *skins = m_coordinator->taggedSkinsModel();
    const auto *tags = qobject_cast<TagModel *>(skins->sourceModel());
    const Archive::ObjectId set = m_coordinator->skinTagset();
    m_view->setRootIndex(tags && set != Archive::INVALID_OBJECT ? skins->mapFromSource(tags->indexForTagSet(set))
                                                                 : QModelIndex());
}

// Page 0 of the stack is the skin carousel, page 1 the tag list with the default skin button below
// it. Widgets created here without a parent are adopted when they are added to the stack or to the
// layout of the linked page.
SetSkinMainPage::SetSkinMainPage(QWidget *wizard, ThemeModelCoordinator *coordinator)
    : HelperPage(wizard), m_coordinator(coordinator), m_header(new LumekHeaderLabel(this)),
      m_stack(new QStackedWidget(this)), m_skins(new AvailableSkinsWidget(coordinator->themeLibraryModel())),
      m_tags(new SelectSkinTagWidget(coordinator)), m_defaultSkin(new CardButton), m_link(new CardButton(this)),
      m_linked(coordinator->skinTagset() != Archive::INVALID_OBJECT)
{
    // The state travels in queued connections and spies.
    qRegisterMetaType<SetSkinMainPage::PageState>("SetSkinMainPage::PageState");
    auto *linked = new QWidget;
    auto *linkedLayout = new QVBoxLayout(linked);
    linkedLayout->setContentsMargins(0, 0, 0, 0);
    linkedLayout->addWidget(m_tags, 1);
    linkedLayout->addWidget(m_defaultSkin);
    m_stack->addWidget(m_skins);
    m_stack->addWidget(linked);
    m_stack->setCurrentIndex(m_linked ? 1 : 0);
    for (CardButton *button : {m_defaultSkin, m_link})
        button->cardStyle.state |= QStyle::State_On;
    // The theme goes first, because setCurrentSkin looks its index up under the widget's theme and
    // drops a skin it cannot find.
    m_skins->setTheme(coordinator->themeId());
    m_skins->setCurrentSkin(coordinator->defaultSkin());
    connect(coordinator, &ThemeModelCoordinator::currentThemeIdChanged, m_skins, &AvailableSkinsWidget::setTheme);
    connect(coordinator, &ThemeModelCoordinator::currentDefaultSkinChanged, m_skins,
            &AvailableSkinsWidget::setCurrentSkin);
    // Only a project with tag sets can link skins to tags.
    const TaggedSkinsModel *tagSets = coordinator->taggedSkinsModel();
    m_link->setVisible(tagSets && tagSets->rowCount() > 0);
    // Asks for the opposite state and changes nothing itself: while linked it requests Unlinked.
    // m_linked flips only when the coordinator reports a tag set change, so a request that is
    // turned down leaves the page as it was.
    connect(m_link, &CardButton::clicked, this,
            [this] { emit stateChangeRequested(m_linked ? Unlinked : Linked); });
    connect(m_defaultSkin, &CardButton::clicked, this, &SetSkinMainPage::defaultSkinChangeRequested);
    connect(m_tags, &SelectSkinTagWidget::tagSelected, this, &SetSkinMainPage::tagPressed);
    // Going from one tag set to another, say 5 to 9, keeps linked true and ends at the comparison;
    // SelectSkinTagWidget has its own connection and moves its root. Only a change between some
    // set and none swaps the stack page and the texts.
    connect(coordinator, &ThemeModelCoordinator::currentSkinTagsetChanged, this, [this](Archive::ObjectId set) {
        const bool linked = set != Archive::INVALID_OBJECT;
        if (linked == m_linked)
            return;
        m_linked = linked;
        m_stack->setCurrentIndex(linked ? 1 : 0);
        retranslateUi();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_link);
}

// Also runs when the link state changes, since the header and the link button's text depend on
// m_linked.
void SetSkinMainPage::retranslateUi()
{
    if (m_linked) {
        m_header->setTitle(tr("Assign skins to tags"));
        m_header->setSubtitle(tr("When a tag is active, the station will use the assigned skin."));
        m_link->setText(tr("Unlink skins from tags"));
    } else {
        m_header->setTitle(tr("Select a skin"));
        m_header->setSubtitle(tr("The skin defines a particular appearance for the theme."));
        m_link->setText(tr("Link skins to tags"));
    }
    m_defaultSkin->setText(tr("Select a different default skin"));
}

SelectTagsetPage::SelectTagsetPage(QWidget *wizard, ThemeModelCoordinator *coordinator) : HelperListPage(wizard)
{
    auto *delegate = new TagSetDelegate(this);
    delegate->setTagSetRole(TagModel::ObjectIdRole);
    setModel(coordinator->taggedSkinsModel());
    setItemDelegate(delegate);
    // The tag sets only: their tags are not offered here.
    connect(this, &HelperItemViewPage::clicked, this, [this](const QModelIndex &index) {
        if (!index.flags().testFlag(Qt::ItemIsEnabled))
            return;
        bool ok = false;
        const int id = index.data(TagModel::ObjectIdRole).toInt(&ok);
        emit tagSetPressed(Archive::ObjectId(ok ? id : 0));
    });
}

void SelectTagsetPage::retranslateUi()
{
    setTitle(tr("Which tags will select the active skin?"));
}

// Follows the coordinator's theme for both choice pages. Which skin the carousel starts on is left
// to the subclasses.
SkinChoicePage::SkinChoicePage(QWidget *wizard, ThemeModelCoordinator *coordinator)
    : HelperPage(wizard), m_coordinator(coordinator), m_title(new LumekTitleLabel(this)),
      m_skins(new AvailableSkinsWidget(coordinator->themeLibraryModel(), this))
{
    m_skins->setTheme(coordinator->themeId());
    connect(coordinator, &ThemeModelCoordinator::currentThemeIdChanged, m_skins, &AvailableSkinsWidget::setTheme);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_skins, 1);
}

quint8 SkinChoicePage::selectedSkin() const
{
    return m_skins->currentSkin();
}

// The base constructor has already set the theme, so the default skin can be looked up here. Later
// changes of the default move the carousel, but a pick in the carousel stays in the widget until
// selectedSkin() is read.
SetDefaultSkinPage::SetDefaultSkinPage(QWidget *wizard, ThemeModelCoordinator *coordinator)
    : SkinChoicePage(wizard, coordinator)
{
    m_skins->setCurrentSkin(coordinator->defaultSkin());
    connect(coordinator, &ThemeModelCoordinator::currentDefaultSkinChanged, m_skins,
            &AvailableSkinsWidget::setCurrentSkin);
}

void SetDefaultSkinPage::retranslateUi()
{
    m_title->setText(tr("Select your default skin"));
    setFinishButtonText(QCoreApplication::translate("HelperPage", "Select"));
}

// Sets no skin yet: the carousel is positioned when the coordinator reports a change of the
// current tag.
SelectSkinForTagPage::SelectSkinForTagPage(QWidget *wizard, ThemeModelCoordinator *coordinator)
    : SkinChoicePage(wizard, coordinator)
{
    connect(coordinator, &ThemeModelCoordinator::currentTagChanged, this, &SelectSkinForTagPage::onTagChanged);
}

// A tag without a skin of its own reports the default skin, so with default 1 and no entry for the
// tag the carousel goes to skin 1. A tag the model does not have gives no number, and the carousel
// keeps its skin. The title contains the tag's name, so it is rebuilt each time.
void SelectSkinForTagPage::onTagChanged()
{
    const QModelIndex row = m_coordinator->taggedSkinsModel()->indexForTag(m_coordinator->currentTag());
    bool ok = false;
    const uint skin = row.data(TaggedSkinsModel::SkinRole).toUInt(&ok);
    if (ok)
        m_skins->setCurrentSkin(quint8(skin));
    retranslateUi();
}

// Reads the tag's name from the model at each call instead of storing it; without a row for the
// tag the name is empty.
void SelectSkinForTagPage::retranslateUi()
{
    const QModelIndex row = m_coordinator->taggedSkinsModel()->indexForTag(m_coordinator->currentTag());
    m_title->setText(tr("Select a skin for %1").arg(row.data().toString()));
    setFinishButtonText(QCoreApplication::translate("HelperPage", "Select"));
}
