#include "takes/TakeCapture.h"

#include "engine/SampleRates.h"
#include "processor/WorkerStop.h"

#include <algorithm>
#include <cmath>

namespace
{
std::int64_t blockOf (std::int64_t position) noexcept
{
    return position >= 0 ? position / TakeCapture::blockSamples
                         : -((-position - 1) / TakeCapture::blockSamples) - 1;
}

// Samples in `seconds` at `rate`, toward zero; a rate the plug-in does not serve
// counts as none.
std::int64_t samplesIn (double seconds, double rate) noexcept
{
    if (! virelune::servesSampleRate (rate))
        return 0;
    return (std::int64_t) (rate * seconds);
}
} // namespace

// The capture thread. It holds the store through its own pointer, so that, let go
// by a destructor whose wait ran out, it finishes with the store still there.
class TakeCapture::Consumer final : public juce::Thread
{
public:
    explicit Consumer (std::shared_ptr<Store> storeToDrain)
        : juce::Thread ("Virelune capture"), store (std::move (storeToDrain))
    {
    }

    void run() override
    {
        // Fixed from the rate the thread starts at; switching rates afterwards leaves
        // it as it is. A rate the capture does not serve leaves it open for the first
        // served one that store meets.
        store->blockLimit.store (blockLimitFor (store->sampleRate.load()));

        while (! threadShouldExit())
        {
            store->drainQueue();
            wait (periodMs);
        }
    }

private:
    const std::shared_ptr<Store> store;
};

TakeCapture::TakeCapture (int waitLimitMs)
    : shared (std::make_shared<Store>()), consumer (std::make_unique<Consumer> (shared)), waitMs (waitLimitMs)
{
}

TakeCapture::~TakeCapture()
{
    endThread();
}

void TakeCapture::endThread()
{
    armed.store (false);
    if (consumer != nullptr && ! workers::askToEndAndWait (*consumer, waitMs))
        workers::letGo (consumer);
}

bool TakeCapture::servesRate() const noexcept
{
    return shared->servesRate();
}

bool TakeCapture::Store::servesRate() const noexcept
{
    return virelune::servesSampleRate (sampleRate.load());
}

std::int64_t TakeCapture::blockLimitFor (double rate) noexcept
{
    return samplesIn (maxSeconds, rate) / blockSamples;
}

bool TakeCapture::toggleArmed()
{
    const bool was = armed.load();
    armed.exchange (! was);
    if (! was && consumer != nullptr && ! consumer->isThreadRunning())
        consumer->startThread (juce::Thread::Priority::low);
    return ! was;
}

bool TakeCapture::isThreadRunning() const
{
    return consumer != nullptr && consumer->isThreadRunning();
}

juce::Thread::ThreadID TakeCapture::getThreadId() const noexcept
{
    return consumer != nullptr ? consumer->getThreadId() : nullptr;
}

void TakeCapture::push (std::int64_t position, const float* mono, int count) noexcept
{
    count = std::min (count, (int) chunkSamples);
    if (count <= 0 || ! servesRate())
        return;

    const auto scope = shared->fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
    {
        shared->gaps.fetch_add (1);
        return;
    }

    auto& chunk = shared->chunks[scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2];
    chunk.position = position;
    chunk.count = count;
    chunk.generation = shared->generation.load();
    std::copy (mono, mono + count, chunk.samples);
} // the scope publishes the slot here, after it is filled

void TakeCapture::drainQueue()
{
    shared->drainQueue();
}

void TakeCapture::Store::drainQueue()
{
    const auto ready = fifo.getNumReady();
    if (ready <= 0)
        return;

    const auto scope = fifo.read (ready);
    for (int i = 0; i < scope.blockSize1; ++i)
        store (chunks[scope.startIndex1 + i]);
    for (int i = 0; i < scope.blockSize2; ++i)
        store (chunks[scope.startIndex2 + i]);
} // the slots go back to the producer here

void TakeCapture::Store::store (const Chunk& chunk)
{
    const juce::ScopedLock sl (lock);

    // Queued before the last rate change: audio of another rate, or of one that is not
    // served. At a rate that is not served nothing is stored either.
    if (chunk.generation != generation.load() || ! servesRate())
        return;

    auto limit = blockLimit.load();
    if (limit == 0)
    {
        limit = blockLimitFor (sampleRate.load());
        blockLimit.store (limit);
    }

    auto first = firstSample.load();
    auto last = lastSample.load();

    // A chunk is shorter than a block, so it falls into one block or two: store it
    // block by block.
    for (int k = 0; k < chunk.count;)
    {
        const auto p = chunk.position + k;
        const auto b = blockOf (p);
        const auto offset = (int) (p - b * blockSamples);
        const int n = std::min (chunk.count - k, blockSamples - offset);

        auto found = blocks.find (b);
        if (found == blocks.end() && blockCount.load() >= limit)
        {
            full.store (true); // these samples are dropped; the rest of the chunk may fit
            k += n;
            continue;
        }
        if (found == blocks.end())
        {
            found = blocks.emplace (b, std::vector<float> ((std::size_t) blockSamples, 0.0f)).first;
            blockCount.fetch_add (1);
        }

        std::copy (chunk.samples + k, chunk.samples + k + n, found->second.begin() + offset);
        first = std::min (first, p);
        last = std::max (last, p + n - 1);
        k += n;
    }

    firstSample.store (first);
    lastSample.store (last);
}

void TakeCapture::changeRate (double rate)
{
    const juce::ScopedLock sl (shared->lock);
    shared->sampleRate.store (rate);
    shared->generation.fetch_add (1);
    clear();
}

void TakeCapture::clear()
{
    const juce::ScopedLock sl (shared->lock);
    shared->blocks.clear();
    shared->firstSample.store (std::numeric_limits<std::int64_t>::max());
    shared->lastSample.store (-1);
    shared->blockCount.store (0);
    shared->full.store (false);
    shared->gaps.store (0);
}

std::int64_t TakeCapture::snapshotLimit() const noexcept
{
    return std::max (samplesIn (maxSeconds, shared->sampleRate.load()), shared->blockLimit.load() * blockSamples);
}

bool TakeCapture::snapshot (std::vector<float>& out, std::int64_t& start, double& rate) const
{
    const juce::ScopedLock sl (shared->lock);
    const auto last = shared->lastSample.load();
    if (last < 0)
        return false;

    const auto first = std::max (shared->firstSample.load(), last - std::max<std::int64_t> (snapshotLimit(), 1) + 1);
    std::vector<float> copy;
    try
    {
        copy.assign ((std::size_t) (last - first + 1), 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    for (auto it = shared->blocks.lower_bound (blockOf (first)); it != shared->blocks.end(); ++it)
    {
        const auto blockStart = it->first * blockSamples;
        const auto from = std::max (blockStart, first);
        const auto to = std::min (blockStart + blockSamples - 1, last);
        if (from > to)
            continue;
        std::copy (it->second.begin() + (from - blockStart), it->second.begin() + (to - blockStart + 1),
                   copy.begin() + (from - first));
    }

    out = std::move (copy);
    start = first;
    rate = shared->sampleRate.load();
    return true;
}
