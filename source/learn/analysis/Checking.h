#pragma once

#include "engine/Parameters.h"
#include "learn/LearnResult.h"
#include "learn/analysis/Measures.h"

#include <atomic>
#include <cstddef>
#include <vector>

// What the analysis does besides measuring the voice: its first suggestions, the
// offline renders of the doubles and the criteria it checks on them. Internal to the
// analysis; the tests reach them here.
namespace virelune::learn
{

// One offline render; both channels empty when it was abandoned on a cancel.
struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;

    bool empty() const noexcept { return left.empty() && right.empty(); }
};

// The engine's output for `voice` with `p` (mix 100 %, no bypass, unity input and
// output gain, no Mono Check): a fresh engine from song position 0 in 512-sample
// blocks, latency removed, one output sample per input sample. Flushes denormals as
// the audio thread does.
Stereo renderMix (Parameters p, const float* voice, std::size_t n, double sampleRate, const std::atomic<bool>* cancel);
Stereo renderMix (Parameters p, const std::vector<float>& voice, double sampleRate, const std::atomic<bool>* cancel);

// The five settings renderMix imposes.
Parameters forRender (Parameters p) noexcept;

// The render settings. The double alone (purity and coherence renders): one double,
// centred, lead off, at 0 dB. The user's mix with the analysis's Harmonics and S, and
// its lead alone.
Parameters doubleAlone (const Parameters& user, const Result& first, float harmonics) noexcept;
Parameters userMix (const Parameters& user, const Result& first, float harmonics, float sib) noexcept;
Parameters leadOnly (const Parameters& user, const Result& first, float harmonics) noexcept;

// dB that the doubles at `doublesDb` need S to take off the sibilants so that the
// sum with the lead rises by no more than 1 dB; 0 for doubles 5.87 dB down or lower.
double levelTerm (double doublesDb) noexcept;

// Harmonics, breath, S, Dynamics and the pitch advice from the measures in `result`.
void suggestFirst (Result& result, const Parameters& user) noexcept;

// Mean magnitude-squared coherence, 2 to 8 kHz, between the voice (shifted by the
// double's timing drift of each 1024-sample block) and the rendered double, over the
// blocks where the voice is steadily voiced; 1 when none is. Sets `cancelled` and
// returns 0 when the cancel flag is seen.
double coherence (const float* voice, std::size_t n, const std::vector<float>& doubled, const Parameters& rendered,
                  const Track& track, double sampleRate, const std::atomic<bool>* cancel, bool& cancelled);

// A criterion of the analysis: always a maximum; a value that is not a number fails.
Check makeCheck (const char* name, double value, double limit, const char* unit);

} // namespace virelune::learn
