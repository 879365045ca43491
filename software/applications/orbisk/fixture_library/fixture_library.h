#pragma once

#include "orbisk/fixture_library/annotated_messages.h"
#include "orbisk/fixture_library/fixture_definition_reader.h"

#include <QIODevice>
#include <QMap>
#include <QUuid>

#include <functional>
#include <list>
#include <map>
#include <memory>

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

class FixtureLibrary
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

    FixtureLibrary(const QString &systemFolder, const QString &userFolder, const QString &downloadsFolder);

    void load(MultipleAnnotatedMessageHandler *messages);

    const FixtureLibraryEntry *findEntry(const FixtureModelKey &key) const;
    const FixtureLibraryEntry *findEntryByUuid(const QUuid &uuid) const;
    const FixtureModel *findModelData(const FixtureModelKey &key) const;
    const FixtureModel *findModelDataByUuid(const QUuid &uuid) const;
    const FixtureModel *findModelDataByRef(const FixtureModelRef &ref) const;
    FixtureModelSpec getModelSpec(const FixtureModelKey &key) const;
    FixtureModelSpec findRdmSpec(const RdmKey &rdm) const;
    bool hasModel(const FixtureModelKey &key) const { return findEntry(key) != nullptr; }
    qint32 librarySourceOf(const FixtureModelKey &key) const;
    QString manufacturerName(quint32 number) const;
    QString manufacturerNameForRdm(const RdmKey &rdm) const;
    quint16 functionIndex(const QString &name) const { return findFunctionIndex(name, m_functionIndex); }

    const std::vector<Function> &functions() const { return m_functions; }
    int entryCount() const { return int(m_entries.size()); }

    void addModel(const FixtureModel &model, qint32 source, const QString &path);
    void updateModel(const FixtureModel &model, qint32 source, const QString &path);
    void addOrUpdateModel(const FixtureModel &model, qint32 source, const QString &path);

    void setAppendOpener(AppendOpener opener) { m_appendOpener = std::move(opener); }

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
};
