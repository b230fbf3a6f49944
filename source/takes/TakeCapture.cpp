#include "takes/TakeCapture.h"

#include <algorithm>

namespace
{
std::int64_t blockOf (std::int64_t position) noexcept
{
    return position >= 0 ? position / TakeCapture::blockSamples
                         : -((-position - 1) / TakeCapture::blockSamples) - 1;
}

std::int64_t offsetIn (std::int64_t position) noexcept
{
    return position - blockOf (position) * TakeCapture::blockSamples;
}
} // namespace

TakeCapture::TakeCapture() : juce::Thread ("Virelune capture") {}

TakeCapture::~TakeCapture()
{
    armed.store (false);
    stopThread (2000);
}

void TakeCapture::push (std::int64_t position, const float* mono, int count) noexcept
{
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
    {
        gaps.fetch_add (1);
        return;
    }

    auto& chunk = chunks[scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2];
    chunk.position = position;
    chunk.count = count;
    std::copy (mono, mono + count, chunk.samples);
}

void TakeCapture::run()
{
    const auto blockLimit = (std::int64_t) (sampleRate * maxSeconds) / blockSamples;

    while (! threadShouldExit())
    {
        const auto ready = fifo.getNumReady();
        if (ready > 0)
        {
            const auto scope = fifo.read (ready);
            for (int i = 0; i < scope.blockSize1; ++i)
                store (chunks[scope.startIndex1 + i], blockLimit);
            for (int i = 0; i < scope.blockSize2; ++i)
                store (chunks[scope.startIndex2 + i], blockLimit);
        }

        wait (15);
    }
}

void TakeCapture::store (const Chunk& chunk, std::int64_t blockLimit)
{
    const juce::ScopedLock sl (lock);
    auto first = firstSample.load();
    auto last = lastSample.load();

    for (int k = 0; k < chunk.count; ++k)
    {
        const auto p = chunk.position + k;
        const auto b = blockOf (p);
        auto found = blocks.find (b);

        if (found == blocks.end())
        {
            if (blockCount.load() >= blockLimit)
            {
                full.store (true);
                continue;
            }
            found = blocks.emplace (b, std::vector<float> ((std::size_t) blockSamples, 0.0f)).first;
            blockCount.fetch_add (1);
        }

        found->second[(std::size_t) offsetIn (p)] = chunk.samples[k];
        first = std::min (first, p);
        last = std::max (last, p);
    }

    firstSample.store (first);
    lastSample.store (last);
}

void TakeCapture::clear()
{
    const juce::ScopedLock sl (lock);
    blocks.clear();
    firstSample.store (std::numeric_limits<std::int64_t>::max());
    lastSample.store (-1);
    blockCount.store (0);
    full.store (false);
    gaps.store (0);
}

bool TakeCapture::snapshot (std::vector<float>& out, std::int64_t& start) const
{
    const juce::ScopedLock sl (lock);
    const auto last = lastSample.load();
    if (last < 0)
        return false;

    const auto first = firstSample.load();
    const auto length = last - first + 1;
    std::vector<float> copy;

    // A span of hours between two captured stretches cannot be held: refuse it
    // rather than fail inside the allocation.
    if (length <= 0 || (std::uint64_t) length > copy.max_size())
        return false;
    try
    {
        copy.assign ((std::size_t) length, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    for (const auto& [index, samples] : blocks)
    {
        const auto blockStart = index * blockSamples;
        const auto from = std::max (blockStart, first);
        const auto to = std::min (blockStart + blockSamples - 1, last);
        if (from > to)
            continue;
        std::copy (samples.begin() + (from - blockStart), samples.begin() + (to - blockStart + 1),
                   copy.begin() + (from - first));
    }

    out = std::move (copy);
    start = first;
    return true;
}
