/*
 * Spot-checks the lookup functions that turn a device type and edition into names, codes, display
 * sizes and port counts, and a code back into a type. The functions share no state visible here,
 * so each row stands alone.
 */
#include "lx_objects/device_model_tables.h"

#include <gtest/gtest.h>

TEST(DeviceModelTables, NamesAndCodes)
{
    struct Case
    {
        quint8 type, edition;
        bool codeOnly;
        const char *name;
    };
    // An unknown type gives an empty name, not an error. The code-only switch picks the short
    // form, as WOB instead of the full name for type 7.
    const Case cases[] = {
        {7, 0, false, "Orbisk Control"},
        {7, 0, true, "WOB"},
        {7, 2, false, "WUNK"},
        {7, 3, false, "BEK-TCMW"},
        {1, 2, false, ""},
        {50, 0, false, ""},
        {111, 1, false, ""},
        {4, 9, false, "DRU"},
        {8, 0, false, "YIG 5"},
        {5, 1, false, "Borea Pro"},
        {108, 1, false, "HUK-TEM"},
        {112, 0, false, "Orbisk Touch 8"},
        {112, 0, true, "ZUN8"},
        {100, 0, false, "Local"},
        {0, 0, false, ""},
        {114, 0, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(deviceModelName(c.type, c.edition, c.codeOnly), c.name)
            << int(c.type) << "/" << int(c.edition);
    EXPECT_EQ(deviceModelCode(113, 0), "ZUNA");
    EXPECT_EQ(deviceModelNameWithSerial("1234", 2, 1), "HRB X (1234)");
}

TEST(DeviceModelTables, TypeFromCodeAndEditions)
{
    struct Case
    {
        const char *code;
        int type;
    };
    // Letter case and outer spaces do not matter, and 0 means not found. Some names produced
    // above, such as WUNK, do not lead back to their type.
    const Case cases[] = {
        {" yig 5 ", 8}, {"WUNK", 0},  {"BEK-TCMW", 0}, {"Local", 0}, {"borea pro", 5}, {"DRU+", 5},
        {"KAF", 106},   {"zej", 107}, {"NUV\tX", 2},   {"", 0},      {"TEM 08", 103},  {"J-VW8", 9},
    };
    for (const Case &c : cases)
        EXPECT_EQ(deviceTypeFromModelCode(c.code), c.type) << c.code;

    EXPECT_EQ(editionFromMakerName("Vardel"), 1);
    EXPECT_EQ(editionFromMakerName("Tessmoor"), 3);
    // Unlike model codes, maker names have to match in case.
    EXPECT_EQ(editionFromMakerName("vardel"), 0);
    EXPECT_TRUE(isDravikManufacturer("Dravik"));
    EXPECT_FALSE(isDravikManufacturer("Tirnel Controls"));
}

TEST(DeviceModelTables, PerTypeFacts)
{
    EXPECT_EQ(stationDisplaySize(3), QSize(480, 272));
    EXPECT_EQ(stationDisplaySize(9), QSize(1024, 768));
    // An invalid size means that the type has no display.
    EXPECT_FALSE(stationDisplaySize(7).isValid());
    EXPECT_EQ(deviceInputCount(101), 8);
    EXPECT_EQ(deviceInputCount(7), 2);
    EXPECT_EQ(deviceOutputCount(103), 8);
    EXPECT_EQ(deviceOutputCount(1), 0);
    EXPECT_EQ(deviceDmxPortCount(109), 20);
    EXPECT_EQ(deviceDmxPortCount(102), 1);
    // 0x109 does not fit in a byte; its low byte is 9.
    EXPECT_TRUE(isControllerType(0x109));
    EXPECT_FALSE(isControllerType(10));
    EXPECT_TRUE(isSessionType(7));
    EXPECT_TRUE(isRemoteIoType(110));
    EXPECT_FALSE(isRemoteIoType(111));
    EXPECT_TRUE(isNotRemoteIoType(111));
    EXPECT_TRUE(isTouchPanelType(113));
    EXPECT_FALSE(isTouchPanelType(100));
}
