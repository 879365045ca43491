#pragma once

// Gradient noise of three single-precision arguments, roughly -1 .. 1. Both
// are pure functions, callable from any thread and through a plain pointer.
float improvedNoise3(float x, float y, float z);
float simplexNoise3(float x, float y, float z);

using NoiseFunction = float (*)(float, float, float);
