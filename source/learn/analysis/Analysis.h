#pragma once

#include "engine/Parameters.h"
#include "learn/LearnResult.h"

#include <atomic>
#include <cstddef>
#include <vector>

// What LEARN computes from one recording of the dry voice. run() first measures the
// voice and turns the measures into starting values (Harmonics, S, Dynamics, a breath
// level and advice on the pitch variation). It then runs private engines offline on
// the same recording: Harmonics comes down while the double loses purity and S goes up
// while the doubles push the sibilants, one render per step, and the user's mix is
// rendered in each stereo mode for the loudness and mono-sum checks. No framework and
// no threads of its own: the caller's thread does all of it.
namespace virelune::learn
{

// The texts a result can carry besides its verdict.
namespace messages
{
inline constexpr const char* allPassed = "ALL CHECKS PASSED";
inline constexpr const char* someNotMet = "SOME CHECKS ARE NOT MET: SEE THE LIST";
inline constexpr const char* notEnoughAudio = "NOT ENOUGH AUDIO: PLAY AT LEAST 4 SECONDS OF THE VOICE";
inline constexpr const char* noSustainedVoice = "NO SUSTAINED VOICE FOUND: PLAY A PASSAGE THAT IS SUNG OR SPOKEN";
inline constexpr const char* notFinite = "ANALYSIS FAILED: A MEASURE IS NOT A FINITE NUMBER; NOTHING WAS APPLIED";
inline constexpr const char* outOfMemory = "NOT ENOUGH MEMORY TO ANALYSE THE VOICE: FREE SOME AND TRY AGAIN";
inline constexpr const char* rateNotServed = "SAMPLE RATE NOT SUPPORTED: RUN THE HOST AT 8 TO 768 KHZ";
} // namespace messages

// A longer recording (a TAKES capture holds up to 900 s) is analysed over the stretch
// of this length that holds the most voice: as long as the longest live recording,
// and it bounds the analysis's memory and time whatever the recording's length.
inline constexpr double maxAnalysedSeconds = 60.0;

// The part of a recording that run analyses: all of it up to maxAnalysedSeconds, else
// the stretch of that length with the most frames above the voicing gate (the newest
// of equals). A caller holding a long recording may keep only this part: run gives
// the same result on it.
struct Stretch
{
    std::size_t offset = 0;
    std::size_t length = 0;
};

Stretch analysedStretch (const float* x, std::size_t n, double sampleRate);

// Analyses `audio`, the mono voice at `sampleRate`, against `params`, the user's
// parameter snapshot taken when LEARN started.
//   cancel    polled between stages and before every render block; null: never
//             cancelled. A cancelled analysis returns ok false and an empty message.
//   progress  receives 0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.83, 0.91, 0.99 and 1 as the
//             stages end; null: not reported.
// Never throws: refusals, cancellation and a lack of memory are results too.
Result run (const std::vector<float>& audio, double sampleRate, const Parameters& params,
            const std::atomic<bool>* cancel, std::atomic<float>* progress);

// How far the periodic part of the signal stands above its noise, in dB, measured over
// its first min(count, x.size()) samples; 0 for a signal too short or too aperiodic.
double harmonicity (const std::vector<float>& x, unsigned long count, double sampleRate,
                    const std::atomic<bool>* cancel);

// Integrated loudness in LUFS (ITU-R BS.1770: K-weighting, gated 400 ms blocks);
// `right` null means a mono signal. -70 for silence, too short a signal or a cancel.
double lufs (const float* left, const float* right, unsigned long n, double sampleRate,
             const std::atomic<bool>* cancel);

} // namespace virelune::learn
