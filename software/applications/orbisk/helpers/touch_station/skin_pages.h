/*
 * Declares two reusable widgets and the pages built around them. AvailableSkinsWidget serves the
 * main page and both choice pages, SelectSkinTagWidget the main page alone. The pointers to the
 * coordinator and the library model are plain, so both objects must outlive the widgets that hold
 * them.
 */
#pragma once

// The touch station wizard's skin steps: the skin carousel, the tag list
// with each tag's skin, and the pages that choose the default skin, the tag
// set whose tags switch skins and a skin per tag.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_core/archive/object_base.h"

#include <QUuid>
#include <QWidget>

class CardButton;
class LumekHeaderLabel;
class LumekTitleLabel;
class PreviewStationWidget;
class QListView;
class QStackedWidget;
class ThemeLibraryModel;
class ThemeModelCoordinator;

class AvailableSkinsWidget : public QWidget
{
    Q_OBJECT
public:
    AvailableSkinsWidget(ThemeLibraryModel *themes, QWidget *parent = nullptr);

    void setTheme(const QUuid &theme);
    void setCurrentSkin(quint8 skin);
    quint8 currentSkin() const { return m_skin; }
    PreviewStationWidget *carousel() const { return m_carousel; }

signals:
    // Fires for carousel picks and for setCurrentSkin alike, and never twice in a row with the
    // same skin.
    void skinChanged(quint8 skin);

private:
    QModelIndex skinIndex(quint8 skin) const;

    ThemeLibraryModel *m_themes;
    QUuid m_theme;
    // Starts at a value other than 0, so that a first setCurrentSkin(0) is not taken for an
    // unchanged skin.
    quint8 m_skin = 255;
    PreviewStationWidget *m_carousel;
};

class SelectSkinTagWidget : public QWidget
{
    Q_OBJECT
public:
    SelectSkinTagWidget(ThemeModelCoordinator *coordinator, QWidget *parent = nullptr);
    QListView *view() const { return m_view; }

signals:
    // The index belongs to TaggedSkinsModel, the view's model, so that model's skin roles can be
    // read from it directly.
    void tagSelected(const QModelIndex &index);

private:
    void updateRoot();

    ThemeModelCoordinator *m_coordinator;
    QListView *m_view;
};

class SetSkinMainPage : public HelperPage
{
    Q_OBJECT
public:
    enum PageState
    {
        Unlinked = 0,
        Linked = 1
    };
    Q_ENUM(PageState)

    SetSkinMainPage(QWidget *wizard, ThemeModelCoordinator *coordinator);

    void retranslateUi() override;
    bool isLinked() const { return m_linked; }
    AvailableSkinsWidget *skins() const { return m_skins; }
    SelectSkinTagWidget *tags() const { return m_tags; }
    CardButton *linkButton() const { return m_link; }
    CardButton *defaultSkinButton() const { return m_defaultSkin; }

signals:
    void tagPressed(const QModelIndex &data);
    void defaultSkinChangeRequested();
    // Carries the state that is asked for, not the one the page is in.
    void stateChangeRequested(SetSkinMainPage::PageState newState);

private:
    ThemeModelCoordinator *m_coordinator;
    LumekHeaderLabel *m_header;
    QStackedWidget *m_stack;
    AvailableSkinsWidget *m_skins;
    SelectSkinTagWidget *m_tags;
    CardButton *m_defaultSkin;
    CardButton *m_link;
    // True while the coordinator has a tag set. It picks the stack page, the texts and the state
    // the link button asks for.
    bool m_linked;
};

class SelectTagsetPage : public HelperListPage
{
    Q_OBJECT
public:
    SelectTagsetPage(QWidget *wizard, ThemeModelCoordinator *coordinator);
    void retranslateUi() override;

signals:
    void tagSetPressed(Archive::ObjectId tagSetId);
};

// The default skin and the per-tag skin choices: a title over a carousel.
class SkinChoicePage : public HelperPage
{
    Q_OBJECT
public:
    SkinChoicePage(QWidget *wizard, ThemeModelCoordinator *coordinator);
    quint8 selectedSkin() const;
    AvailableSkinsWidget *skins() const { return m_skins; }
    LumekTitleLabel *title() const { return m_title; }

protected:
    // Protected because the subclasses connect to the coordinator and set the title and the
    // starting skin themselves.
    ThemeModelCoordinator *m_coordinator;
    LumekTitleLabel *m_title;
    AvailableSkinsWidget *m_skins;
};

class SetDefaultSkinPage : public SkinChoicePage
{
    Q_OBJECT
public:
    SetDefaultSkinPage(QWidget *wizard, ThemeModelCoordinator *coordinator);
    void retranslateUi() override;
};

// Unlike the default skin page, its title depends on the coordinator's current tag, so the texts
// are renewed on a tag change as well as on a language change.
class SelectSkinForTagPage : public SkinChoicePage
{
    Q_OBJECT
public:
    SelectSkinForTagPage(QWidget *wizard, ThemeModelCoordinator *coordinator);
    void retranslateUi() override;

private:
    void onTagChanged();
};
