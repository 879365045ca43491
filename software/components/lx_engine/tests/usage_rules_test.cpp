/*
 * Checks which GUI feature counts and object references the usage rules record for one trigger,
 * condition or action. Tables pair a kind and its parameters with the exact result; the fixture
 * applies the rule to empty usage records in a transaction, compares the latest view and lets the
 * transaction lapse, so rows do not influence one another. I/O module slots need one more input,
 * the committed type tracker, which their test fills before its first row.
 */
#include "usage_test_support.h"

#include "lx_engine/appengine/usage_rules.h"

#include "lx_objects/io_m_type_tracker.h"
#include "lx_objects/io_module_variables.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"

#include <map>
#include <vector>

using namespace UsageTestSupport;

namespace {

using UsageRuleFeatures = std::map<qint32, qint32>;
// (used array, used id) referred to by the object under test.
using UsageRuleRefs = std::vector<std::pair<Archive::ArrayId, ObjectId>>;

// One table row, read as kind, parameters by index, expected counts by feature number, expected
// references. Both expectations are complete: anything recorded beyond them fails the row, and so
// does anything missing.
struct UsageRuleCase
{
    qint32 kind;
    std::map<int, quint32> params;
    UsageRuleFeatures features;
    UsageRuleRefs references;
};

// Every 16-bit parameter starts unset, so that only the case's own
// parameters can count trigger variables.
template <size_t N> void usageRuleFill(std::array<quint32, N> &params, const std::map<int, quint32> &given)
{
    // Unset has to be 0xFFFF and not 0, because 0 is a valid trigger variable and would be
    // counted. The indexes given must lie below N, since operator[] does not check them.
    params.fill(0xFFFF);
    for (const auto &entry : given)
        params[size_t(entry.first)] = entry.second;
}

class UsageRules : public UsageDatabase
{
protected:
    // Applies the rule in a transaction that is then abandoned, and checks
    // what it recorded in that transaction's view.
    void expectRule(Archive::ArrayId array, ObjectId id, const UsageRuleCase &c, const std::function<void()> &apply)
    {
        SCOPED_TRACE(testing::Message() << "array " << array << " kind " << c.kind);
        Archive::EditTransaction edit(db);
        apply();
        const auto features = latestUsageRecord<GuiFeatureUsage>(db);
        EXPECT_EQ(features->usedFeatures, c.features);
        EXPECT_TRUE(features->offeredFeatures.empty());
        size_t references = 0;
        // An array added to this list needs a case in allReferences too, or the default branch
        // there answers with the references of array 41.
        for (Archive::ArrayId used : {5u, 6u, 12u, 14u, 29u, 40u, 41u}) {
            for (const auto &entry : allReferences(used)) {
                ++references;
                // An entry's key is (used id, referring array) and its value the set of referring
                // ids. For a trigger with id 11 that refers to object 4 of array 14, array 14
                // yields the key (4, 16) with the value {11}.
                EXPECT_EQ(entry.first.second, array);
                EXPECT_EQ(entry.second, std::set<ObjectId>{id});
                const std::pair<Archive::ArrayId, ObjectId> key{used, entry.first.first};
                // Catches references too many; the count after the loops catches those missing.
                // When a rule records nothing at all, this body does not run and the count alone
                // fails the row.
                EXPECT_NE(std::find(c.references.begin(), c.references.end(), key), c.references.end())
                    << "unexpected reference of " << used << "/" << entry.first.first;
            }
        }
        EXPECT_EQ(references, c.references.size());
    }

    ReferenceMap::Map allReferences(Archive::ArrayId used)
    {
        switch (used) {
        case 5:
            return latestUsageRecord<GroupUsage>(db)->references.entries();
        case 6:
            return latestUsageRecord<StaticSceneUsage>(db)->references.entries();
        case 12:
            return latestUsageRecord<DaliInterfaceUsage>(db)->references.entries();
        case 14:
            return latestUsageRecord<TimelineUsage>(db)->references.entries();
        case 29:
            return latestUsageRecord<TriggerScriptUsage>(db)->references.entries();
        case 40:
            return latestUsageRecord<IoModuleUsage>(db)->references.entries();
        default:
            return latestUsageRecord<IoMInstanceUsage>(db)->references.entries();
        }
    }

    // Enters module as the I/O module behind a type number, for slots of objects in the given
    // array, and commits it. The first call creates the tracker, later ones edit the same object,
    // so earlier entries stay.
    void registerIoModuleType(Archive::ArrayId array, quint16 typeNumber, quint32 module)
    {
        committed([&] {
            Archive::ObjectPtr<Archive::ObjectBase> existing(Archive::getLatestObject(0, IoMTypeTracker::OBJECT_ID, db));
            Archive::ObjectPtr<IoMTypeTracker> tracker;
            if (existing) {
                tracker = Archive::ObjectPtr<IoMTypeTracker>(Archive::editObject(0, IoMTypeTracker::OBJECT_ID, db));
            } else {
                Archive::ObjectPtr<Archive::ObjectBase> created(new IoMTypeTracker, 0, 0);
                ObjectId id = IoMTypeTracker::OBJECT_ID;
                Archive::addObject(0, id, created, db);
                tracker = Archive::ObjectPtr<IoMTypeTracker>(Archive::editObject(0, IoMTypeTracker::OBJECT_ID, db));
            }
            // The array is part of the key: type number 5 can mean module 2 for array 18 and
            // module 3 for array 16.
            IoMTypeKey key;
            key.kind = array;
            key.typeNumber = typeNumber;
            tracker->typeNumbers[key] = module;
        });
    }
};

} // namespace

TEST(UsageRuleCounters, SharedRulesCountTheirFeatures)
{
    // The shared counters go through the feature record, so they are
    // checked here only for which features a value selects.
    struct Case
    {
        quint8 targetKind;
        UsageRuleFeatures features;
    };
    // Target kinds 1, 2 and 7 add 26 to the basic 25, and 2 and 7 add 35 as well; 8 and 255 fall
    // back to 25 alone.
    const Case cases[] = {
        {0, {{25, 1}}},
        {1, {{25, 1}, {26, 1}}},
        {2, {{25, 1}, {26, 1}, {35, 1}}},
        {7, {{25, 1}, {26, 1}, {35, 1}}},
        {8, {{25, 1}}},
        {255, {{25, 1}}},
    };
    for (const Case &c : cases) {
        const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        {
            Archive::EditTransaction edit(db);
            ensureUsageRecord<GuiFeatureUsage>(UsageArray, GuiFeatureUsage::Kind, db);
            countCompositionTarget(c.targetKind, true, db);
            EXPECT_EQ(latestUsageRecord<GuiFeatureUsage>(db)->usedFeatures, c.features) << int(c.targetKind);
            // Taking the same target back must erase the entries, since a feature left at count 0
            // would make the map non-empty.
            countCompositionTarget(c.targetKind, false, db);
            EXPECT_TRUE(latestUsageRecord<GuiFeatureUsage>(db)->usedFeatures.empty());
            // Two of the twelve command sets count feature 34, which gives the 2 expected below.
            // The action rows further down show 34 for sets 3 and 4.
            for (quint8 set = 0; set < 12; ++set)
                countDaliCommandSet(set, true, db);
            // 0xFFFF means no variable and adds nothing, 0 counts, and 7 is added and taken back,
            // so feature 18 ends at 1.
            countTriggerVariable(0xFFFF, true, db);
            countTriggerVariable(0, true, db);
            countTriggerVariable(7, true, db);
            countTriggerVariable(7, false, db);
            EXPECT_EQ(latestUsageRecord<GuiFeatureUsage>(db)->usedFeatures, (UsageRuleFeatures{{18, 1}, {34, 2}}));
        }
        Archive::deleteDatabase(db);
    }
}

TEST_F(UsageRules, TriggerRuleTable)
{
    // Kind 16 with parameters 3 and 4 refers to object 3 of array 12 and counts features 5 and 34;
    // with 5 in place of the 4, feature 34 is absent. A parameter of None drops the reference but
    // keeps the kind's own feature, as in the row for 18.
    const UsageRuleCase cases[] = {
        {0, {}, {}, {}},
        {2, {{0, 4}}, {}, {{14, 4}}},
        {5, {{0, 4}}, {}, {{14, 4}}},
        {2, {{0, None}}, {}, {}},
        {9, {}, {{9, 1}}, {}},
        {10, {}, {{9, 1}}, {}},
        {11, {}, {{10, 1}}, {}},
        {12, {}, {{14, 1}}, {}},
        {13, {}, {{15, 1}}, {}},
        {35, {}, {{15, 1}}, {}},
        {14, {}, {{11, 1}}, {}},
        {15, {}, {{13, 1}}, {}},
        {16, {{0, 3}, {1, 4}}, {{5, 1}, {34, 1}}, {{12, 3}}},
        {16, {{0, 3}, {1, 5}}, {{5, 1}}, {{12, 3}}},
        {17, {{0, 2}}, {{5, 1}}, {{12, 2}}},
        {18, {{0, None}}, {{5, 1}}, {}},
        {19, {}, {{17, 1}}, {}},
        {20, {}, {{17, 1}}, {}},
        {21, {}, {{16, 1}}, {}},
        {22, {}, {{8, 1}}, {}},
        {28, {}, {{8, 1}}, {}},
        {29, {}, {}, {}},
        {30, {}, {{23, 1}}, {}},
        {31, {{0, 6}}, {{6, 1}}, {{6, 6}}},
        {32, {{0, 6}}, {{6, 1}}, {{6, 6}}},
        {34, {}, {{29, 1}}, {}},
        {36, {}, {{37, 1}}, {}},
        {37, {}, {}, {}},
        {200, {{0, 4}}, {}, {}},
    };
    for (const UsageRuleCase &c : cases) {
        Trigger trigger;
        trigger.setObjectId(11);
        trigger.event.setType(c.kind);
        usageRuleFill(trigger.event.params, c.params);
        expectRule(16, 11, c, [&] { applyTriggerRule(trigger, db); });
    }
}

TEST_F(UsageRules, ConditionRuleTable)
{
    // Kind 18 reads parameter 0 as a value: 0x10100, whose low sixteen bits are 256, counts
    // feature 36, while 1 counts nothing. For kind 5 it is an id, so 3 gives object 3 of array 29.
    const UsageRuleCase cases[] = {
        {0, {{0, 4}}, {}, {{14, 4}}},
        {1, {{0, 4}}, {}, {{14, 4}}},
        {2, {}, {}, {}},
        {5, {{0, 3}}, {{19, 1}}, {{29, 3}}},
        {6, {}, {{9, 1}}, {}},
        {8, {}, {{9, 1}}, {}},
        {9, {}, {{15, 1}}, {}},
        {19, {}, {{15, 1}}, {}},
        {10, {}, {{17, 1}}, {}},
        {11, {}, {{16, 1}}, {}},
        {12, {}, {{21, 1}}, {}},
        {13, {{0, 2}}, {{5, 1}}, {{12, 2}}},
        {15, {{0, 6}}, {{6, 1}}, {{6, 6}}},
        {17, {}, {{29, 1}}, {}},
        {18, {{0, 0x10100}}, {{36, 1}}, {}},
        {18, {{0, 1}}, {}, {}},
        {20, {}, {{37, 1}}, {}},
        {21, {}, {{8, 1}}, {}},
        {99, {{0, 4}}, {}, {}},
    };
    for (const UsageRuleCase &c : cases) {
        TriggerCondition condition;
        condition.setObjectId(9);
        condition.condition.setType(c.kind);
        usageRuleFill(condition.condition.params, c.params);
        expectRule(17, 9, c, [&] { applyConditionRule(condition, db); });
    }
}

TEST_F(UsageRules, DaliConditionReadsItsInterfaceByte)
{
    // Kind 14 takes its interface from the first address byte and not from a parameter. Byte 3
    // gives a reference to object 3 of array 12; 255 names no interface, yet feature 5 is still
    // counted.
    for (quint8 interface : {quint8(3), quint8(255)}) {
        TriggerCondition condition;
        condition.setObjectId(9);
        condition.condition.setType(14);
        condition.condition.address = usageDaliAddress(interface);
        const UsageRuleRefs refs = interface == 255 ? UsageRuleRefs{} : UsageRuleRefs{{12, interface}};
        expectRule(17, 9, {14, {}, {{5, 1}}, refs}, [&] { applyConditionRule(condition, db); });
    }
}

// Kind 13 with 3 in parameter 0 takes parameter 1 as an object of array 5, so 5 gives the
// reference (5, 5). With 4 in parameter 0, parameter 3 is a composition target instead, so 2
// counts 25, 26 and 35. Kind 16 has its selector in parameter 2 and the id in parameter 3.
TEST_F(UsageRules, ActionRuleTable)
{
    // Each case sets the kind's trigger-variable parameters it wants counted;
    // the others stay unset.
    const UsageRuleCase cases[] = {
        {0, {{0, 4}, {1, 0}}, {{18, 1}}, {{14, 4}}},
        {4, {{0, 4}}, {}, {{14, 4}}},
        {8, {{0, 4}, {1, 0}, {3, 1}}, {{18, 2}}, {{14, 4}}},
        {10, {{1, 2}}, {{18, 1}}, {}},
        {11, {{0, 3}}, {{19, 1}}, {{29, 3}}},
        {13, {{0, 3}, {1, 5}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}, {{18, 4}}, {{5, 5}}},
        {13, {{0, 3}, {1, None}}, {}, {}},
        {14, {{0, 4}, {3, 0}}, {{25, 1}}, {}},
        {15, {{0, 4}, {3, 1}}, {{25, 1}, {26, 1}}, {}},
        {13, {{0, 4}, {3, 2}}, {{25, 1}, {26, 1}, {35, 1}}, {}},
        {16, {{2, 3}, {3, 5}, {1, 0}, {4, 0}, {6, 0}, {11, 0}, {12, 0}, {13, 0}, {15, 0}, {17, 0}},
         {{18, 8}},
         {{5, 5}}},
        {17, {{2, 4}, {8, 1}}, {{25, 1}, {26, 1}}, {}},
        {18, {{0, 1}, {1, 2}}, {{18, 2}}, {}},
        {19, {}, {{12, 1}}, {}},
        {20, {}, {{10, 1}}, {}},
        {21, {{2, 0}, {3, 0}}, {{14, 1}, {18, 2}}, {}},
        {22, {}, {{11, 1}}, {}},
        {23, {{2, 0}, {3, 0}, {4, 0}}, {{9, 1}, {18, 3}}, {}},
        {29, {}, {{13, 1}}, {}},
        {30, {{0, 0}, {2, 0}, {4, 0}}, {{16, 1}, {18, 3}}, {}},
        {31, {{1, 0}, {3, 0}}, {{8, 1}, {18, 2}}, {}},
        {32, {{0, 0}}, {{8, 1}, {18, 1}}, {}},
        {34, {{1, 0}}, {{8, 1}, {18, 1}}, {}},
        {35, {}, {{8, 1}}, {}},
        {53, {}, {{8, 1}}, {}},
        {38, {}, {{21, 1}}, {}},
        {39, {{2, 0}, {4, 0}, {6, 0}, {8, 0}}, {{23, 1}, {18, 4}}, {}},
        {41, {{0, 6}}, {{6, 1}}, {{6, 6}}},
        {43, {{0, 6}, {1, 0}}, {{6, 1}, {18, 1}}, {{6, 6}}},
        {45, {{2, 0}, {1, 0}, {4, 0}, {6, 0}, {8, 0}}, {{25, 1}, {18, 4}}, {}},
        {47, {{0, 256}}, {{36, 1}}, {}},
        {49, {{1, 0}}, {{32, 1}, {18, 1}}, {}},
        {50, {{0, 0}}, {{18, 1}}, {}},
        {51, {}, {{37, 1}}, {}},
        {52, {}, {{37, 1}}, {}},
        {3, {{0, 4}, {1, 0}}, {}, {}},
        {12, {{0, 4}}, {}, {}},
    };
    for (const UsageRuleCase &c : cases) {
        TriggerAction action;
        action.setObjectId(21);
        action.action = usageActionOfKind(c.kind);
        ASSERT_EQ(action.action.type(), c.kind);
        usageRuleFill(action.action.params, c.params);
        expectRule(18, 21, c, [&] { applyActionRule(action, db); });
    }
}

TEST_F(UsageRules, DaliAndContentActionsCountTheirVariableParameters)
{
    // Every parameter set, so the count is the number of trigger-variable
    // parameters the kind carries with this command set or mode.
    struct Case
    {
        qint32 kind;
        quint32 selector;
        qint32 variables;
        qint32 commandSetUse;
    };
    const Case cases[] = {
        {24, 0, 3, 0}, {25, 0, 3, 0}, {26, 0, 1, 0}, {26, 10, 2, 0}, {26, 3, 1, 1}, {26, 4, 1, 1},
        {27, 7, 4, 0}, {28, 8, 2, 0},  {40, 9, 6, 0}, {24, 9, 8, 0},  {27, 3, 1, 0},
        // Kind 44: the selector is its mode.
        {44, 0, 4, 0}, {44, 1, 5, 0}, {44, 2, 5, 0}, {44, 3, 5, 0}, {44, 4, 4, 0},
    };
    for (const Case &c : cases) {
        TriggerAction action;
        action.setObjectId(21);
        action.action = usageActionOfKind(c.kind);
        // 0 is a valid trigger variable, so each variable parameter of the kind now counts once.
        action.action.params.fill(0);
        if (c.kind == 44) {
            action.action.params[3] = c.selector;
            action.action.params[2] = 0;
        } else {
            action.action.params[7] = c.selector;
            action.action.address = usageDaliAddress(2);
        }
        UsageRuleFeatures features{{18, c.variables}};
        UsageRuleRefs refs;
        if (c.kind == 44) {
            features[25] = 1;
        } else {
            features[5] = 1;
            refs = {{12, 2}};
        }
        // The maps are compared whole, so an expected entry of 0 would not equal a missing one.
        if (c.commandSetUse)
            features[34] = c.commandSetUse;
        expectRule(18, 21, {c.kind, {}, features, refs}, [&] { applyActionRule(action, db); });
    }
}

TEST_F(UsageRules, IoModuleRuleFollowsTheTypeTracker)
{
    // Array 17 gets no entry, so type 5 in a condition names no module in the last row.
    registerIoModuleType(18, 5, 2);
    registerIoModuleType(16, 5, 3);
    struct Case
    {
        Archive::ArrayId array;
        quint16 typeNumber;
        qint32 instance;
        UsageRuleFeatures features;
        UsageRuleRefs references;
    };
    // Type 5 in array 18 leads to module 2, hence the reference (40, 2); instance 7 adds the
    // reference (41, 7) and feature 27, and an instance of -1 drops both. The 1 for feature 18
    // comes from the action's properties, so the trigger and condition rows lack it.
    const Case cases[] = {
        {18, 5, 7, {{27, 1}, {18, 1}}, {{40, 2}, {41, 7}}},
        {18, 5, -1, {{18, 1}}, {{40, 2}}},
        // An unregistered type names no module; the instance still counts.
        {18, 6, 7, {{27, 1}, {18, 1}}, {{41, 7}}},
        {16, 5, 4, {{27, 1}}, {{40, 3}, {41, 4}}},
        {17, 5, -1, {}, {}},
    };
    for (const Case &c : cases) {
        const auto fillSlot = [&](IoMTriggerSlot &slot) {
            // The slot stores the type number here; the rule turns it into a module id by way of
            // the tracker.
            slot.get()->moduleId = c.typeNumber;
            slot.get()->instanceId = c.instance;
        };
        const UsageRuleCase expected{0, {}, c.features, c.references};
        if (c.array == 16) {
            Trigger trigger;
            trigger.setObjectId(11);
            trigger.event.setType(TRIGGER_IO_MODULE);
            fillSlot(trigger.event.ioModule);
            expectRule(16, 11, expected, [&] { applyTriggerRule(trigger, db); });
        } else if (c.array == 17) {
            TriggerCondition condition;
            condition.setObjectId(9);
            condition.condition.setType(TRIGGER_CONDITION_IO_MODULE);
            fillSlot(condition.condition.ioModule);
            expectRule(17, 9, expected, [&] { applyConditionRule(condition, db); });
        } else {
            TriggerAction action;
            action.setObjectId(21);
            action.action = usageActionOfKind(TRIGGER_ACTION_IO_MODULE);
            fillSlot(action.action.ioModule);
            IoMVariable set;
            set.variableIndex = 4;
            IoMVariable unset;
            auto &properties = action.action.ioModule.get()->properties;
            // Of the three properties just the variable with an index counts. A default
            // IoMVariable is unset, and the plain 4 is a number and not a variable, although it
            // equals the first one's index.
            properties[QStringLiteral("level")] = QVariant::fromValue(set);
            properties[QStringLiteral("other")] = QVariant::fromValue(unset);
            properties[QStringLiteral("plain")] = QVariant(4);
            expectRule(18, 21, expected, [&] { applyActionRule(action, db); });
        }
    }
}
