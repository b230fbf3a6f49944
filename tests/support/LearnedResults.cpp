/*
 * Builds one fixed result from constants, so tests that store or restore it can compare against
 * known values.
 */
#include "support/LearnedResults.h"

namespace testlearn
{

virelune::learn::Result usableResult()
{
    virelune::learn::Result r;
    r.ok = true;
    r.message = "SOME CHECKS ARE NOT MET: SEE THE LIST";
    r.voiced = 14.25;
    r.total = 20.5;
    r.jitter = 0.83;
    r.shimmer = 0.41;
    r.hnr = 17.9;
    r.pitchLo = 142.5;
    r.pitchHi = 311.75;
    r.vibrato = 23.0;
    r.sibEx = 4.5;
    r.sibSec = 1.125;
    r.dynSd = 3.3;
    r.lufs = -19.7;
    r.sHarm = 35.0f;
    r.sSib = 4.0f;
    r.sDyn = 2.25f;
    r.sPitch = 14.0f;
    r.sBreath = 0.045f;
    // PITCH SPREAD is the entry that is not met: its 31.0 lies above the 25.0 beside it and its
    // second flag is false, which agrees with the message.
    r.checks = {
        { "PURITY LOSS OF THE DOUBLES", 1.2, 1.5, true, true, "dB" },
        { "SIBILANT RISE OF THE DOUBLES", 0.7, 1.0, true, true, "dB" },
        { "LOUDNESS DIFFERENCE", 0.4, 1.0, true, true, "LU" },
        { "PITCH SPREAD", 31.0, 25.0, true, false, "" },
        { "TIMING SPREAD", 12.0, 40.0, true, true, "" },
        { "LEVEL SPREAD", 1.1, 3.0, true, true, "dB" },
    };
    return r;
}

} // namespace testlearn
