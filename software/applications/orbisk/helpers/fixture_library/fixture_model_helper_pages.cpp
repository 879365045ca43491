/*
 * Implements the wizard's pages for choosing fixture types. The start page is a menu of three
 * sources and shows how many types have been added. The generic and search pages share one list
 * page, which fills a checkable item model from the library and writes each check change to the
 * selection they were given. The online page shows the online model, and the download page moves
 * the keys of the download list into the same selection.
 */
#include "orbisk/helpers/fixture_library/fixture_model_helper_pages.h"

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library_model.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"
#include "orbisk/models/checked_item_delegate.h"

#include "tarnix_core/util/progress_handler.h"

#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Holds the key's word on a row, so a row can be tied to its type whatever its position or
// translated name.
constexpr int KeyRole = Qt::UserRole + 1;

} // namespace

FixtureModelHelperStartPage::FixtureModelHelperStartPage(QWidget *wizard, FixtureModelHelperModel *selection)
    : HelperMenuPage(wizard), m_selection(selection)
{
    // The texts stay empty here and are set by retranslateUi(), which finds an entry by the number
    // in the last field.
    setItems({{QString(), QString(), 1, int(GenericTypes)},
              {QString(), QString(), 1, int(Search)},
              {QString(), QString(), 1, int(Online)}});
    connect(this, &HelperMenuPage::activated, this, [this](const QVariant &data) {
        bool ok = false;
        const int choice = data.toInt(&ok);
        // Data that does not convert to an integer is dropped, as toInt() would otherwise pass it
        // on as 0.
        if (ok)
            emit activated(choice);
    });
    // Must follow setItems(), since it fills in the entries made there.
    retranslateUi();
}

void FixtureModelHelperStartPage::retranslateUi()
{
    setTitle(tr("Which fixtures are you using?"));
    // Counts additions and not the types the project already had. The number is taken when this
    // method runs, so the subtitle is as old as the last call.
    const int chosen = m_selection ? m_selection->keys(FixtureModelHelperModel::Added).size() : 0;
    // The count is passed to tr() as its number argument, which fills in %n and picks the plural
    // form of the language.
    setSubtitle(chosen ? tr("%n fixture type(s) selected", nullptr, chosen) : QString());
    setItem(int(GenericTypes), tr("Generic fixtures"), tr("Dimmers, colour mixing and other common types"));
    setItem(int(Search), tr("Search the fixture library"), tr("Find fixtures by manufacturer or name"));
    setItem(int(Online), tr("Online fixture library"), tr("Download fixture types that are not installed"));
}

FixtureModelHelperListPage::FixtureModelHelperListPage(QWidget *wizard, const FixtureLibrary *library,
                                                       const GuiFeatures *, FixtureModelHelperModel *selection,
                                                       bool genericOnly)
    : HelperListPage(wizard), m_library(library), m_selection(selection), m_types(new QStandardItemModel(this)),
      m_genericOnly(genericOnly)
{
    setModel(m_types);
    setItemDelegate(new CheckedItemDelegate(this));
    connect(m_types, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        const FixtureModelKey key = FixtureModelKey::fromWord(item->data(KeyRole).toUInt());
        const bool on = item->checkState() == Qt::Checked;
        const int state = m_selection->state(key);
        // Changes the Added bit and keeps the others: checking turns 1 into 3, and unchecking
        // turns 3 back into 1.
        m_selection->setState(key, on ? (state | FixtureModelHelperModel::Added)
                                      : (state & ~int(FixtureModelHelperModel::Added)));
    });
}

// Rebuilds the list from nothing, so item pointers and row numbers from before a call are no
// longer valid. Without a library the list stays empty.
void FixtureModelHelperListPage::fill(const QString &filter)
{
    const QSignalBlocker blocked(m_types);
    m_types->clear();
    if (!m_library)
        return;
    for (const FixtureLibraryEntry &entry : m_library->entries()) {
        // Entries with no source are skipped here, which is what makes the sources.begin() access
        // below valid.
        if (!entry.key.isLibraryKey() || entry.sources.empty())
            continue;
        if (m_genericOnly && entry.key.manufacturerId() != FixtureModelKey::GENERIC_MANUFACTURER)
            continue;
        // The first source alone supplies the name, so a type with several sources still gets one
        // row.
        const QString name = displayName(entry.sources.begin()->second.first.spec, false);
        // An empty filter keeps everything. Otherwise the text may stand anywhere in the name in
        // either case, so "wash" keeps "LED Wash 300".
        if (!filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive))
            continue;
        auto *item = new QStandardItem(name);
        item->setData(entry.key.word(), KeyRole);
        item->setCheckable(true);
        // Stops the name from being edited in the list; the check box still works, as that is a
        // separate item flag.
        item->setEditable(false);
        item->setCheckState((m_selection->state(entry.key) & FixtureModelHelperModel::Added) ? Qt::Checked
                                                                                             : Qt::Unchecked);
        m_types->appendRow(item);
    }
    // Sorts by the displayed name once the rows are in, so row order says nothing about library
    // order and rowOf() has to search.
    m_types->sort(0);
}

// Gives -1 for a type that is not listed, which includes one the current filter hides. The scan
// compares key words and takes time in proportion to the rows.
int FixtureModelHelperListPage::rowOf(const FixtureModelKey &key) const
{
    for (int row = 0; row < m_types->rowCount(); ++row) {
        if (m_types->item(row)->data(KeyRole).toUInt() == key.word())
            return row;
    }
    return -1;
}

// Refills on entry so the check marks show what other pages did to the selection since the last
// visit.
void FixtureModelHelperListPage::entered() { fill(QString()); }

// Passes true for genericOnly, which limits fill() to entries of the generic manufacturer; the
// search page passes false and lists the others as well.
FixtureModelHelperGenericTypesPage::FixtureModelHelperGenericTypesPage(QWidget *wizard,
                                                                       const FixtureLibrary *library,
                                                                       const GuiFeatures *features,
                                                                       FixtureModelHelperModel *selection)
    : FixtureModelHelperListPage(wizard, library, features, selection, true)
{
    retranslateUi();
}

void FixtureModelHelperGenericTypesPage::retranslateUi() { setTitle(tr("Select generic fixture types")); }

FixtureModelHelperSearchPage::FixtureModelHelperSearchPage(QWidget *wizard, const FixtureLibrary *library,
                                                           const GuiFeatures *features,
                                                           FixtureModelHelperModel *selection)
    : FixtureModelHelperListPage(wizard, library, features, selection, false), m_search(new QLineEdit)
{
    m_search->setObjectName(QStringLiteral("fixtureSearchField"));
    m_search->setClearButtonEnabled(true);
    insertWidget(1, m_search);
    // Refills on every change of the text. Spaces at the ends are cut first, so a field holding
    // just spaces filters nothing.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { fill(text.trimmed()); });
    retranslateUi();
}

void FixtureModelHelperSearchPage::retranslateUi()
{
    setTitle(tr("Search the fixture library"));
    m_search->setPlaceholderText(tr("Manufacturer or name"));
}

FixtureModelHelperOnlinePage::FixtureModelHelperOnlinePage(QWidget *wizard, OnlineFixtureLibraryModel *online,
                                                           const GuiFeatures *, OnlineDownloadList *downloads)
    : HelperListPage(wizard), m_downloads(downloads)
{
    setModel(online);
    retranslateUi();
}

void FixtureModelHelperOnlinePage::retranslateUi() { setTitle(tr("Online fixture library")); }

FixtureModelHelperOnlineDownloadPage::FixtureModelHelperOnlineDownloadPage(
    QWidget *wizard, OnlineFixtureLibraryModel *, OnlineDownloadList *downloads, FixtureLibrary *,
    OnlineFixtureLibrary *, FixtureModelHelperModel *selection)
    : AbstractHelperProgressPage(wizard), m_downloads(downloads), m_selection(selection)
{
}

void FixtureModelHelperOnlineDownloadPage::entered()
{
    // The queued call runs from the event loop after entered() has returned, so the page change
    // can finish before the task starts. With this page as context object, Qt drops the call if
    // the page is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { runTask(); }, Qt::QueuedConnection);
}

void FixtureModelHelperOnlineDownloadPage::run(ProgressHandler &)
{
    // What the list names and the library now holds joins the selection.
    if (!m_downloads)
        return;
    // The bit is set with OR, so a key listed twice or already added gives the same result and its
    // other flags survive.
    for (const FixtureModelKey &key : *m_downloads)
        m_selection->setState(key, m_selection->state(key) | FixtureModelHelperModel::Added);
    // Clears the caller's own list, so entering the page again does not add the same keys a second
    // time.
    m_downloads->clear();
}
