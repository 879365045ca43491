#pragma once

// The fixture types a wizard has chosen, each with its state bits, kept
// between runs in the versioned settings under a key prefix.

#include "lx_objects/fixture_model_key.h"

#include <QList>
#include <QObject>

#include <map>

class LumekAppEngine;

class FixtureModelHelperModel : public QObject
{
    Q_OBJECT

public:
    enum State : int { Added = 2 };

    explicit FixtureModelHelperModel(LumekAppEngine *engine, QObject *parent = nullptr);

    // The keys whose state has any of the bits, in key order.
    QList<FixtureModelKey> keys(int bits) const;
    int state(const FixtureModelKey &key) const;
    void setState(const FixtureModelKey &key, int state);
    void deselectAll();

    void load(const QString &prefix);
    void save(const QString &prefix) const;

signals:
    void changed();

private:
    LumekAppEngine *m_engine;
    std::map<quint32, int> m_states;
};
