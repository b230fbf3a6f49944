/*
 * Synthesises a phrase once, at the rate the processor was prepared for, then streams it through
 * the rig in blocks. The position is kept between calls, so each play continues where the last one
 * stopped.
 */
#include "plugin_support/PlayingVoice.h"

#include "support/Signals.h"

#include <algorithm>

namespace testplugin
{

VoicePlayer::VoicePlayer (ProcessorRig& rigToUse, int block) : rig (rigToUse), blockSize (block)
{
    testsignals::GlottalVoice voice;
    voice.sampleRate = rig.processor->doubler.sampleRate.load(); // the rate the rig prepared it for
    // Six entries share the 4.2 s, 0.7 s each; the 0.0 is the rest.
    voice.pitchHz = testsignals::notes ({ 220.0, 247.0, 262.0, 0.0, 196.0, 220.0 }, phraseSeconds / 6.0);
    voice.jitter = 0.004;
    phrase = testsignals::glottalVoice (voice, (int) (phraseSeconds * voice.sampleRate));
}

void VoicePlayer::play (double seconds)
{
    const auto total = (std::size_t) (seconds * rig.processor->doubler.sampleRate.load());
    std::vector<float> block ((std::size_t) blockSize, 0.0f);
    for (std::size_t done = 0; done < total;)
    {
        // At 48000 Hz, 0.1 s is 4800 samples: nine blocks of 512, then one of 192.
        const auto n = std::min ((std::size_t) blockSize, total - done);
        for (std::size_t i = 0; i < n; ++i)
            block[i] = played + i < phrase.size() ? phrase[played + i] : 0.0f;
        rig.process (block.data(), (int) n);
        played += n;
        done += n;
    }
}

} // namespace testplugin
