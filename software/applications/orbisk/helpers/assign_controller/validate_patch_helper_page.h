#pragma once

// The page where the user sheds load when the chosen controller cannot carry
// the project's patch: the project's universes with a check mark each, and
// what still has to go before the rest fits.

#include "orbisk/models/checked_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include <QIdentityProxyModel>

class AssignControllerHelperModel;
class LumekAppEngine;
class LumekHeaderLabel;
class PatchUniverseProxyModel;
class QLabel;
class QListView;

// Checks universes into the assignment model's unpatch set.
class CheckableUniverseModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr int UniverseIdRole = Qt::UserRole + 1;

    explicit CheckableUniverseModel(AssignControllerHelperModel *model, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    AssignControllerHelperModel *m_model;
};

class ValidatePatchUniverseItemDelegate : public CheckedItemDelegate
{
    Q_OBJECT

public:
    static constexpr int UsedChannelsRole = Qt::UserRole + 10;

    using CheckedItemDelegate::CheckedItemDelegate;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

class ValidatePatchHelperPage : public HelperPage
{
    Q_OBJECT

public:
    ValidatePatchHelperPage(QWidget *wizard, LumekAppEngine *engine, AssignControllerHelperModel *model);

    void retranslateUi() override;
    void entered() override;
    bool isComplete() const override;

    LumekHeaderLabel *header() const { return m_header; }
    QListView *view() const { return m_view; }
    QLabel *shortfallLabel() const { return m_shortfall; }
    CheckableUniverseModel *checkableModel() const { return m_checkable; }
    PatchUniverseProxyModel *sortedModel() const { return m_sorted; }

private:
    void updateSubtitle();
    void updateShortfall();

    AssignControllerHelperModel *m_model;
    LumekHeaderLabel *m_header;
    QListView *m_view;
    QLabel *m_shortfall;
    CheckableUniverseModel *m_checkable;
    PatchUniverseProxyModel *m_sorted;
};
