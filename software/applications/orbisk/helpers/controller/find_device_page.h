#pragma once

// Where the user lists the addresses or host names at which controllers
// that discovery cannot reach are asked for directly. Its edits run in an
// undo scope of its own, so that the page can tell whether it has changes
// and drop them on Cancel.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

class LumekAppEngine;
class QLineEdit;
class QListView;
class QPushButton;

class FindDevicePage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    FindDevicePage(QWidget *wizard, LumekAppEngine *engine);

    bool hasChanges() const;
    // False when the text is not an address the project takes.
    bool addAddress(const QString &address);

    QLineEdit *addressField() const { return m_address; }
    QPushButton *addButton() const { return m_add; }
    QListView *addressList() const { return m_list; }

    void retranslateUi() override;

private:
    LumekAppEngine *m_engine;
    QLineEdit *m_address;
    QPushButton *m_add;
    QListView *m_list;
};
