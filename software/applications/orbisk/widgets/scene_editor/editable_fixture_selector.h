#pragma once

// Six selection actions over the fixtures of the static scene being edited.

#include "tarnix_core/util/bitvector.h"

#include <QObject>

#include <functional>

class LumekAppEngine;
class LumekSelectionManager;
class QAction;
class SceneEditor;

class EditableFixtureSelector : public QObject
{
    Q_OBJECT
public:
    using SeedSource = std::function<quint32()>;

    // Reads the engine's scene editor and selection manager.
    explicit EditableFixtureSelector(LumekAppEngine *engine);
    // The same over a given editor and selection, for tests.
    EditableFixtureSelector(const SceneEditor *editor, LumekSelectionManager *selection);
    ~EditableFixtureSelector() override;

    void retranslate();

    QAction *selectNoneAction() const { return m_actions[0]; }
    QAction *selectAllAction() const { return m_actions[1]; }
    QAction *selectOddAction() const { return m_actions[2]; }
    QAction *selectEvenAction() const { return m_actions[3]; }
    QAction *selectRandomAction() const { return m_actions[4]; }
    QAction *invertSelectionAction() const { return m_actions[5]; }

    void selectNone();
    void selectAll();
    void selectOdd();
    void selectEven();
    void selectRandom();
    void invertSelection();

    // One value of std::random_device unless a test gives its own.
    void setSeedSource(SeedSource source) { m_seed = std::move(source); }
    // Clears floor(b / 2) of the b set bits, each subset equally likely.
    static bitvector keepRandomHalf(const bitvector &bits, quint32 seed);

private:
    void createActions();
    const SceneEditor *editor() const;
    LumekSelectionManager *selection() const;
    void selectByParity(quint32 kept);

    LumekAppEngine *m_engine = nullptr;
    const SceneEditor *m_editor = nullptr;
    LumekSelectionManager *m_selection = nullptr;
    QAction *m_actions[6] = {};
    SeedSource m_seed;
};
