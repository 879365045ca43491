#pragma once

// DALI fade-time codes, the controller's local date-time record and the
// white and amber derivation and common-part split of colour commands.

#include <cstdint>

// Fade-time code 0-15 for a time in hundredths of a second.
uint8_t daliFadeTimeCode(uint32_t hundredths);
// Seconds of fade codes 1-15; every other code gives 0.
float daliFadeTimeSeconds(uint32_t code);

struct DaliDateTime
{
    bool valid = false;
    uint8_t year = 0; // since 2000
    uint8_t month = 0; // from 0
    uint8_t day = 0; // from 0
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
};

void currentLocalDateTime(DaliDateTime &record);

struct DaliWhiteAmber
{
    uint8_t white = 0;
    uint8_t amber = 0;
};

// White takes the part common to red, green and blue; amber the warm part of
// what remains (red with half as much green), unless only white is wanted.
DaliWhiteAmber daliWhiteAmberFromRgb(uint8_t red, uint8_t green, uint8_t blue, bool whiteOnly);

// Splits a colour into what its channels share: the least of the first two
// and the least of all three; with `subtract`, the common part is taken out
// of each channel.
void splitCommonColour(uint8_t &c1, uint8_t &c2, uint8_t &c3, uint8_t &common, uint8_t &firstPair, bool subtract);
