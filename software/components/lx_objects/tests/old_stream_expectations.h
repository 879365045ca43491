/*
 * Supplies the stream versions to try for fixture models, controllers, layouts and functions, and
 * the checks that compare an object with the values expected at one version. The check functions
 * take the version as a parameter and turn it into expected values through thresholds such as v >=
 * 300, so one function serves a whole list. They report through GoogleTest and return nothing. A
 * failed ASSERT ends only the check function it stands in, so a caller looping over versions
 * carries on with the next one.
 */
#pragma once

// What the old-version streams of the tests' writers (the in-memory ones and
// data/write_old_streams.py) must read back as, version by version.

#include "lx_objects/controller.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"
#include "lx_objects/layout.h"

#include <gtest/gtest.h>

namespace OldStreams {

// The vector is built on the first call and then shared, so callers may keep the reference.
// Neighbouring entries straddle the thresholds in checkModel: 6 and 7 for the uuid, 255 and 256
// for the highlights, 299 and 300 for the element size.
inline const std::vector<quint16> &modelVersions()
{
    static const std::vector<quint16> versions = {6,   7,   54,  55,  61,  62,  63,  72,  73,  109,
                                                  110, 113, 114, 119, 120, 143, 144, 167, 168, 255,
                                                  256, 263, 264, 265, 266, 299, 300, 505};
    return versions;
}

// A new threshold in checkController needs the version at the change and one below it in this
// list, otherwise one side goes untried. For example, 482 and 483 straddle the change of the
// trailing bytes of K2.
inline const std::vector<quint16> &controllerVersions()
{
    static const std::vector<quint16> versions = {
        9,   10,  55,  56,  61,  62,  65,  66,  68,  69,  76,  77,  78,  80,  81,  103, 104, 111,
        112, 119, 120, 124, 125, 126, 128, 129, 133, 134, 135, 137, 138, 149, 150, 152, 153, 171,
        172, 185, 186, 191, 192, 256, 257, 299, 300, 301, 302, 365, 366, 399, 400, 482, 483, 505};
    return versions;
}

// 299 and 300 straddle the change of name and space id in checkLayout, 302 and 303 that of the
// background elements.
inline const std::vector<quint16> &layoutVersions()
{
    static const std::vector<quint16> versions = {12, 13, 61, 62, 299, 300, 302, 303, 505};
    return versions;
}

// The pairs 5 and 6, 178 and 179, and 184 and 185 match the three limits in expectedCategories.
inline const std::vector<quint16> &functionVersions()
{
    static const std::vector<quint16> versions = {5, 6, 178, 179, 184, 185, 505};
    return versions;
}

inline void checkLayout(const Layout &l, quint16 v)
{
    // Adds the version to every failure message until the function returns; without it, failures
    // from different versions would look alike.
    SCOPED_TRACE("layout version " + std::to_string(v));
    EXPECT_EQ(l.id.number(), 2u);
    // The line break in the name is expected from version 300 on; at 299 a space stands in its
    // place.
    EXPECT_EQ(l.id.name(), v >= 300 ? "Plan\nA" : "Plan A");
    EXPECT_EQ(l.spaceId, v >= 300 ? 8u : 0xFFFFFFFFu);
    EXPECT_EQ(l.canvas.size, QSize(100, 50));
    EXPECT_EQ(l.canvas.canvasColour, 0xFF112233u);
    // Version 302 must give an empty list, version 303 the two ids in this order.
    EXPECT_EQ(l.canvas.backgroundElements, v >= 303 ? QList<quint32>({11, 12}) : QList<quint32>());
    EXPECT_FALSE(l.canvas.showGrid);
    EXPECT_EQ(l.canvas.gridColour, 0xFF00FF00u);
    EXPECT_EQ(l.canvas.gridSpacing, 1u);
    EXPECT_EQ(l.canvas.gridSubdivisions, 3u);
}

// The categories of a function stored with the byte 0x24, by object id and version.
inline qint32 expectedCategories(quint32 id, quint16 v)
{
    // Object 0 has a lower limit as well: version 5 expects the raw 0x24, versions 6 to 184 expect
    // Intensity, and 185 expects 0x24 again.
    if (v < 185 && id == 0 && v >= 6)
        return Function::Intensity;
    // There is no lower limit here, so objects 5 and 6 are Auxiliary at version 5 too, up to and
    // including 178.
    if (v < 179 && (id == 5 || id == 6))
        return Function::Auxiliary;
    return 0x24;
}

inline void checkModel(const FixtureModel &m, quint16 v)
{
    SCOPED_TRACE("fixture model version " + std::to_string(v));
    EXPECT_EQ(m.spec.key, FixtureModelKey(5, 70, 3));
    EXPECT_EQ(m.spec.rdmKeys.size(), 1u);
    EXPECT_EQ(m.spec.rdmKeys.begin()->estaId, 0x1234);
    EXPECT_EQ(m.spec.uuid.isNull(), v < 7);
    EXPECT_EQ(m.spec.name, "Spot");
    EXPECT_FALSE(m.spec.legacy);
    EXPECT_EQ(m.spec.modelClass, 5);
    EXPECT_EQ(m.spec.shape, 0);
    // Sizes from before version 300 are ten times the later ones: 120 by 70 at 299, 12 by 7 at
    // 300.
    EXPECT_EQ(m.spec.elementWidth, v < 300 ? 120 : 12);
    EXPECT_EQ(m.spec.elementHeight, v < 300 ? 70 : 7);
    // The large scale applies up to 54 and once more at 62 alone. The first point is thus (65536,
    // 131072) at 54 and 62, but (1, 2) at 55, 61 and 63.
    const qint32 scale = (v <= 54 || v == 62) ? 65536 : 1;
    EXPECT_EQ(m.spec.geometry, (QVector<QPair<qint32, qint32>>{{scale, 2 * scale}, {3 * scale, 4 * scale}}));
    EXPECT_EQ(m.spec.reserved, 0xABCDEFu);
    EXPECT_EQ(m.spec.dimmerCurve, 3);
    EXPECT_EQ(m.spec.personality, 2);
    EXPECT_EQ(m.spec.generator, 0x0102);

    // Has to be fatal, because the next line takes element 0.
    ASSERT_EQ(m.elements.size(), 1);
    const FixtureModelElement &e = m.elements[0];
    EXPECT_EQ(e.name, "Cell");
    EXPECT_EQ(e.secondWord, 1);
    ASSERT_EQ(e.parameters.keys(), QList<quint32>({0, 10}));
    const Parameter &intensity = e.parameters[0];
    const Parameter &other = e.parameters[10];
    EXPECT_EQ(intensity.type, 2);
    EXPECT_EQ(intensity.defaultValue, 100);
    EXPECT_EQ(intensity.highlight, v <= 255 ? 65535 : 0);
    EXPECT_EQ(other.offset, 10);
    EXPECT_EQ(other.highlight, v <= 255 ? 7 : 0);
    EXPECT_TRUE(other.linked);
    EXPECT_FALSE(other.isVirtual);
    ASSERT_EQ(other.ranges.size(), 1);
    EXPECT_EQ(other.ranges[0].name, "all");
    EXPECT_EQ(other.ranges[0].high, 255);
    EXPECT_EQ(e.constantChannels, (QVector<ConstChanInfo>{{3, 99}}));
    // Two separate ranges carry the list: 119 expects one entry, 120 and 143 none, 144 one again.
    const bool duplicates = (v >= 114 && v <= 119) || v >= 144;
    EXPECT_EQ(e.duplicateChannels.size(), duplicates ? 1 : 0);
    EXPECT_EQ(e.patchPoints, (QList<PatchPointData>{{0, 5}}));
    EXPECT_EQ(e.panDeflection, 540);
    EXPECT_EQ(e.panOffset, 1);
    EXPECT_EQ(e.tiltDeflection, 270);
    EXPECT_EQ(e.tiltOffset, 2);
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(m.patchMap, (QVector<PatchMapEntry>{{1, 0}}));
    EXPECT_EQ(m.patchGroupNames, (QMap<quint32, QString>{{0, "Intensity"}, {1, "Fixture"}}));
    EXPECT_TRUE(m.hueTables.isEmpty());
}

// Checks the fields common to all kinds first, then the block that belongs to the kind.
inline void checkController(const Controller &c, quint16 v, quint8 kind)
{
    using namespace ControllerBlocks;
    SCOPED_TRACE("controller kind " + std::to_string(kind) + " version " + std::to_string(v));
    EXPECT_EQ(c.kind(), kind);
    EXPECT_EQ(c.channelCapacity(), 700u);
    EXPECT_EQ(c.secondWord(), v >= 135 ? 5u : 0xFFFFFFFFu);
    EXPECT_EQ(c.userObjectId().number(), v >= 300 ? 70000u : 12u);
    EXPECT_EQ(c.userObjectId().name(), v >= 300 ? "Main\nroom" : "Main room");

    QMap<quint32, ControllerDeviceAssignment> assignments;
    // Three forms follow each other. Up to 137, key 0 holds a text; from 138 to 185 the text is
    // empty and only the number can be set; from 186 there are two entries, keyed 0 and 3. In the
    // middle form, kind 1 expects 0 at version 152 and 77 at 153, while kind 2 expects 0 at both.
    if (v < 138)
        assignments[0] = {"S-100", 0};
    else if (v < 186)
        assignments[0] = {"", quint16(v >= 153 && (kind == 1 || kind == 3) ? 77 : 0)};
    else
        assignments = {{0, {"S-0", 5}}, {3, {"S-3", 6}}};
    EXPECT_EQ(c.deviceAssignments(), assignments);

    EXPECT_EQ(c.serialMode(), v >= 81 ? 9u : 2u);
    EXPECT_EQ(c.serialBaudRate(), 9600u);
    EXPECT_EQ(c.serialDataBits(), 7);
    EXPECT_EQ(c.serialStopBits(), 2);
    EXPECT_EQ(c.serialParity(), 1);
    EXPECT_EQ(c.serialLinkId(), 44u);
    // The port index is part of the expected value, so swapped ports show up: port 3 must read {1,
    // 3, 13}.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c.gpioInputPort(i), (GpioInputPort{1, quint8(i), quint8(10 + i)}));
    EXPECT_TRUE(c.artNetBroadcastDisabled());
    EXPECT_EQ(c.artPollDisabled(), v >= 257);
    EXPECT_EQ(c.artSyncEnabled(), v >= 78);
    EXPECT_EQ(c.kinetSyncEnabled(), v >= 78);
    EXPECT_EQ(c.trailingWord(), v >= 302 ? 0xBEEF : 0);

    // Each case fetches its block by type and stops on null before using it. A kind outside 1 to 9
    // gets only the common checks above.
    switch (kind) {
    case 1: {
        const K1 *b = c.block<K1>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->refreshRate, 3);
        EXPECT_EQ(b->secondByte, 4);
        EXPECT_EQ(b->k1WordA, v >= 104 ? 11 : 0);
        EXPECT_EQ(b->k1WordB, v >= 104 ? 12 : 0);
        EXPECT_TRUE(b->k1FlagA);
        EXPECT_EQ(b->k1FlagB, v < 126);
        EXPECT_TRUE(b->useAlternateIpAddress);
        EXPECT_EQ(b->ipAddress, 0x0A000001u);
        EXPECT_EQ(b->subnetMask, 0xFFFFFF00u);
        EXPECT_EQ(b->auxObjectId, 31u);
        EXPECT_EQ(b->auxModeA.mode, 1);
        EXPECT_EQ(b->auxModeA.word, 2);
        EXPECT_EQ(b->auxModeB.second, 5);
        EXPECT_EQ(b->k1OptionByte, 4);
        EXPECT_EQ(b->k1OptionWord, 6);
        EXPECT_EQ(b->k1Counter, 7);
        break;
    }
    case 2: {
        const K2 *b = c.block<K2>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->refreshRate, 3);
        // True up to 55 and at 62 alone; 56, 61 and 65 expect false.
        EXPECT_EQ(b->secondFlag, !(v > 55 && v != 62));
        EXPECT_EQ(b->serialBaudRate, 19200u);
        EXPECT_EQ(b->serialParity, 1);
        EXPECT_EQ(b->ipAddress, 0x0A000002u);
        EXPECT_EQ(b->subnetMask, 0xFFFF0000u);
        EXPECT_FALSE(b->defaultAddressInUse);
        EXPECT_EQ(b->pixelMatrixId, 8u);
        EXPECT_EQ(b->valueA, -1);
        EXPECT_EQ(b->valueB, -2);
        EXPECT_EQ(b->count, 3);
        EXPECT_EQ(b->byteA, v >= 134 ? 4 : 0);
        EXPECT_EQ(b->optionByte, 4);
        EXPECT_EQ(b->optionWord, 6);
        EXPECT_EQ(b->byteB, v >= 192 ? 50 : 100);
        // Below 69 the size must be 1920 by 1080 and not marked as custom.
        EXPECT_EQ(b->customResolution, v >= 69);
        EXPECT_EQ(b->width, v >= 69 ? 800 : 1920);
        EXPECT_EQ(b->height, v >= 69 ? 600 : 1080);
        EXPECT_EQ(b->trailing[2], v >= 483 ? 3 : 0);
        break;
    }
    case 3: {
        const K3 *b = c.block<K3>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->refreshRate, 3);
        EXPECT_TRUE(b->useAlternateIpAddress);
        EXPECT_EQ(b->ipAddress, 0x0A000003u);
        EXPECT_EQ(b->k3OptionByte, 4);
        EXPECT_EQ(b->k3OptionWord, 6);
        // Version 9 expects the values of an unset mode, where the word is 0xFFFF and not 0.
        EXPECT_EQ(b->auxModeA.mode, v >= 10 ? 1 : 0);
        EXPECT_EQ(b->auxModeA.word, v >= 10 ? 2 : 0xFFFF);
        EXPECT_EQ(b->auxModeA.second, v >= 10 ? 3 : 0);
        EXPECT_EQ(b->display, (TouchDisplaySettings{60, 20, 5, 6, false, false}));
        EXPECT_TRUE(b->k3Flag);
        EXPECT_EQ(b->linkedUniverseId, 30u);
        EXPECT_EQ(b->k1WordA, v >= 104 ? 11 : 0);
        // The same flag changes at 129 here but at 126 for K1, so the limits cannot be shared
        // between kinds.
        EXPECT_EQ(b->k1FlagB, v < 129);
        EXPECT_EQ(b->touchObjectId, 99u);
        break;
    }
    case 4:
    case 5: {
        const K45 *b = c.block<K45>();
        ASSERT_NE(b, nullptr);
        // Before 66 the address and mask must be zero and the default address flag set, which is
        // why that flag runs opposite to the others.
        EXPECT_EQ(b->refreshRate, v >= 66 ? 3 : 1);
        EXPECT_EQ(b->ipAddress, v >= 66 ? 0x0A000004u : 0u);
        EXPECT_EQ(b->subnetMask, v >= 66 ? 0xFFFFFF00u : 0u);
        EXPECT_EQ(b->defaultAddressInUse, v < 66);
        EXPECT_EQ(b->k45Flag, v >= 124);
        EXPECT_EQ(b->valueB, v >= 124 ? 2 : 0);
        EXPECT_EQ(b->count, v >= 124 ? 3 : 1);
        EXPECT_EQ(b->byteA, v >= 124 ? 4 : 0);
        EXPECT_EQ(b->optionByte, v >= 66 ? 4 : 0);
        EXPECT_EQ(b->optionWord, v >= 66 ? 6 : 0xFFFF);
        EXPECT_EQ(b->byteB, v >= 192 ? 50 : 100);
        EXPECT_EQ(b->layoutId, 21u);
        break;
    }
    case 7: {
        const K7 *b = c.block<K7>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->refreshRate, 3);
        EXPECT_EQ(b->dmxMirrored, v >= 400);
        EXPECT_TRUE(b->useAlternateIpAddress);
        EXPECT_EQ(b->ipAddress, 0x0A000007u);
        EXPECT_EQ(b->linkedUniverseId, 30u);
        EXPECT_EQ(b->k1WordA, v >= 366 ? 11 : 0);
        // False before 366 and true from then on, the reverse of this flag in K1 and K3.
        EXPECT_EQ(b->k1FlagB, v >= 366);
        break;
    }
    case 6:
    case 8:
    case 9: {
        const KT *b = c.block<KT>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->display, (TouchDisplaySettings{60, 20, 5, 6, false, true}));
        EXPECT_EQ(b->touchObjectId, 99u);
        break;
    }
    default:
        break;
    }
}

} // namespace OldStreams
