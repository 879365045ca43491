#pragma once

// The wizards' block for a list of objects: a tool bar with a title and the
// Add, Edit, Delete and Settings actions above an item view, and a
// placeholder with a title and message while the view has nothing to show.

#include "tarnix_widgets/translatable_widget.h"

#include <QModelIndexList>
#include <QWidget>

#include <vector>

class LumekHeaderLabel;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QLabel;
class QStackedWidget;
class QToolBar;

// Names the four actions after the objects of a list.
class ObjectViewActionInterface
{
public:
    virtual ~ObjectViewActionInterface() = default;
    virtual void retranslateAddAction(QAction *action) = 0;
    virtual void retranslateEditAction(QAction *action) = 0;
    virtual void retranslateDeleteAction(QAction *action) = 0;
    virtual void retranslateSettingsAction(QAction *action) = 0;
};

class ObjectViewWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public ObjectViewActionInterface
{
    Q_OBJECT

public:
    enum ActionIndex
    {
        AddAction = 0,
        DeleteAction = 1,
        EditAction = 2,
        SettingsAction = 3
    };

    // Takes the view as its child; without an interface the widget names the
    // actions itself.
    explicit ObjectViewWidget(QAbstractItemView *view, ObjectViewActionInterface *actions = nullptr);

    QAction *action(int index) const;
    void setModel(QAbstractItemModel *model, const QModelIndex &root = QModelIndex());
    void setRootIndex(const QModelIndex &root);
    QModelIndex rootIndex() const;
    QModelIndexList selectedIndexes() const;
    void setItemDelegate(QAbstractItemDelegate *delegate);
    void setTitle(const QString &title);
    void setPlaceholderText(const QString &text);
    // The line above the list; hidden while empty.
    void setDescription(const QString &text);
    QLabel *descriptionLabel() const { return m_description; }

    QAbstractItemView *view() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *separator() const { return m_separator; }
    LumekHeaderLabel *placeholderHeader() const { return m_placeholderHeader; }
    bool showsPlaceholder() const;

    void retranslateUi() override;
    void retranslateAddAction(QAction *action) override;
    void retranslateEditAction(QAction *action) override;
    void retranslateDeleteAction(QAction *action) override;
    void retranslateSettingsAction(QAction *action) override;

signals:
    void addNewItem();
    void deleteItems(const QModelIndexList &selection);
    void editItems(const QModelIndexList &selection);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadIcons();
    void choosePage();
    void updateSeparator();
    void applyRoot(const QModelIndex &root);

    QLabel *m_title;
    QLabel *m_description;
    LumekHeaderLabel *m_placeholderHeader;
    QWidget *m_placeholder;
    QToolBar *m_toolBar;
    QStackedWidget *m_stack;
    QAbstractItemView *m_view;
    QAction *m_actions[4];
    QAction *m_separator = nullptr;
    ObjectViewActionInterface *m_interface;
    std::vector<QMetaObject::Connection> m_modelConnections;
};

ObjectViewWidget *createObjectViewWidget(ObjectViewActionInterface *actions = nullptr);
