/*
 * Declares two pages built around the same IntegrationBindingEditor, and the delegate that draws
 * the list's cards. The list page starts an edit on the editor, while the summary page reads the
 * editor and reports clicks through its signals, leaving the reaction to whoever connects to them.
 * Both hold the editor as a plain pointer and dereference it in their handlers, so it has to be
 * alive whenever those run.
 */
#pragma once

// The pages that show interactions whole: the project's list with Add, Edit
// and Delete, and the summary of the one being made or changed.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include "tarnix_core/util/bitvector.h"

class CardButton;
class CardLabel;
class IntegrationBindingEditor;
class IntegrationTransformCardButton;
class LumekAppEngine;
class LumekTitleLabel;
class QLabel;
class QSortFilterProxyModel;

// Marks interactions that the model does not report as sound, so that a broken one stands out in
// the list.
class IntegrationBindingItemDelegate : public LumekItemDelegate
{
    Q_OBJECT
public:
    using LumekItemDelegate::LumekItemDelegate;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

class IntegrationBindingsListPage : public HelperPage, public ObjectViewActionInterface
{
    Q_OBJECT
public:
    IntegrationBindingsListPage(QWidget *wizard, LumekAppEngine *engine, IntegrationBindingEditor *editor);

    void retranslateAddAction(QAction *action) override;
    void retranslateEditAction(QAction *action) override;
    void retranslateDeleteAction(QAction *action) override;
    // Deliberately empty: this page supplies texts for adding, editing and deleting only.
    void retranslateSettingsAction(QAction *) override {}
    void retranslateUi() override;

    void updateHeader();
    void selectionChanged();
    void deleteSelected();
    QString deleteQuestion() const;

    ObjectViewWidget *objectView() const { return m_view; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    LumekTitleLabel *header() const { return m_header; }

private:
    void updateRowCount();

    LumekAppEngine *m_engine;
    IntegrationBindingEditor *m_editor;
    // Sorted view of the engine's bindings. Its rows are not the source model's rows, so
    // interactions are identified by object id and not by row number.
    QSortFilterProxyModel *m_proxy;
    LumekTitleLabel *m_header;
    ObjectViewWidget *m_view;
    // Bit i is set while the interaction with object id i is selected. The 1000 bits cover ids 0
    // to 999, and selectionChanged checks an id against the size before setting it.
    bitvector m_selection{1000};
};

class IntegrationBindingSummaryPage : public HelperPage
{
    Q_OBJECT
public:
    IntegrationBindingSummaryPage(QWidget *wizard, IntegrationBindingEditor *editor);

    bool isComplete() const override;
    void entered() override;
    void retranslateUi() override;
    void updatePalette() override;

    void updateTitle();
    void updateSourceCard();
    void updateSinkCard();
    void updateTransformEnabled();
    void updateTransformTexts();
    void updateTransformCard();

    LumekTitleLabel *title() const { return m_title; }
    CardButton *sourceCard() const { return m_source; }
    IntegrationTransformCardButton *transformCard() const { return m_transform; }
    CardLabel *errorLabel() const { return m_error; }
    CardButton *sinkCard() const { return m_sink; }

signals:
    void sourceClicked();
    // Emitted only while the binding has no transform; with one present, the two signals below
    // report what the user wants done with it.
    void transformClicked();
    void editTransformClicked();
    void deleteTransformClicked();
    void sinkClicked();

private:
    void drawArrows();

    IntegrationBindingEditor *m_editor;
    LumekTitleLabel *m_title;
    CardButton *m_source;
    IntegrationTransformCardButton *m_transform;
    CardLabel *m_error;
    CardButton *m_sink;
    QLabel *m_firstArrow;
    // Hidden when there is neither a transform, an offer nor an error to show, because nothing
    // then stands between it and the first arrow.
    QLabel *m_secondArrow;
};
