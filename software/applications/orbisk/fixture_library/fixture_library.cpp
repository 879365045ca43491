/*
 * Builds the fixture library in memory from a packed built-in file, folders of definition files
 * and alias files, then lets an open project add its own models on top. Each definition goes
 * through parseDefinition and ends in an entry that holds one model per source; lookups return the
 * model of the lowest source number, so that numbering is the priority. Entries live in a list,
 * while m_byKey and m_byUuid hold plain pointers into it and have to be changed together with it.
 * load() reads manufacturers and functions before definitions, because parsing resolves against
 * them. openProject() hands out model numbers from pools that closeProject() empties again, so a
 * close belongs between two opens.
 */
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/fixture_library/fixture_text_lines.h"

#include "lx_objects/function.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/object_iterator.h"

#include "lx_objects/fixture_keywords.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/encrypted_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>

#include <memory>

namespace {

constexpr int UUID_KEYWORD = 12;
constexpr int HUE_TABLE_FUNCTIONS = 10;
constexpr qint32 HUE_TABLE_KIND = 128;

// Every file below a folder, in listing order, descending into each
// sub-folder where the listing meets it. Hidden entries are left out, and a
// folder reached twice through links is read once.
void collectFiles(const QString &folder, bool takeTopLevel, QStringList &files, QSet<QString> &seen)
{
    // The canonical path has links resolved, so a link back to a parent folder maps to a path
    // already in the set and the recursion ends. It is empty for a folder that does not exist,
    // which then yields no files.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || seen.contains(canonical))
        return;
    seen.insert(canonical);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            collectFiles(entry.absoluteFilePath(), true, files, seen);
        else if (takeTopLevel)
            files.append(entry.absoluteFilePath());
    }
}

QStringList filesBelow(const QString &folder, bool takeTopLevel)
{
    QStringList files;
    QSet<QString> seen;
    if (!folder.isEmpty())
        collectFiles(folder, takeTopLevel, files, seen);
    return files;
}

// Superseded generic keys: newer definitions replace these models.
bool isSupersededGeneric(const FixtureModelKey &key)
{
    // Only the yes or no answer is used here; the replacement key written to this variable is
    // dropped.
    FixtureModelKey newer;
    return FixtureModelKey::isGenericKey(key, newer);
}

// The match is exact and case sensitive. These names hold lists rather than fixture definitions,
// so readFile turns them away before parsing.
bool isLibraryListFile(const QString &fileName)
{
    static const QStringList lists{QStringLiteral("functions.txt"), QStringLiteral("manufacturers.txt"),
                                   QStringLiteral("colours.txt"), QStringLiteral("huecomponents.txt")};
    return lists.contains(fileName);
}

// A codec such as UTF-16 would otherwise put a byte-order mark in front of the text, which would
// land in the middle of a file being appended to. The text "\n" in little-endian UTF-16 becomes
// just the two bytes 0A 00.
QByteArray encodedWithoutMark(QTextCodec *codec, const QString &text)
{
    const std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(text);
}

// The reserved field of the spec carries the file's modification time, in whole seconds since the
// epoch. The file information is fetched afresh from the path, so a change made while parsing is
// seen.
void stampFileTime(FixtureModel &model, const QString &path)
{
    model.spec.reserved = quint64(QFileInfo(path).lastModified().toSecsSinceEpoch());
}

} // namespace

QString displayName(const FixtureModelSpec &spec, bool withLegacySuffix)
{
    return withLegacySuffix && spec.legacy ? spec.name + QLatin1String(FixtureModelSpec::LEGACY_SUFFIX) : spec.name;
}

FixtureLibrary::FixtureLibrary(const QString &systemFolder, const QString &userFolder, const QString &downloadsFolder)
    : m_systemFixtures(systemFolder + QStringLiteral("/fixtures")),
      m_userFixtures(userFolder + QStringLiteral("/Fixtures")),
      m_downloadedFixtures(downloadsFolder + QStringLiteral("/fixtures")),
      m_aliases(userFolder + QStringLiteral("/Aliases"))
{
    QDir().mkpath(userFolder + QStringLiteral("/Fixtures"));
    QDir().mkpath(userFolder + QStringLiteral("/Gobos"));
    // Append mode keeps what the file already holds. A failed open gives a null device, which
    // appendMissingUuid turns into an error text.
    m_appendOpener = [](const QString &path) -> std::unique_ptr<QIODevice> {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
            return nullptr;
        return file;
    };
    m_itemModel = std::make_unique<FixtureLibraryModel>(this);
}

FixtureLibrary::~FixtureLibrary() = default;

// The order of the steps matters: names are resolved while a definition is read, and the reader
// can look up only models added before it. Aliases therefore come last, when the models from every
// other folder are present.
void FixtureLibrary::load(MultipleAnnotatedMessageHandler *messages)
{
    // Later folders win. A user manufacturer replaces a system one with the same id, and a user
    // function replaces the categories of one with the same name.
    const QStringList listFolders{m_systemFixtures, m_downloadedFixtures, m_userFixtures};
    for (const QString &folder : listFolders) {
        QFile file(folder + QStringLiteral("/manufacturers.txt"));
        if (file.open(QIODevice::ReadOnly))
            readManufacturerLines(file, [this](const auto &m) { mergeManufacturer(m); });
    }
    for (const QString &folder : listFolders) {
        QFile file(folder + QStringLiteral("/functions.txt"));
        if (file.open(QIODevice::ReadOnly))
            readFunctionLines(file, [this](const Function &f) { mergeFunction(f); });
    }
    // Adds "Hue Table 0" to "Hue Table 9" behind the functions from the lists. They have to be in
    // the index before the first definition is read, since addLegacyVariant passes the whole index
    // to the hue conversion.
    for (int t = 0; t < HUE_TABLE_FUNCTIONS; ++t) {
        const QString name = QStringLiteral("Hue Table %1").arg(t);
        m_functionIndex.insert(name, quint16(m_functions.size()));
        m_functions.emplace_back(name, HUE_TABLE_KIND);
    }
    loadBuiltIn(messages);
    loadFolder(m_systemFixtures, SystemSource, messages);
    loadFolder(m_downloadedFixtures, DownloadedSource, messages);
    loadFolder(m_userFixtures, UserSource, messages);
    loadAliases(messages);
    rebuildItemModel();
}

void FixtureLibrary::mergeManufacturer(const FixtureLibraryTypes::Manufacturer &manufacturer)
{
    m_manufacturers[manufacturer.id] = manufacturer;
}

// A function's index is its position in m_functions, and models refer to functions by it. A known
// name therefore keeps its place and only takes the new categories; an unknown one goes to the
// end, so no existing index shifts.
void FixtureLibrary::mergeFunction(const Function &function)
{
    auto it = m_functionIndex.constFind(function.name());
    if (it != m_functionIndex.cend()) {
        m_functions[it.value()].setCategories(function.categories());
        return;
    }
    m_functionIndex.insert(function.name(), quint16(m_functions.size()));
    m_functions.push_back(function);
}

// One unscrambled text holds many definitions. It is cut at each "fixture =" marker, so a piece
// runs from one marker up to the next, the last piece runs to the end, and text before the first
// marker is ignored. Without the file the function simply adds nothing.
void FixtureLibrary::loadBuiltIn(MultipleAnnotatedMessageHandler *messages)
{
    QFile file(m_systemFixtures + QStringLiteral("/fixture_library.dat"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = Tarnix::descrambleWords(file.readAll());
    static const QByteArray marker("fixture =");
    int start = content.indexOf(marker);
    while (start >= 0) {
        const int next = content.indexOf(marker, start + marker.size());
        QByteArray piece = content.mid(start, next < 0 ? -1 : next - start);
        // The position moves on before parsing, so that the continue below skips a bad definition
        // instead of meeting it again forever.
        start = next;
        QBuffer buffer(&piece);
        buffer.open(QIODevice::ReadOnly);
        FixtureModel model;
        if (!parseDefinition(buffer, BuiltInSource, QString(), true, messages, model))
            continue;
        // This has to come before addModel, which stores a copy: the call may set the legacy flag
        // on the model, and the stored copy needs it.
        addLegacyVariant(model, BuiltInSource, QString());
        addModel(model, BuiltInSource, QString());
    }
}

// Fills the model from a plain .txt or a scrambled .dat file, chosen by the case-sensitive suffix.
// The model itself is left for the caller to add, but a hue table variant of it may already be in
// the library when this returns.
bool FixtureLibrary::readFile(const QString &path, qint32 source, MultipleAnnotatedMessageHandler *messages,
                             FixtureModel &model)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QFile file(path);
    if (suffix == QLatin1String("txt")) {
        if (isLibraryListFile(info.fileName()) || !file.open(QIODevice::ReadOnly) ||
            !parseDefinition(file, source, info.absoluteFilePath(), false, messages, model))
            return false;
    } else if (suffix == QLatin1String("dat")) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray plain = Tarnix::descrambleWords(file.readAll());
        QBuffer buffer(&plain);
        buffer.open(QIODevice::ReadOnly);
        // Passing true for internal keeps a missing UUID from being appended, as a plain text line
        // would not fit the scrambled content. It also selects the internal wording for errors.
        if (!parseDefinition(buffer, source, info.absoluteFilePath(), true, messages, model))
            return false;
    } else {
        return false;
    }
    // Stamped after parsing, because parsing may have appended a UUID line and so changed the
    // file's time.
    stampFileTime(model, path);
    // User files of the custom manufacturer start without a number of their own, whatever key they
    // state; numberCustomFixtures gives them one when a project opens. Sources above UserSource
    // get a hue table variant instead, where the model needs one.
    if (source == UserSource && model.spec.key.manufacturerId() == FixtureModelKey::CUSTOM_MANUFACTURER)
        model.spec.key = FixtureModelKey::customModelKey();
    else if (source > UserSource)
        addLegacyVariant(model, source, info.absoluteFilePath());
    return true;
}

void FixtureLibrary::loadFolder(const QString &folder, qint32 source, MultipleAnnotatedMessageHandler *messages)
{
    // Only the user folder is read at its top level. For the system and downloaded folders just
    // the sub-folders count, which also keeps fixture_library.dat from being read a second time as
    // a single definition.
    for (const QString &path : filesBelow(folder, source == UserSource)) {
        FixtureModel model;
        if (readFile(path, source, messages, model))
            addOrUpdateModel(model, source, QFileInfo(path).absoluteFilePath());
    }
}

void FixtureLibrary::loadAliases(MultipleAnnotatedMessageHandler *messages)
{
    // Aliases bypass readFile, so their keys are not reset to the custom key and no hue table
    // variant is made for them.
    for (const QString &path : filesBelow(m_aliases, true)) {
        const QFileInfo info(path);
        if (info.suffix() != QLatin1String("txt"))
            continue;
        QFile file(path);
        FixtureModel model;
        if (!file.open(QIODevice::ReadOnly) ||
            !parseDefinition(file, AliasSource, info.absoluteFilePath(), false, messages, model))
            continue;
        file.close();
        stampFileTime(model, path);
        addOrUpdateModel(model, AliasSource, info.absoluteFilePath());
    }
}

// Returns an empty string on success and otherwise the error text, which makes parseDefinition
// reject the definition.
QString FixtureLibrary::appendMissingUuid(const QString &path, const QUuid &uuid)
{
    // The line is written in the encoding the file's byte-order mark names,
    // as the reader will decode it; without a mark, in UTF-8. It must start a
    // line of its own even when the file lacks a final line end, or it would
    // join the last line and be lost on the next read.
    QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    bool needsLineEnd = false;
    {
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly)) {
            // Four bytes are enough for the longest mark, that of UTF-32. Peeking leaves the read
            // position where it was.
            codec = QTextCodec::codecForUtfText(existing.peek(4), codec);
            // The end of the file is compared as encoded bytes, since a line end may take more
            // than one. A UTF-16 little-endian file ending in 0D 00 0A 00 matches on its last two
            // bytes and needs no extra line end; an empty file needs none either.
            const QByteArray lineEnd = encodedWithoutMark(codec, QStringLiteral("\n"));
            const qint64 size = existing.size();
            if (size > 0 && (size < lineEnd.size() || !existing.seek(size - lineEnd.size()) ||
                             existing.read(lineEnd.size()) != lineEnd))
                needsLineEnd = true;
        }
    }
    std::unique_ptr<QIODevice> device = m_appendOpener(path);
    if (!device || !device->isOpen())
        return libraryTr("Failed to open fixture or alias file to add missing UUID");
    const QString line = (needsLineEnd ? QStringLiteral("\r\n") : QString()) +
                         FixtureKeywords::lineKeyword(UUID_KEYWORD) + QStringLiteral(" = ") +
                         uuid.toString(QUuid::WithBraces) + QStringLiteral("\r\n");
    const QByteArray bytes = encodedWithoutMark(codec, line);
    const bool written = device->write(bytes) == bytes.size();
    device->close();
    return written ? QString() : libraryTr("Failed to add missing UUID to custom fixture or alias");
}

// Returns true with the result moved into out. On false, out is untouched: either an error was
// reported, or the key is a superseded generic one, which is skipped without a message. The
// handler may be null, in which case errors go to the debug output only.
bool FixtureLibrary::parseDefinition(QIODevice &device, qint32 source, const QString &path, bool internal,
                                     MultipleAnnotatedMessageHandler *messages, FixtureModel &out)
{
    // The services point into this library's own containers and are used only for the duration of
    // the read below.
    ReaderServices services;
    services.functions = &m_functions;
    services.functionIndex = &m_functionIndex;
    services.manufacturer = [this](quint16 id) -> const FixtureLibraryTypes::Manufacturer * {
        auto it = m_manufacturers.find(id);
        return it == m_manufacturers.end() ? nullptr : &it->second;
    };
    services.model = [this](const FixtureModelKey &key) { return findModelData(key); };

    auto [model, error] = readFixtureDefinition(device, services);
    if (error.isEmpty()) {
        const FixtureModelKey key = model.spec.key;
        // Custom fixtures are told apart by UUID, so one without it gets a new one. It is written
        // back to the file so that the next load finds the same identity; otherwise every load
        // would create a different one.
        if (key.manufacturerId() == FixtureModelKey::CUSTOM_MANUFACTURER && model.spec.uuid.isNull()) {
            model.spec.uuid = QUuid::createUuid();
            if (!internal && !path.isEmpty())
                error = appendMissingUuid(path, model.spec.uuid);
        }
    }
    if (error.isEmpty()) {
        // For downloaded definitions the unset value 0xFFFF becomes 0 in both fields; other
        // sources keep it.
        if (source == DownloadedSource) {
            if (model.spec.personality == 0xFFFF)
                model.spec.personality = 0;
            if (model.spec.generator == 0xFFFF)
                model.spec.generator = 0;
        }
        if (isSupersededGeneric(model.spec.key))
            return false;
        out = std::move(model);
        return true;
    }

    QString message;
    QString annotation;
    if (internal) {
        message = libraryTr("Internal Library Error in '") + manufacturerName(model.spec.key.manufacturerId()) +
                  QStringLiteral(" - ") + displayName(model.spec, true) + libraryTr("' Please contact Support - ") + error;
    } else {
        message = libraryTr("Library Error in file '") + path + libraryTr("' - ") + error;
        annotation = path;
    }
    Tarnix::debugPrintf("%s\n", message.toLocal8Bit().constData());
    if (messages)
        messages->annotatedMessage(message, annotation);
    return false;
}

// Adds a hue table version as a separate model and marks the given one as legacy. The mark is set
// even when the conversion fails, and models that need no conversion, or are of the Dali class,
// are left alone.
void FixtureLibrary::addLegacyVariant(FixtureModel &model, qint32 source, const QString &path)
{
    if (!model.needsHueConversion() || model.spec.modelClass == FixtureModel::Dali)
        return;
    QMap<QString, quint32> ids;
    // The conversion takes 32-bit indexes while the library's index holds 16-bit ones, hence the
    // copy.
    for (auto it = m_functionIndex.cbegin(); it != m_functionIndex.cend(); ++it)
        ids.insert(it.key(), it.value());
    FixtureModel converted = model;
    if (converted.convertToHueTables(ids)) {
        // The variant needs a UUID of its own, or entryFor would put both models in one entry.
        // Adding one to the first field gives the same result on every load: 00000001 becomes
        // 00000002, with the other fields unchanged.
        if (!converted.spec.uuid.isNull())
            ++converted.spec.uuid.data1;
        addModel(converted, source, path);
    }
    model.spec.legacy = true;
}

// A model with a UUID is matched by that alone, even if its key is already known; the key counts
// only when the UUID is null.
FixtureLibraryEntry *FixtureLibrary::entryFor(const FixtureModel &model)
{
    const FixtureLibraryEntry *entry =
        model.spec.uuid.isNull() ? findEntry(model.spec.key) : findEntryByUuid(model.spec.uuid);
    return const_cast<FixtureLibraryEntry *>(entry);
}

void FixtureLibrary::registerRdm(const FixtureModel &model)
{
    // When two models claim the same RDM key, the one added last is kept.
    for (const RdmKey &rdm : model.spec.rdmKeys)
        m_rdm[rdm] = model.spec.key;
}

// A model with a known identity fills or replaces the slot of its source in the existing entry,
// whose key stays as it was. Otherwise a new entry is made and put in both indexes.
void FixtureLibrary::addModel(const FixtureModel &model, qint32 source, const QString &path)
{
    if (FixtureLibraryEntry *entry = entryFor(model)) {
        entry->sources[source] = {model, path};
    } else {
        m_entries.push_back(FixtureLibraryEntry{model.spec.key, model.spec.uuid, {}});
        // This address can be kept in the indexes because list elements do not move when others
        // are added or removed. Entries with a null UUID go into m_byUuid too, so loops over it
        // have to skip them.
        FixtureLibraryEntry *added = &m_entries.back();
        added->sources[source] = {model, path};
        m_byKey.emplace(added->key.word(), added);
        m_byUuid.emplace(added->uuid, added);
    }
    registerRdm(model);
}

// Replaces only what the same source supplied before. A model without elements is ignored, so the
// earlier, usable one stays.
void FixtureLibrary::updateModel(const FixtureModel &model, qint32 source, const QString &path)
{
    if (model.elements.isEmpty())
        return;
    FixtureLibraryEntry *entry = entryFor(model);
    if (!entry)
        return;
    auto it = entry->sources.find(source);
    if (it == entry->sources.end())
        return;
    // Copied before the assignment below overwrites the stored model along with its key.
    const FixtureModelKey storedKey = it->second.first.spec.key;
    it->second = {model, path};
    // Custom numbers handed out earlier survive a reload of the file.
    if (!model.spec.uuid.isNull())
        it->second.first.spec.key = storedKey;
}

void FixtureLibrary::addOrUpdateModel(const FixtureModel &model, qint32 source, const QString &path)
{
    const FixtureLibraryEntry *entry = entryFor(model);
    if (entry && entry->sources.count(source))
        updateModel(model, source, path);
    else
        addModel(model, source, path);
}

const FixtureLibraryEntry *FixtureLibrary::findEntry(const FixtureModelKey &key) const
{
    // If several entries share a key, lower_bound lands on the first of them.
    auto it = m_byKey.lower_bound(key.word());
    return it != m_byKey.end() && it->first == key.word() ? it->second : nullptr;
}

const FixtureLibraryEntry *FixtureLibrary::findEntryByUuid(const QUuid &uuid) const
{
    auto it = m_byUuid.lower_bound(uuid);
    return it != m_byUuid.end() && it->first == uuid ? it->second : nullptr;
}

// The pointer leads into the entry, so it must not be kept once that source may be removed, for
// instance over closeProject().
const FixtureModel *FixtureLibrary::findModelData(const FixtureModelKey &key) const
{
    const FixtureLibraryEntry *entry = findEntry(key);
    return entry && !entry->sources.empty() ? &entry->sources.begin()->second.first : nullptr;
}

const FixtureModel *FixtureLibrary::findModelDataByUuid(const QUuid &uuid) const
{
    const FixtureLibraryEntry *entry = findEntryByUuid(uuid);
    return entry && !entry->sources.empty() ? &entry->sources.begin()->second.first : nullptr;
}

const FixtureModel *FixtureLibrary::findModelDataByRef(const FixtureModelRef &ref) const
{
    return ref.uuid.isNull() ? findModelData(ref.key) : findModelDataByUuid(ref.uuid);
}

FixtureModelSpec FixtureLibrary::getModelSpec(const FixtureModelKey &key) const
{
    const FixtureModel *model = findModelData(key);
    return model ? model->spec : FixtureModelSpec();
}

FixtureModelSpec FixtureLibrary::findRdmSpec(const RdmKey &rdm) const
{
    auto it = m_rdm.find(rdm);
    return it == m_rdm.end() ? FixtureModelSpec() : getModelSpec(it->second);
}

qint32 FixtureLibrary::librarySourceOf(const FixtureModelKey &key) const
{
    const FixtureLibraryEntry *entry = findEntry(key);
    if (!entry)
        return -1;
    // The first source after ProjectSource is the best one outside the project. The result is -1
    // both for an unknown key and for a model that only the project supplies.
    auto it = entry->sources.upper_bound(ProjectSource);
    return it == entry->sources.end() ? -1 : it->first;
}

QString FixtureLibrary::manufacturerName(quint32 number) const
{
    // Only the low 16 bits name the manufacturer: 0x10005 is looked up as 5.
    const quint16 id = quint16(number & 0xFFFF);
    auto it = m_manufacturers.find(id);
    if (it != m_manufacturers.end())
        return it->second.name;
    return libraryTr("Unknown manufacturer (Id ") + QString::number(id) + QLatin1Char(')');
}

// A registered device gives its manufacturer through the model's key. Otherwise the first
// manufacturer with the same ESTA id is taken, and the name is empty if there is none.
QString FixtureLibrary::manufacturerNameForRdm(const RdmKey &rdm) const
{
    auto it = m_rdm.find(rdm);
    if (it != m_rdm.end())
        return manufacturerName(it->second.manufacturerId());
    for (const auto &[id, manufacturer] : m_manufacturers) {
        if (manufacturer.estaId == rdm.estaId)
            return manufacturer.name;
    }
    return QString();
}

void FixtureLibrary::rebuildItemModel()
{
    if (m_itemModel)
        m_itemModel->rebuild();
}

// Changes the entry and m_byKey together; the keys inside the entry's models are left to the
// caller. The old index row is found through entry->key, so it has to be erased before the new key
// is assigned. Rows are compared by pointer because other entries may share the key.
void FixtureLibrary::setEntryKey(FixtureLibraryEntry *entry, const FixtureModelKey &key)
{
    auto range = m_byKey.equal_range(entry->key.word());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == entry) {
            m_byKey.erase(it);
            break;
        }
    }
    entry->key = key;
    m_byKey.emplace(key.word(), entry);
}

// Both indexes are searched by pointer, so this works whatever key the entry has now. The list
// element goes last, as that destroys the entry the index rows point to.
void FixtureLibrary::removeEntry(FixtureLibraryEntry *entry)
{
    for (auto it = m_byKey.begin(); it != m_byKey.end(); ++it) {
        if (it->second == entry) {
            m_byKey.erase(it);
            break;
        }
    }
    for (auto it = m_byUuid.begin(); it != m_byUuid.end(); ++it) {
        if (it->second == entry) {
            m_byUuid.erase(it);
            break;
        }
    }
    m_entries.remove_if([entry](const FixtureLibraryEntry &e) { return &e == entry; });
}

// A null result means that this manufacturer's models are not numbered per project and keep the
// keys from their files.
FixtureLibrary::ModelNumberPool *FixtureLibrary::poolFor(quint16 manufacturer)
{
    if (manufacturer == FixtureModelKey::CUSTOM_MANUFACTURER)
        return &m_customPool;
    if (manufacturer == 800)
        return &m_dealerPool;
    return nullptr;
}

const FixtureLibrary::ModelNumberPool &FixtureLibrary::customPool(quint16 manufacturer) const
{
    return manufacturer == 800 ? m_dealerPool : m_customPool;
}

// In a pool true means free, and numbers past its end are free as well. A request for NO_MODEL
// takes the lowest free number: with 0 and 2 in use it gives 1, then 3. A specific number is
// marked as used even if it was already; asking an empty pool for 5 grows it to six places and
// leaves 0 to 4 free.
quint16 FixtureLibrary::allocateModelNumber(ModelNumberPool &pool, quint16 requested)
{
    quint32 n = requested;
    if (n == FixtureModelKey::NO_MODEL) {
        auto it = std::find(pool.begin(), pool.end(), true);
        n = quint32(it - pool.begin());
    }
    // 1023 marks an unassigned model, so it is never handed out.
    if (n >= FixtureModelKey::NO_MODEL)
        return FixtureModelKey::NO_MODEL;
    if (n >= pool.size())
        pool.resize(n + 1, true);
    pool[n] = false;
    return quint16(n);
}

// Takes over a model the library does not know by key. Its parameters are keyed by the project's
// function ids, so each is translated by function name to a position in m_functions, and names not
// found there are appended.
void FixtureLibrary::importProjectModel(const FixtureModel &projectModel, uint32_t dbId)
{
    FixtureModel model = projectModel;
    for (FixtureModelElement &element : model.elements) {
        ParameterMap remapped;
        for (auto it = element.parameters.cbegin(); it != element.parameters.cend(); ++it) {
            const Archive::ConstObjectPtr<Function> function(Archive::getLatestObject(1, it.key(), dbId));
            // A parameter whose function the project lacks cannot be mapped
            // to the library's numbering.
            if (!function.get())
                continue;
            auto found = std::find_if(m_functions.begin(), m_functions.end(),
                                      [&](const Function &f) { return f.name() == function->name(); });
            if (found == m_functions.end()) {
                m_functions.emplace_back(function->name(), function->categories());
                found = m_functions.end() - 1;
            }
            const quint32 index = quint32(found - m_functions.begin());
            // If two project functions share a name they map to one index, and the first value met
            // is kept.
            if (!remapped.contains(index))
                remapped.insert(index, it.value());
        }
        element.parameters = remapped;
    }

    const FixtureModelKey key = model.spec.key;
    // The project's number wins: a library entry with the same UUID takes over the project's key,
    // and the number is marked as used so that numberCustomFixtures does not give it to another
    // fixture.
    if (ModelNumberPool *pool = poolFor(key.manufacturerId())) {
        if (!model.spec.uuid.isNull()) {
            if (auto *entry = const_cast<FixtureLibraryEntry *>(findEntryByUuid(model.spec.uuid)))
                setEntryKey(entry, key);
        }
        if (key.modelId() != FixtureModelKey::NO_MODEL)
            allocateModelNumber(*pool, key.modelId());
    }
    addOrUpdateModel(model, ProjectSource, QString());
    // Remembered so that closeProject can find this entry again and remove its project model.
    m_projectKeys.push_back(key);
}

// Runs after the project's models are imported, so the numbers they use are already taken.
// Fixtures are numbered in UUID order, which does not depend on the order their files were read
// in. If no number is left, the entry keeps its unassigned key.
void FixtureLibrary::numberCustomFixtures()
{
    for (auto &[uuid, entry] : m_byUuid) {
        if (uuid.isNull())
            continue;
        const FixtureModelKey key = entry->key;
        ModelNumberPool *pool = poolFor(key.manufacturerId());
        if (key.isLibraryKey() || !pool)
            continue;
        const quint16 number = allocateModelNumber(*pool, FixtureModelKey::NO_MODEL);
        if (number == FixtureModelKey::NO_MODEL)
            continue;
        const FixtureModelKey numbered(key.manufacturerId(), number, 0);
        for (auto &[source, model] : entry->sources) {
            if (source >= 1 && source <= UserSource)
                model.first.spec.key = numbered;
        }
        // Changes only m_byKey, so the loop over m_byUuid stays valid.
        setEntryKey(entry, numbered);
    }
}

void FixtureLibrary::openProject()
{
    const uint32_t dbId = Archive::currentDatabaseId();
    Archive::ObjectIterator<FixtureModel> it(Archive::objects(Archive::ArrayOf<FixtureModel>::value, dbId));
    while (it.next()) {
        // Models whose key is already in the library are not imported; the library's own entry
        // serves for them.
        const FixtureModel &model = *it.current();
        if (!findEntry(model.spec.key))
            importProjectModel(model, dbId);
    }
    numberCustomFixtures();
    rebuildItemModel();
}

void FixtureLibrary::closeProject()
{
    // Favourites are saved first, while the project's entries and numbers are still in place.
    if (m_itemModel)
        m_itemModel->saveFavourites();
    // This has to precede the loop that takes numbers back, because the entries are found by the
    // keys they had in the project. An entry that another source also supplies stays and loses
    // only its project model.
    for (const FixtureModelKey &key : m_projectKeys) {
        auto *entry = const_cast<FixtureLibraryEntry *>(findEntry(key));
        if (!entry)
            continue;
        entry->sources.erase(ProjectSource);
        if (entry->sources.empty())
            removeEntry(entry);
    }
    m_projectKeys.clear();
    for (auto &[uuid, entry] : m_byUuid) {
        // Only the makers whose numbers are handed out per project give
        // their numbers back; any other type keeps the key its file gave.
        if (uuid.isNull() || !poolFor(entry->key.manufacturerId()))
            continue;
        for (auto &[source, model] : entry->sources) {
            if (source >= 1 && source <= UserSource)
                model.first.spec.key = FixtureModelKey::customModelKey();
        }
        // A copy is changed rather than entry->key itself, since setEntryKey needs the old key to
        // find the index row.
        FixtureModelKey unassigned = entry->key;
        unassigned.toManufacturerKey();
        setEntryKey(entry, unassigned);
    }
    // With the pools empty, the next project starts numbering from 0 again.
    m_customPool.clear();
    m_dealerPool.clear();
    rebuildItemModel();
}

// Treats one file as a downloaded definition, wherever it lies, with the same defaults and hue
// table variant. No message handler is passed, so the caller learns of a failure only through the
// false result.
bool FixtureLibrary::importFile(const QString &path)
{
    FixtureModel model;
    if (!readFile(path, DownloadedSource, nullptr, model))
        return false;
    addOrUpdateModel(model, DownloadedSource, QFileInfo(path).absoluteFilePath());
    rebuildItemModel();
    return true;
}
