#include "orbisk/helpers/controller/find_device_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

FindDevicePage::FindDevicePage(QWidget *wizard, LumekAppEngine *engine)
    : HelperHeaderedPage(std::make_unique<HelperUndoManager>(engine), wizard, true), m_engine(engine),
      m_address(new QLineEdit), m_add(new QPushButton), m_list(new QListView)
{
    m_list->setModel(engine->directConnectAddressesModel());
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_address, 1);
    row->addWidget(m_add);
    pageLayout()->addLayout(row);
    pageLayout()->addWidget(m_list, 1);
    setFocusProxy(m_address);
    const auto add = [this] {
        if (addAddress(m_address->text().trimmed()))
            m_address->clear();
    };
    connect(m_add, &QPushButton::clicked, this, add);
    connect(m_address, &QLineEdit::returnPressed, this, add);
}

bool FindDevicePage::hasChanges() const { return undoManager() && undoManager()->hasUndoableChanges(); }

bool FindDevicePage::addAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    return m_engine->undoManager()->push(std::make_unique<AddDirectConnectAddressCommand>(address));
}

void FindDevicePage::retranslateUi()
{
    setTitle(tr("Find a device"));
    m_add->setText(tr("Add"));
    if (undoManager())
        undoManager()->undoText = tr("Edit direct connection addresses");
}
