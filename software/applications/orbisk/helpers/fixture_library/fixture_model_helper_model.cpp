#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"

#include "orbisk/appengine/lumek_app_engine.h"

#include "tarnix_core/settings/versioned_settings.h"

FixtureModelHelperModel::FixtureModelHelperModel(LumekAppEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
}

QList<FixtureModelKey> FixtureModelHelperModel::keys(int bits) const
{
    QList<FixtureModelKey> found;
    for (const auto &entry : m_states) {
        if (entry.second & bits)
            found.append(FixtureModelKey::fromWord(entry.first));
    }
    return found;
}

int FixtureModelHelperModel::state(const FixtureModelKey &key) const
{
    const auto found = m_states.find(key.word());
    return found == m_states.end() ? 0 : found->second;
}

void FixtureModelHelperModel::setState(const FixtureModelKey &key, int state)
{
    if (!key.isValid() || this->state(key) == state)
        return;
    if (state == 0)
        m_states.erase(key.word());
    else
        m_states[key.word()] = state;
    emit changed();
}

void FixtureModelHelperModel::deselectAll()
{
    bool dropped = false;
    for (auto it = m_states.begin(); it != m_states.end();) {
        if (it->second & Added) {
            it = m_states.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    if (dropped)
        emit changed();
}

void FixtureModelHelperModel::load(const QString &prefix)
{
    VersionedSettings *settings = m_engine ? m_engine->versionedSettings() : nullptr;
    if (!settings)
        return;
    m_states.clear();
    QString group = prefix;
    if (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    for (const QString &key : settings->childKeys(group, VersionedSettings::FirstFound)) {
        // A name that is no key word, or a stored state that is no number,
        // is not a choice of ours.
        bool wordOk = false, stateOk = false;
        const quint32 word = key.section(QLatin1Char('/'), -1).toUInt(&wordOk, 16);
        const int state = settings->value(key).toInt(&stateOk);
        const FixtureModelKey modelKey = FixtureModelKey::fromWord(word);
        if (wordOk && stateOk && state != 0 && modelKey.isValid())
            m_states[word] = state;
    }
    emit changed();
}

void FixtureModelHelperModel::save(const QString &prefix) const
{
    VersionedSettings *settings = m_engine ? m_engine->versionedSettings() : nullptr;
    if (!settings)
        return;
    QString group = prefix;
    if (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    settings->clearGroup(group, false);
    for (const auto &entry : m_states)
        settings->setValue(group + QLatin1Char('/') + QString::number(entry.first, 16), entry.second);
}
