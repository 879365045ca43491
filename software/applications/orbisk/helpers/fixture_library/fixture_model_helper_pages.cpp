#include "orbisk/helpers/fixture_library/fixture_model_helper_pages.h"

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/fixture_library/online_fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library_model.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"
#include "orbisk/models/lumek_fixture_library_proxy_model.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_objects/fixture_model.h"

#include "tarnix_core/util/progress_handler.h"
#include "tarnix_widgets/search_field.h"

#include <QHeaderView>
#include <QListView>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString pickTitle()
{
    return FixtureModelHelperStartPage::tr("Select the fixture types you are using");
}

// A frameless tree with the look the library views share.
QTreeView *libraryTree(QWidget *parent)
{
    auto *tree = new QTreeView(parent);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setMouseTracking(true);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    const int icon = parent->style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, parent);
    tree->setIconSize(QSize(icon, icon));
    return tree;
}

// Title, search field, tree: the layout of both search pages.
void searchLayout(QWidget *page, LumekTitleLabel *title, SearchField *field, QTreeView *tree)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(field);
    layout->addWidget(tree, 1);
    QWidget::setTabOrder(field, tree);
    page->setFocusProxy(field);
}

} // namespace

// --- Check proxy ---------------------------------------------------------

FixtureModelHelperProxyModel::FixtureModelHelperProxyModel(FixtureModelHelperModel *model, QObject *parent)
    : QIdentityProxyModel(parent), m_model(model)
{
}

std::optional<FixtureTypeId> FixtureModelHelperProxyModel::typeId(const QModelIndex &index) const
{
    if (!index.isValid())
        return std::nullopt;
    const QVariant key = QIdentityProxyModel::data(index, FixtureLibraryRoles::Key);
    if (key.canConvert<FixtureModelKey>()) {
        const FixtureModelKey k = key.value<FixtureModelKey>();
        if (k.isValid() && k.isLibraryKey())
            return FixtureTypeId(k);
    }
    const QUuid uuid = QIdentityProxyModel::data(index, FixtureLibraryRoles::Uuid).toUuid();
    if (!uuid.isNull())
        return FixtureTypeId(uuid);
    return std::nullopt;
}

QVariant FixtureModelHelperProxyModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::CheckStateRole) {
        const auto id = typeId(index);
        return (id && m_model->isSelected(*id)) ? Qt::Checked : Qt::Unchecked;
    }
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags FixtureModelHelperProxyModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (const auto id = typeId(index)) {
        flags |= Qt::ItemIsUserCheckable;
        if (m_model->isUsed(*id))
            flags &= ~Qt::ItemIsEnabled;
    }
    return flags;
}

bool FixtureModelHelperProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole) {
        if (const auto id = typeId(index)) {
            m_model->setSelected(*id, value.toInt() == Qt::Checked);
            emit dataChanged(index, index, {Qt::CheckStateRole});
            return true;
        }
    }
    return QIdentityProxyModel::setData(index, value, role);
}

// --- Start page ----------------------------------------------------------

FixtureModelHelperStartPage::FixtureModelHelperStartPage(QWidget *wizard, FixtureModelHelperModel *model)
    : HelperPage(wizard), m_model(model), m_title(new LumekTitleLabel(this)), m_generic(new CardButton(this)),
      m_search(new CardButton(this)), m_online(new CardButton(this)), m_deselect(new CardButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    layout->addWidget(m_title);
    layout->addSpacing(spacing);
    for (CardButton *button : {m_generic, m_search, m_online})
        layout->addWidget(button);
    layout->addSpacerItem(new QSpacerItem(0, spacing, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->addWidget(m_deselect);
    layout->addStretch(1);
    setFocusProxy(m_generic);
    const auto choose = [this](Option option) { emit activated(QVariant::fromValue(option)); };
    connect(m_generic, &CardButton::clicked, this, [choose] { choose(GenericTypes); });
    connect(m_search, &CardButton::clicked, this, [choose] { choose(SearchLibrary); });
    connect(m_online, &CardButton::clicked, this, [choose] { choose(SearchOnline); });
    connect(m_deselect, &CardButton::clicked, m_model, &FixtureModelHelperModel::deselectAllUnused);
    connect(m_model, &FixtureModelHelperModel::changed, this, &FixtureModelHelperStartPage::updateDeselectButton);
    updateDeselectButton();
}

void FixtureModelHelperStartPage::retranslateUi()
{
    m_title->setText(pickTitle());
    m_generic->setText(tr("Choose a generic type"));
    m_generic->setDescription(tr("Intensity-dimmable luminaires and colour-changing LEDs"));
    m_search->setText(tr("Search for a specific type"));
    m_search->setDescription(tr("Choose from the local library"));
    m_online->setText(tr("Search online"));
    m_online->setDescription(tr("Can't find the type you need? Try online..."));
    updateDeselectButton();
}

void FixtureModelHelperStartPage::updateDeselectButton()
{
    const int unused = m_model->selectedCount() - m_model->usedCount();
    const QString names = m_model->unusedTypeNames().join(QStringLiteral(", "));
    if (m_model->usedCount() > 0) {
        m_deselect->setText(tr("Deselect all unused types"));
        m_deselect->setDescription(unused <= 0 ? tr("No unused types")
                                               : tr("%n unused type(s): %1", nullptr, unused).arg(names));
    } else {
        m_deselect->setText(tr("Deselect all types"));
        m_deselect->setDescription(names);
    }
    m_deselect->setEnabled(unused > 0);
}

// --- Generic types -------------------------------------------------------

FixtureModelHelperGenericTypesPage::FixtureModelHelperGenericTypesPage(QWidget *wizard, FixtureLibrary *library,
                                                                       const GuiFeatures &features,
                                                                       FixtureModelHelperModel *model)
    : HelperListPage(wizard), m_library(library),
      m_libraryProxy(new LumekFixtureLibraryProxyModel(library->itemModel(), features, this)),
      m_checkProxy(new FixtureModelHelperProxyModel(model, this)), m_delegate(new FixtureModelHelperItemDelegate(this))
{
    m_checkProxy->setSourceModel(m_libraryProxy);
    setModel(m_checkProxy);
    setItemDelegate(m_delegate);
    showGenericTypes();
    connect(library->itemModel(), &QAbstractItemModel::modelReset, this,
            &FixtureModelHelperGenericTypesPage::showGenericTypes);
    // A check in the wizard's model from another page shows here too.
    connect(model, &FixtureModelHelperModel::changed, view(), [this] { view()->viewport()->update(); });
}

void FixtureModelHelperGenericTypesPage::showGenericTypes()
{
    const QModelIndex generic = m_library->itemModel()->manufacturerIndex(FixtureModelKey::GENERIC_MANUFACTURER);
    setRootIndex(m_checkProxy->mapFromSource(m_libraryProxy->mapFromSource(generic)));
}

void FixtureModelHelperGenericTypesPage::retranslateUi()
{
    setTitle(pickTitle());
}

void FixtureModelHelperGenericTypesPage::updatePalette()
{
    m_delegate->reloadIcon();
}

// --- Search the local library --------------------------------------------

FixtureModelHelperSearchPage::FixtureModelHelperSearchPage(QWidget *wizard, FixtureLibrary *library,
                                                           const GuiFeatures &features, FixtureModelHelperModel *model)
    : HelperPage(wizard), m_title(new LumekTitleLabel(this)), m_searchField(new SearchField(this)),
      m_tree(libraryTree(this)), m_libraryProxy(new LumekFixtureLibraryProxyModel(library->itemModel(), features, this)),
      m_checkProxy(new FixtureModelHelperProxyModel(model, this)), m_delegate(new FixtureModelHelperItemDelegate(this))
{
    m_libraryProxy->setFilterFlags(FixtureLibrarySortFilterModel::NeedsFilterText, true);
    m_checkProxy->setSourceModel(m_libraryProxy);
    m_tree->setModel(m_checkProxy);
    m_tree->setItemDelegate(m_delegate);
    searchLayout(this, m_title, m_searchField, m_tree);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_libraryProxy->setFilterFixedString(text);
        if (text.isEmpty())
            m_tree->collapseAll();
        else
            m_tree->expandAll();
    });
    connect(model, &FixtureModelHelperModel::changed, m_tree, [this] { m_tree->viewport()->update(); });
}

bool FixtureModelHelperSearchPage::canLeave(HelperLeaveReason)
{
    m_searchField->clear();
    return true;
}

void FixtureModelHelperSearchPage::retranslateUi()
{
    m_title->setText(pickTitle());
    m_searchField->setPlaceholderText(tr("Enter manufacturer or type"));
}

void FixtureModelHelperSearchPage::updatePalette()
{
    m_delegate->reloadIcon();
}

// --- Search online -------------------------------------------------------

FixtureModelHelperOnlinePage::FixtureModelHelperOnlinePage(QWidget *wizard, OnlineFixtureLibraryModel *onlineModel,
                                                           const GuiFeatures &features,
                                                           QList<FixtureModelKey> *downloadList)
    : HelperPage(wizard), m_onlineModel(onlineModel), m_downloadList(downloadList),
      m_title(new LumekTitleLabel(this)), m_searchField(new SearchField(this)), m_tree(libraryTree(this)),
      m_libraryProxy(new LumekFixtureLibraryProxyModel(onlineModel, features, this)),
      m_delegate(new FixtureModelHelperItemDelegate(this))
{
    m_tree->setModel(m_libraryProxy);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setColumnHidden(1, true);
    m_tree->setColumnHidden(2, true);
    searchLayout(this, m_title, m_searchField, m_tree);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_libraryProxy->setFilterFixedString(text);
        m_tree->collapseAll();
        if (!text.isEmpty())
            m_tree->expandToDepth(0);
    });
    connect(m_onlineModel, &QAbstractItemModel::dataChanged, this, &FixtureModelHelperOnlinePage::onOnlineDataChanged);
}

void FixtureModelHelperOnlinePage::onOnlineDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const QList<int> &kinds = m_libraryProxy->allowedClasses();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = m_onlineModel->index(row, 0, topLeft.parent());
        const QVariant keyData = index.data(FixtureLibraryRoles::Key);
        if (!keyData.canConvert<FixtureModelKey>())
            continue;
        const FixtureModelKey key = keyData.value<FixtureModelKey>();
        const QVariant kind = index.data(FixtureLibraryRoles::Class);
        if (!key.isValid() || !kind.canConvert<FixModelClass>() || !kinds.contains(int(kind.value<FixModelClass>().value)))
            continue;
        const int state = index.data(Qt::CheckStateRole).toInt();
        if (state == Qt::Checked) {
            if (!m_downloadList->contains(key))
                m_downloadList->append(key);
        } else if (state == Qt::Unchecked) {
            m_downloadList->removeAll(key);
        }
    }
    updateNextText();
    emit validityChanged();
}

bool FixtureModelHelperOnlinePage::isComplete() const
{
    return !m_downloadList->isEmpty();
}

void FixtureModelHelperOnlinePage::updateNextText()
{
    const int n = m_downloadList->size();
    setNextButtonText(n == 0 ? tr("Download fixtures") : tr("Download %n fixture(s)", nullptr, n));
}

bool FixtureModelHelperOnlinePage::canLeave(HelperLeaveReason reason)
{
    m_searchField->clear();
    m_tree->scrollToTop();
    if (reason == HelperLeave::Back) {
        m_onlineModel->setAllChecked(Qt::Unchecked);
        m_downloadList->clear();
        updateNextText();
        emit validityChanged();
    }
    return true;
}

void FixtureModelHelperOnlinePage::retranslateUi()
{
    m_title->setText(tr("Select fixture types to download"));
    m_searchField->setPlaceholderText(FixtureModelHelperSearchPage::tr("Enter manufacturer or type"));
    updateNextText();
}

void FixtureModelHelperOnlinePage::updatePalette()
{
    m_delegate->reloadIcon();
}

// --- Download ------------------------------------------------------------

FixtureModelHelperOnlineDownloadPage::FixtureModelHelperOnlineDownloadPage(
    QWidget *wizard, OnlineFixtureLibraryModel *onlineModel, QList<FixtureModelKey> *downloadList,
    FixtureLibrary *library, OnlineFixtureLibrary *online, FixtureModelHelperModel *model)
    : HelperProgressPage(wizard), m_onlineModel(onlineModel), m_downloadList(downloadList), m_library(library),
      m_online(online), m_model(model)
{
    setTask([this](ProgressHandler &progress) { downloadAll(progress); });
}

void FixtureModelHelperOnlineDownloadPage::downloadAll(ProgressHandler &progress)
{
    if (m_downloadList->isEmpty())
        return;
    progress.beginStage(uint64_t(m_downloadList->size()));
    QList<FixtureModelKey> fetched;
    // The list empties as the checks are cleared below: walk a copy.
    const QList<FixtureModelKey> keys = *m_downloadList;
    for (const FixtureModelKey &key : keys) {
        const QString path = m_online ? m_online->downloadFixture(*m_library, key, &progress) : QString();
        if (!path.isEmpty() && m_library->importFile(path)) {
            const FixtureModel *data = m_library->findModelData(key);
            if (data && data->isSinglePatchGroup())
                fetched.append(key);
        }
        if (progress.isCancelled())
            break;
        progress.advance();
    }
    if (!progress.isCancelled()) {
        for (const FixtureModelKey &key : fetched)
            m_model->setSelected(key, true);
        m_onlineModel->setAllChecked(Qt::Unchecked);
        m_downloadList->clear();
    }
    progress.endStage();
}
