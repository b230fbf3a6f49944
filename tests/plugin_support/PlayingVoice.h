#pragma once

#include "plugin_support/ProcessorFixture.h"

#include <vector>

namespace testplugin
{

// Plays a synthetic sung phrase (notes around A3 with a rest, 4.2 s) through a
// processor as a host does, block by block and from where it stopped, so that the
// engine's display data is what a singer's session shows. Silence after the phrase.
class VoicePlayer
{
public:
    static constexpr double phraseSeconds = 4.2;

    explicit VoicePlayer (ProcessorRig& rig, int blockSize = 512);

    void play (double seconds);

private:
    ProcessorRig& rig;
    int blockSize;
    std::vector<float> phrase;
    std::size_t played = 0;
};

} // namespace testplugin
