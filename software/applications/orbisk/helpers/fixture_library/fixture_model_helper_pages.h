#pragma once

// The pages of the fixture library wizard: a start page with the three ways
// to pick types, the generic and search pages that tick library types into
// the wizard's model, and the online pages that fetch types to pick.

#include "orbisk/models/checked_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/fixture_model_key.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QMetaType>

#include <optional>

class CardButton;
class FixtureLibrary;
class FixtureModelHelperModel;
class FixtureTypeId;
class GuiFeatures;
class LumekFixtureLibraryProxyModel;
class LumekTitleLabel;
class OnlineFixtureLibrary;
class OnlineFixtureLibraryModel;
class QTreeView;
class SearchField;

// Check boxes over a library view that read and write the wizard's model.
class FixtureModelHelperProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    FixtureModelHelperProxyModel(FixtureModelHelperModel *model, QObject *parent = nullptr);

    // The type a row stands for; none for manufacturer and group rows.
    std::optional<FixtureTypeId> typeId(const QModelIndex &index) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    FixtureModelHelperModel *m_model;
};

class FixtureModelHelperItemDelegate : public CheckedItemDelegate
{
    Q_OBJECT

public:
    using CheckedItemDelegate::CheckedItemDelegate;
};

class FixtureModelHelperStartPage : public HelperPage
{
    Q_OBJECT

public:
    enum Option
    {
        GenericTypes = 0,
        SearchLibrary = 1,
        SearchOnline = 2
    };
    Q_ENUM(Option)

    FixtureModelHelperStartPage(QWidget *wizard, FixtureModelHelperModel *model);

    void retranslateUi() override;
    void updateDeselectButton();

    CardButton *genericButton() const { return m_generic; }
    CardButton *searchButton() const { return m_search; }
    CardButton *onlineButton() const { return m_online; }
    CardButton *deselectButton() const { return m_deselect; }

signals:
    void activated(const QVariant &option);

private:
    FixtureModelHelperModel *m_model;
    LumekTitleLabel *m_title;
    CardButton *m_generic;
    CardButton *m_search;
    CardButton *m_online;
    CardButton *m_deselect;
};

class FixtureModelHelperGenericTypesPage : public HelperListPage
{
    Q_OBJECT

public:
    FixtureModelHelperGenericTypesPage(QWidget *wizard, FixtureLibrary *library, const GuiFeatures &features,
                                       FixtureModelHelperModel *model);

    void retranslateUi() override;
    void updatePalette() override;
    FixtureModelHelperProxyModel *checkProxy() const { return m_checkProxy; }

private:
    void showGenericTypes();

    FixtureLibrary *m_library;
    LumekFixtureLibraryProxyModel *m_libraryProxy;
    FixtureModelHelperProxyModel *m_checkProxy;
    FixtureModelHelperItemDelegate *m_delegate;
};

class FixtureModelHelperSearchPage : public HelperPage
{
    Q_OBJECT

public:
    FixtureModelHelperSearchPage(QWidget *wizard, FixtureLibrary *library, const GuiFeatures &features,
                                 FixtureModelHelperModel *model);

    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;
    void updatePalette() override;

    SearchField *searchField() const { return m_searchField; }
    QTreeView *tree() const { return m_tree; }

private:
    LumekTitleLabel *m_title;
    SearchField *m_searchField;
    QTreeView *m_tree;
    LumekFixtureLibraryProxyModel *m_libraryProxy;
    FixtureModelHelperProxyModel *m_checkProxy;
    FixtureModelHelperItemDelegate *m_delegate;
};

class FixtureModelHelperOnlinePage : public HelperPage
{
    Q_OBJECT

public:
    FixtureModelHelperOnlinePage(QWidget *wizard, OnlineFixtureLibraryModel *onlineModel, const GuiFeatures &features,
                                 QList<FixtureModelKey> *downloadList);

    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;
    void retranslateUi() override;
    void updatePalette() override;

    SearchField *searchField() const { return m_searchField; }
    QTreeView *tree() const { return m_tree; }
    LumekFixtureLibraryProxyModel *libraryProxy() const { return m_libraryProxy; }

private:
    void onOnlineDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void updateNextText();

    OnlineFixtureLibraryModel *m_onlineModel;
    QList<FixtureModelKey> *m_downloadList;
    LumekTitleLabel *m_title;
    SearchField *m_searchField;
    QTreeView *m_tree;
    LumekFixtureLibraryProxyModel *m_libraryProxy;
    FixtureModelHelperItemDelegate *m_delegate;
};

class FixtureModelHelperOnlineDownloadPage : public HelperProgressPage
{
    Q_OBJECT

public:
    FixtureModelHelperOnlineDownloadPage(QWidget *wizard, OnlineFixtureLibraryModel *onlineModel,
                                         QList<FixtureModelKey> *downloadList, FixtureLibrary *library,
                                         OnlineFixtureLibrary *online, FixtureModelHelperModel *model);

    // Fetches every listed type into the local library and selects those
    // that could be read.
    void downloadAll(ProgressHandler &progress);

private:
    OnlineFixtureLibraryModel *m_onlineModel;
    QList<FixtureModelKey> *m_downloadList;
    FixtureLibrary *m_library;
    OnlineFixtureLibrary *m_online;
    FixtureModelHelperModel *m_model;
};
