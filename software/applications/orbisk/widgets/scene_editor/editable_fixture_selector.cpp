/*
 * Turns six actions into changes of the fixture selection, limited to what the edited scene's
 * space holds where a new selection is built. Select all, odd and even work on the set of
 * fixtures, while random and invert work on the set of fixture elements. Apart from select none,
 * which clears, the handlers compute a bit set and hand it to the selection manager to replace the
 * old selection.
 */
#include "orbisk/widgets/scene_editor/editable_fixture_selector.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_objects/fixture.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QCoreApplication>

#include <random>

EditableFixtureSelector::EditableFixtureSelector(LumekAppEngine *engine) : m_engine(engine)
{
    createActions();
}

EditableFixtureSelector::EditableFixtureSelector(const SceneEditor *editor, LumekSelectionManager *selection)
    : m_editor(editor), m_selection(selection)
{
    createActions();
}

EditableFixtureSelector::~EditableFixtureSelector() = default;

void EditableFixtureSelector::createActions()
{
    // The order here must match the action getters in the header and the text table in
    // retranslate, since all three go by index.
    void (EditableFixtureSelector::*const handlers[6])() = {
        &EditableFixtureSelector::selectNone,   &EditableFixtureSelector::selectAll,
        &EditableFixtureSelector::selectOdd,    &EditableFixtureSelector::selectEven,
        &EditableFixtureSelector::selectRandom, &EditableFixtureSelector::invertSelection};
    for (int i = 0; i < 6; ++i) {
        m_actions[i] = new QAction(this);
        connect(m_actions[i], &QAction::triggered, this, handlers[i]);
    }
    m_seed = [] { return quint32(std::random_device()()); };
    // Comes last because it sets texts on the actions made above.
    retranslate();
}

void EditableFixtureSelector::retranslate()
{
    // The table holds only marked source texts. They are translated at each call, so calling again
    // after a language change gives the new texts.
    static const char *const texts[6][2] = {
        {QT_TRANSLATE_NOOP("QObject", "Select none"), QT_TRANSLATE_NOOP("QObject", "Deselect all fixtures in the space")},
        {QT_TRANSLATE_NOOP("QObject", "Select all"), QT_TRANSLATE_NOOP("QObject", "Select all fixtures in the space")},
        {QT_TRANSLATE_NOOP("QObject", "Select odd"),
         QT_TRANSLATE_NOOP("QObject", "Select only fixtures with an odd order number")},
        {QT_TRANSLATE_NOOP("QObject", "Select even"),
         QT_TRANSLATE_NOOP("QObject", "Select only fixtures with an even order number")},
        {QT_TRANSLATE_NOOP("QObject", "Select random"),
         QT_TRANSLATE_NOOP("QObject", "Randomly select half the fixtures in the space")},
        {QT_TRANSLATE_NOOP("QObject", "Invert selection"),
         QT_TRANSLATE_NOOP("QObject", "Invert the current fixture selection within the space")},
    };
    for (int i = 0; i < 6; ++i)
        setActionTexts(m_actions[i], QCoreApplication::translate("QObject", texts[i][0]),
                       QCoreApplication::translate("QObject", texts[i][1]));
}

const SceneEditor *EditableFixtureSelector::editor() const
{
    // A given editor wins; otherwise the engine is asked at every call, so a scene editor replaced
    // later is picked up. Null when there is neither.
    if (m_editor)
        return m_editor;
    return m_engine ? m_engine->sceneEditor() : nullptr;
}

LumekSelectionManager *EditableFixtureSelector::selection() const
{
    if (m_selection)
        return m_selection;
    return m_engine ? m_engine->selectionManager() : nullptr;
}

void EditableFixtureSelector::selectNone()
{
    LumekSelectionManager *manager = selection();
    if (!manager)
        return;
    // Held until the method returns, so the lock spans all three clears.
    SelectionManager::Lock lock(*manager);
    for (Archive::ArrayId array : {2u, 3u, 4u})
        manager->clearSelection(array);
}

void EditableFixtureSelector::selectAll()
{
    if (editor() && selection())
        selection()->selectFixtures(editor()->spaceFixtureSet(), SelectionManager::Replace);
}

void EditableFixtureSelector::selectByParity(quint32 kept)
{
    if (!editor() || !selection())
        return;
    // A copy, so clearing bits leaves the editor's set alone. The walk stays valid because
    // find_next looks only beyond the bit just cleared.
    bitvector fixtures = editor()->spaceFixtureSet();
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        const auto fixture = Archive::getObject<Fixture>(Archive::ObjectId(id), 0);
        // The order number, not the user number: the two part ways once a
        // fixture is renumbered or reordered. Without one (-1) it is odd.
        if (!fixture || (fixture->fixtureLastWord() & 1u) != kept)
            fixtures.reset(id);
    }
    selection()->selectFixtures(fixtures, SelectionManager::Replace);
}

void EditableFixtureSelector::selectOdd()
{
    selectByParity(1);
}

void EditableFixtureSelector::selectEven()
{
    selectByParity(0);
}

bitvector EditableFixtureSelector::keepRandomHalf(const bitvector &bits, quint32 seed)
{
    bitvector kept = bits;
    const size_t b = kept.count();
    if (b <= 1)
        return kept;
    std::mt19937 random(seed);
    size_t n = b / 2;
    size_t k = 0;
    // Selection sampling: n bits are still to be cleared among the b - k not yet visited, so each
    // is cleared with probability n / (b - k). With b = 4, draws of 0.3, 0.6 and 0.9 against 2/4,
    // 1/3 and 1/2 clear the first bit and keep the next two; the last then has 1/1 and must go,
    // which makes the count exact.
    for (auto id = bits.find_first(); id != bitvector::npos && n > 0; id = bits.find_next(id)) {
        const double u = std::generate_canonical<double, 53>(random);
        if (double(n) / double(b - k) > u) {
            kept.reset(id);
            --n;
        }
        ++k;
    }
    return kept;
}

void EditableFixtureSelector::selectRandom()
{
    if (!editor() || !selection())
        return;
    const bitvector &elements = editor()->spaceElementSet();
    // With one element or none there is no half to pick, and the present selection stays.
    if (elements.count() <= 1)
        return;
    selection()->selectFixtureElements(keepRandomHalf(elements, m_seed()), SelectionManager::Replace);
}

void EditableFixtureSelector::invertSelection()
{
    if (!editor() || !selection())
        return;
    bitvector inverted = editor()->spaceElementSet();
    const bitvector &current = selection()->selection(3);
    // The selection's bit set may be shorter than an element's id, and an id beyond its end counts
    // as unselected. With elements 1, 2 and 3 in the space and 2 and 9 selected, the result is 1
    // and 3.
    for (auto id = inverted.find_first(); id != bitvector::npos; id = inverted.find_next(id))
        if (id < current.size() && current.test(id))
            inverted.reset(id);
    selection()->selectFixtureElements(inverted, SelectionManager::Replace);
}
