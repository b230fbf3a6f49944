#pragma once

#include <vector>

// An independent pitch measurement for the tests: the normalised square difference
// function (autocorrelation over energy) at the full rate, in double precision, with
// the first peak near the highest chosen and refined by a parabola. It shares nothing
// with the engine's decimated YIN tracker, so a test can measure the engine's output
// without trusting the engine's own analysis.
namespace testpitch
{

struct PitchMeter
{
    double sampleRate = 48000.0;
    double minHz = 60.0;
    double maxHz = 1000.0;
    int window = 2048;           // samples compared at each lag
    double clarity = 0.85;       // the chosen peak must reach this to count as voiced
    double minRms = 1e-3;        // quieter windows are unvoiced
};

// Pitch in Hz of x in the window starting at `start`, or 0 when it is unvoiced there
// or the window does not fit.
double pitchAt (const std::vector<float>& x, int start, const PitchMeter& meter = {});

// Cents from a to b; both must be positive.
double centsBetween (double a, double b);

} // namespace testpitch
