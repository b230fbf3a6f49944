#pragma once

#include "engine/Doubler.h"

#include <functional>
#include <vector>

// Runs an engine over whole signals in blocks, as an owner does.
namespace testengine
{

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

// Parameters of "one double alone": one double, centred, lead off, level 0 dB,
// Blend 100 %, microphones off, no drive, flat EQ, and no drift at all.
virelune::Parameters oneDoubleAlone();

// Parameters with the lead alone (doubles at their floor).
virelune::Parameters leadAlone();

// Every stage of the doubles at work on top of p: a microphone on each double and on
// the source, Tube drive, full Harmonics, an EQ boost, both cuts and Tone.
virelune::Parameters everythingOn (virelune::Parameters p = {});

// Prepares a fresh engine, sets p and processes `input` (mono or stereo) in blocks
// of blockSize from song position `start` (-1: no position). blockSizes, when given,
// is cycled through instead of the fixed size.
Stereo render (virelune::Doubler& engine, const virelune::Parameters& p, double sampleRate,
               const std::vector<float>& left, const std::vector<float>& right,
               int blockSize, long long start = 0, const std::vector<int>& blockSizes = {});

Stereo render (const virelune::Parameters& p, double sampleRate, const std::vector<float>& mono,
               int blockSize = 512, long long start = 0);

} // namespace testengine
