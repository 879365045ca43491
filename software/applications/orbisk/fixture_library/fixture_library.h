#pragma once

#include "tarnix_core/util/message_handler.h"
#include "orbisk/fixture_library/fixture_definition_reader.h"
#include "hardware/controller_network/rdm_device_model.h"

#include <QIODevice>
#include <QString>
#include <QMap>
#include <QUuid>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class FixtureLibraryModel;

struct FixtureLibraryEntry
{
    FixtureModelKey key;
    QUuid uuid;
    // Source kind -> (model, file path); the lowest kind is the effective model.
    std::map<qint32, std::pair<FixtureModel, QString>> sources;
};

// A model is named either by its key or by its UUID.
struct FixtureModelRef
{
    FixtureModelKey key;
    QUuid uuid;
};

QString displayName(const FixtureModelSpec &spec, bool withLegacySuffix);

class FixtureLibrary : public RdmNames
{
public:
    enum Source : qint32
    {
        ProjectSource = 0,
        AliasSource = 2,
        UserSource = 3,
        DownloadedSource = 4,
        SystemSource = 5,
        BuiltInSource = 6,
    };

    // Opens a custom file for appending its missing UUID; replaceable so a
    // failure can be provoked without file permissions.
    using AppendOpener = std::function<std::unique_ptr<QIODevice>(const QString &path)>;

    // Bit n set: model number n is free; the length counts the numbers
    // handed out or claimed so far.
    using ModelNumberPool = std::vector<bool>;

    FixtureLibrary(const QString &systemFolder, const QString &userFolder, const QString &downloadsFolder);
    ~FixtureLibrary();

    void load(MultipleAnnotatedMessageHandler *messages);

    const FixtureLibraryEntry *findEntry(const FixtureModelKey &key) const;
    const FixtureLibraryEntry *findEntryByUuid(const QUuid &uuid) const;
    const FixtureModel *findModelData(const FixtureModelKey &key) const;
    const FixtureModel *findModelDataByUuid(const QUuid &uuid) const;
    const FixtureModel *findModelDataByRef(const FixtureModelRef &ref) const;
    FixtureModelSpec getModelSpec(const FixtureModelKey &key) const;
    FixtureModelSpec findRdmSpec(const RdmKey &rdm) const override;
    bool hasModel(const FixtureModelKey &key) const { return findEntry(key) != nullptr; }
    qint32 librarySourceOf(const FixtureModelKey &key) const;
    QString manufacturerName(quint32 number) const;
    QString manufacturerNameForRdm(const RdmKey &rdm) const;
    QString rdmManufacturerName(const RdmKey &rdm) const override { return manufacturerNameForRdm(rdm); }
    quint16 functionIndex(const QString &name) const { return findFunctionIndex(name, m_functionIndex); }

    const std::vector<Function> &functions() const { return m_functions; }
    int entryCount() const { return int(m_entries.size()); }

    void addModel(const FixtureModel &model, qint32 source, const QString &path);
    void updateModel(const FixtureModel &model, qint32 source, const QString &path);
    void addOrUpdateModel(const FixtureModel &model, qint32 source, const QString &path);

    void setAppendOpener(AppendOpener opener) { m_appendOpener = std::move(opener); }

    // Project models of the current database join as source 0 and custom
    // fixtures are numbered for the project; closing undoes both.
    void openProject();
    void closeProject();
    bool importFile(const QString &path);
    // Takes the requested number, or with FixtureModelKey::NO_MODEL the lowest
    // free one; answers NO_MODEL when the pool has no number left to give.
    static quint16 allocateModelNumber(ModelNumberPool &pool, quint16 requested);
    const ModelNumberPool &customPool(quint16 manufacturer) const;
    const std::vector<FixtureModelKey> &projectKeys() const { return m_projectKeys; }

    FixtureLibraryModel *itemModel() const { return m_itemModel.get(); }
    const std::list<FixtureLibraryEntry> &entries() const { return m_entries; }
    // Entries in unsigned key order.
    const std::multimap<quint32, FixtureLibraryEntry *> &entriesByKey() const { return m_byKey; }

private:
    FixtureLibraryEntry *entryFor(const FixtureModel &model);
    void registerRdm(const FixtureModel &model);
    void mergeManufacturer(const FixtureLibraryTypes::Manufacturer &manufacturer);
    void mergeFunction(const Function &function);
    void loadBuiltIn(MultipleAnnotatedMessageHandler *messages);
    void loadFolder(const QString &folder, qint32 source, MultipleAnnotatedMessageHandler *messages);
    void loadAliases(MultipleAnnotatedMessageHandler *messages);
    bool parseDefinition(QIODevice &device, qint32 source, const QString &path, bool internal,
                         MultipleAnnotatedMessageHandler *messages, FixtureModel &out);
    QString appendMissingUuid(const QString &path, const QUuid &uuid);
    void addLegacyVariant(FixtureModel &model, qint32 source, const QString &path);
    bool readFile(const QString &path, qint32 source, MultipleAnnotatedMessageHandler *messages, FixtureModel &model);
    void importProjectModel(const FixtureModel &model, uint32_t dbId);
    void numberCustomFixtures();
    void setEntryKey(FixtureLibraryEntry *entry, const FixtureModelKey &key);
    void removeEntry(FixtureLibraryEntry *entry);
    ModelNumberPool *poolFor(quint16 manufacturer);
    void rebuildItemModel();

    QString m_systemFixtures;
    QString m_userFixtures;
    QString m_downloadedFixtures;
    QString m_aliases;

    std::map<quint16, FixtureLibraryTypes::Manufacturer> m_manufacturers;
    std::vector<Function> m_functions;
    FunctionNameIndex m_functionIndex;

    std::list<FixtureLibraryEntry> m_entries;
    std::multimap<quint32, FixtureLibraryEntry *> m_byKey;
    std::multimap<QUuid, FixtureLibraryEntry *> m_byUuid;
    std::map<RdmKey, FixtureModelKey> m_rdm;

    AppendOpener m_appendOpener;

    ModelNumberPool m_customPool;
    ModelNumberPool m_dealerPool;
    std::vector<FixtureModelKey> m_projectKeys;
    std::unique_ptr<FixtureLibraryModel> m_itemModel;
};
