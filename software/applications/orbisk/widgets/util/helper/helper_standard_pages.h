#pragma once

// The ready-made page kinds: a header and one main control each (choice
// cards, a list, a tree, an explanation, a document, a path).

#include "orbisk/widgets/util/helper/helper_page.h"

#include <QModelIndex>
#include <QModelIndexList>
#include <QVariant>

#include <utility>
#include <vector>

class AbstractDocumentProvider;
class CardButton;
class FilePathWidget;
class HelperRichTextView;
class LumekHeaderLabel;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QAbstractItemView;
class QBoxLayout;
class QListView;
class QTreeView;
class QVBoxLayout;
namespace Tarnix {
class SemiScrollArea;
}
using Tarnix::SemiScrollArea;

// What every kind shares: the header comes first.
class HelperHeaderedPage : public HelperPage
{
    Q_OBJECT

public:
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    LumekHeaderLabel *header() const { return m_header; }

protected:
    // Empty lines hidden, or both lines always shown.
    HelperHeaderedPage(std::unique_ptr<HelperUndoManager> undo, QWidget *wizard, bool hideEmptyLines);
    QVBoxLayout *pageLayout() const { return m_layout; }

private:
    LumekHeaderLabel *m_header;
    QVBoxLayout *m_layout;
};

struct HelperMenuItem
{
    QString text;
    QString description;
    // 1: a chevron at the card's right edge.
    int kind = 0;
    QVariant data;
};

class HelperMenuPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    explicit HelperMenuPage(QWidget *wizard);

    void setItems(const QList<HelperMenuItem> &items);
    void addItem(const HelperMenuItem &item);
    // The first card with this data, or null.
    CardButton *findItem(const QVariant &data) const;
    void setItemText(const QVariant &data, const QString &text);
    void setItemDescription(const QVariant &data, const QString &description);
    void setItem(const QVariant &data, const QString &text, const QString &description);
    void setItemEnabled(const QVariant &data, bool enabled);

    SemiScrollArea *scrollArea() const { return m_scroll; }
    int itemCount() const { return int(m_entries.size()); }

signals:
    void activated(const QVariant &data);

private:
    SemiScrollArea *m_scroll;
    QVBoxLayout *m_column;
    std::vector<std::pair<CardButton *, QVariant>> m_entries;
};

// The shared body of the list and tree pages.
class HelperItemViewPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    void setModel(QAbstractItemModel *model);
    void setItemDelegate(QAbstractItemDelegate *delegate);
    void setModelColumn(int column);
    void setRootIndex(const QModelIndex &index);
    // 0 above the header, 1 between header and view, 2 right after the
    // view, 3 at the end; other positions do nothing.
    void insertWidget(int position, QWidget *widget);
    int dataRole() const { return m_dataRole; }

signals:
    void clicked(const QModelIndex &index);
    void activated(const QVariant &data);
    void selectionChanged(const QModelIndexList &selectedIndexes);

protected:
    HelperItemViewPage(std::unique_ptr<HelperUndoManager> undo, QWidget *wizard, QAbstractItemView *view);
    void setDataRole(int role) { m_dataRole = role; }

private:
    QAbstractItemView *m_view;
    int m_dataRole = Qt::DisplayRole;
};

class HelperListPage : public HelperItemViewPage
{
    Q_OBJECT

public:
    explicit HelperListPage(QWidget *wizard);
    HelperListPage(std::unique_ptr<HelperUndoManager> undo, QWidget *wizard);
    QListView *view() const;
};

class HelperTreePage : public HelperItemViewPage
{
    Q_OBJECT

public:
    explicit HelperTreePage(QWidget *wizard);
    QTreeView *view() const;
};

class HelperInfoPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    explicit HelperInfoPage(QWidget *wizard);
};

class HelperDocumentPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    // The provider is not owned.
    HelperDocumentPage(QWidget *wizard, AbstractDocumentProvider *provider);

    void retranslateUi() override;
    void entered() override;
    HelperRichTextView *view() const { return m_view; }

private:
    AbstractDocumentProvider *m_provider;
    HelperRichTextView *m_view;
    QMetaObject::Connection m_documentGone;
};

class HelperFileBrowserPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    explicit HelperFileBrowserPage(QWidget *wizard);

    bool isComplete() const override;
    QString filePath() const;
    void setFilePath(const QString &path);
    // 0 an existing file, 1 an existing folder, 2 any file name.
    void setMode(int mode);
    void setNameFilters(const QStringList &filters);
    void setDialogTitle(const QString &title);
    void setDefaultPath(const QString &path);
    FilePathWidget *pathWidget() const { return m_path; }

private:
    FilePathWidget *m_path;
};
