#include "engine/Doubler.h"
#include <algorithm>

// Placeholder bodies: each double is the corrected voice at the base delay.
namespace virelune
{

void Doubler::silenceVoice (int v, std::int64_t t) noexcept
{
    auto& voice = voices[v];
    voice.nextGrain = std::max (voice.nextGrain, (double) t + grainLead);
    voice.hasMark = false;
    voice.pitchHz = 0.0f;
}

float Doubler::renderVoice (int, std::int64_t t) noexcept
{
    return monoRing[(std::size_t) ((t - baseDelay) & monoMask)];
}

} // namespace virelune
