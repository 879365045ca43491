#pragma once

// The calendar's choice of which events it shows: tag events by tag set and
// scene events by space, each a check list whose marks are the sets kept in
// the project's schedule view state.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QIdentityProxyModel>
#include <QWidget>

#include <functional>

class LumekAppEngine;
class QLabel;
class QListView;
class QSplitter;
class ScheduleColourCache;
class ScheduleSpaceDelegate;
class ScheduleTagSetDelegate;

// Checkable rows whose check state is read from the project, never stored:
// a tick only reports the wish.
class AbstractCheckableArchiveObjectModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    virtual bool isChecked(Archive::ObjectId id) const = 0;
    virtual int idRole() const = 0;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void checkedStateChanged(Archive::ObjectId itemId, bool visible);

private:
    Archive::ObjectId idOf(const QModelIndex &index) const;
};

class CheckedVisibleTagSetModel : public AbstractCheckableArchiveObjectModel
{
    Q_OBJECT
public:
    using AbstractCheckableArchiveObjectModel::AbstractCheckableArchiveObjectModel;
    bool isChecked(Archive::ObjectId id) const override;
    int idRole() const override { return Qt::UserRole; }
};

class CheckedVisibleSpacesModel : public AbstractCheckableArchiveObjectModel
{
    Q_OBJECT
public:
    using AbstractCheckableArchiveObjectModel::AbstractCheckableArchiveObjectModel;
    bool isChecked(Archive::ObjectId id) const override;
    int idRole() const override { return Qt::UserRole + 1; }
};

class EventFilterWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    // Stores the splitter state in the project.
    using StateWriter = std::function<void(const QByteArray &)>;

    EventFilterWidget(LumekAppEngine *appEngine, ScheduleColourCache *colours, StateWriter writeSplitterState,
                      QWidget *parent = nullptr);
    ~EventFilterWidget() override;

    void retranslateUi() override;
    // The marks read the record again, after it changed.
    void refreshChecks();

    QListView *tagSetList() const { return m_tagSetList; }
    QListView *spaceList() const { return m_spaceList; }
    QSplitter *splitter() const { return m_splitter; }
    QWidget *tagPanel() const { return m_tagPanel; }
    CheckedVisibleTagSetModel *tagSetModel() const { return m_tagSetModel; }
    CheckedVisibleSpacesModel *spaceModel() const { return m_spaceModel; }

signals:
    void tagSetVisibilityChanged(Archive::ObjectId tagSetId, bool visible);
    void spaceVisibilityChanged(Archive::ObjectId spaceId, bool visible);

private:
    QWidget *makePanel(QLabel *label, QListView *list);

    QLabel *m_tagEventsLabel;
    QLabel *m_sceneEventsLabel;
    QListView *m_tagSetList;
    QListView *m_spaceList;
    QSplitter *m_splitter;
    QWidget *m_tagPanel = nullptr;
    CheckedVisibleTagSetModel *m_tagSetModel;
    CheckedVisibleSpacesModel *m_spaceModel;
    ScheduleTagSetDelegate *m_tagSetDelegate;
    ScheduleSpaceDelegate *m_spaceDelegate;
};
