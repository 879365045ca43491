#pragma once

#include "lx_gui/widgets/preset_element_editor.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QComboBox>
#include <QPersistentModelIndex>
#include <QVariant>

class CheckedItemDelegate;
class QAction;
class QLabel;
class SmoothResizingStackedWidget;

namespace Tarnix {
class ShrinkWrappedListView;
}
using Tarnix::ShrinkWrappedListView;

namespace PresetTemplates {
class Library;
class LibraryModel;
class LibrarySortFilterModel;
class TagModel;
} // namespace PresetTemplates

// A combo box over the preset template library whose list is a popup of its
// own: the templates sorted by name, which effect-style tags can filter.
class PresetTemplateLibraryWidget : public QComboBox
{
    Q_OBJECT
public:
    class Popup;

    // The library is not owned.
    explicit PresetTemplateLibraryWidget(PresetTemplates::Library *library, QWidget *parent = nullptr);
    ~PresetTemplateLibraryWidget() override;

    // Shows the template without announcing it.
    void setPresetTemplate(PresetTemplates::PresetTemplateId id);
    Popup *popup() const { return m_popup; }
    PresetTemplates::LibraryModel *libraryModel() const { return m_model; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void presetActivated(PresetTemplates::PresetTemplateId id);

private:
    void onCurrentIndexChanged(int row);
    void onItemSelected(const QModelIndex &index);
    void holdShown();
    void restoreShown();

    PresetTemplates::Library *m_library;
    PresetTemplates::LibraryModel *m_model;
    Popup *m_popup;
    // The template id shown while the library's rows move, invalid for none.
    QVariant m_held;
    bool m_rowsMoving = false;
};

class PresetTemplateLibraryWidget::Popup : public Tarnix::TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    enum Mode { PresetList = 0, TagFilter = 1 };

    Popup(PresetTemplates::Library *library, PresetTemplateLibraryWidget *comboBox);

    int mode() const { return m_mode; }
    int hiddenCount() const { return m_hiddenCount; }
    PresetTemplates::LibrarySortFilterModel *sortFilterModel() const { return m_sortFilter; }
    PresetTemplates::TagModel *tagModel() const { return m_tags; }
    ShrinkWrappedListView *presetList() const { return m_presetList; }
    ShrinkWrappedListView *tagList() const { return m_tagList; }
    QLabel *statusLabel() const { return m_status; }
    QAction *backAction() const { return m_back; }
    QAction *filterAction() const { return m_filter; }
    QAction *resetAction() const { return m_reset; }

    void remember(const QModelIndex &libraryIndex);
    void selectRemembered();
    void showPage(int mode);
    // Opened above its combo box, the popup keeps its bottom edge at y as it
    // resizes; -1 when it hangs below.
    void anchorBottomAt(int y);

    void retranslateUi() override;

signals:
    void itemSelected(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateControls();
    void refreshTags();
    void updateFilter();
    void pick();
    void loadIcons();

    PresetTemplates::Library *m_library;
    int m_mode = PresetList;
    int m_hiddenCount = 0;
    int m_anchorBottom = -1;
    PresetTemplates::TagModel *m_tags;
    PresetTemplates::LibrarySortFilterModel *m_sortFilter;
    QPersistentModelIndex m_remembered;
    PresetTemplateLibraryWidget *m_comboBox;
    ShrinkWrappedListView *m_presetList;
    ShrinkWrappedListView *m_tagList;
    SmoothResizingStackedWidget *m_pages;
    CheckedItemDelegate *m_tagDelegate;
    QLabel *m_status;
    QAction *m_back;
    QAction *m_filter;
    QAction *m_reset;
};
