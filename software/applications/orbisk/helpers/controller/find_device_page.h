#pragma once

// Where the user lists the addresses or host names at which controllers
// that discovery cannot reach are asked for directly. Its edits run in an
// undo scope of its own, so that the page can tell whether it has changes
// and drop them on Cancel.

#include "orbisk/widgets/lumek_overlay_dialog.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QRegularExpression>

class LumekAppEngine;
class LumekHeaderLabel;
class ObjectViewWidget;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;

class FindDevicePage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    // The overlay in which one address is typed; it stays open until the
    // text is one the project takes, or the user cancels.
    class AddressInputDialog : public TranslatableWidget<LumekOverlayDialog, Ui::NoForm>
    {
    public:
        explicit AddressInputDialog(QWidget *host);

        void accept() override;
        void reject() override;
        void retranslateUi() override;

        QLineEdit *addressField() const { return m_address; }
        QLabel *errorLabel() const { return m_error; }
        LumekHeaderLabel *header() const { return m_header; }

    private:
        void revalidate();

        LumekHeaderLabel *m_header;
        QLineEdit *m_address;
        QLabel *m_label;
        QLabel *m_error;
        bool m_errorShown = false;
    };

    FindDevicePage(QWidget *wizard, LumekAppEngine *engine);
    ~FindDevicePage() override;

    bool hasChanges() const;
    // False when the text is not an address the project takes.
    bool addAddress(const QString &address);
    void openAddressDialog();
    void removeSelectedAddress();

    AddressInputDialog *addressDialog() const { return m_dialog; }
    ObjectViewWidget *addressList() const { return m_list; }

    void retranslateUi() override;

private:
    void onDialogFinished(const QVariant &result);
    void updateSubtitle();
    void updateRemoveAction();

    LumekAppEngine *m_engine;
    ObjectViewWidget *m_list;
    QSortFilterProxyModel *m_sorted;
    AddressInputDialog *m_dialog;
};
