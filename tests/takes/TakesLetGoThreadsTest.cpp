// A capture or export thread held up past the wait its owner gives it (a stalled disk, a
// slow allocator): the owner is destroyed all the same, the thread is not killed, and
// once it can go on it finishes on its own with everything it touches still there.
// Under the sanitizers, a thread that met freed memory is reported here.
#include "engine/Doubler.h"
#include "plugin_support/ForcedStopWatch.h"
#include "support/CountingAllocator.h"
#include "support/Signals.h"
#include "support/Waiting.h"
#include "takes/TakesFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Far shorter than the product's waits, so that the tests do not sit through them; the
// threads are held for as long as the tests choose, so the wait always runs out.
constexpr int shortWaitMs = 50;

// Destroys the owner while its thread is held, then lets the thread go on: the owner
// must go without killing the thread, and the thread must end on its own. False when
// it was killed (what it shared is then gone, so the test must stop there) or never
// ended.
template <typename Owner>
[[nodiscard]] bool endsOnItsOwnOnceLetGo (std::unique_ptr<Owner>& owner, testalloc::HoldAllocation& hold)
{
    testplugin::ForcedStopWatch forcedStops;
    owner.reset();
    if (forcedStops.killed() != 0)
    {
        ADD_FAILURE() << "the thread was killed while it was held";
        return false;
    }
    EXPECT_TRUE (hold.holding()) << "the owner went while its thread was still held";

    hold.release();
    return testwait::until ("the held thread to end", [&] { return hold.heldThreadHasEnded(); });
}

TEST (TakesThreads, AnExportHeldUpPastTheWaitIsLetGoAndFinishesItsFileOnItsOwn)
{
    testtakes::TempFolder folder;
    const auto audio = testsignals::sine (220.0, 48000.0, 48000, 0.3f);

    // The export thread makes each file's engine after it opened the file.
    testalloc::HoldAllocation hold (sizeof (virelune::Doubler));
    auto exporter = std::make_unique<TakeExporter> (shortWaitMs);
    ASSERT_TRUE (exporter->start (testtakes::jobFor (audio, 0, { 1 }, TakeExporter::Mode::mix, folder.folder)));
    ASSERT_TRUE (testwait::until ("the export thread to be held in its file", [&] { return hold.holding(); }));
    EXPECT_EQ (folder.names().size(), 1) << "the unfinished file is open";

    // What the thread shares: a thread that was let go keeps it.
    auto& running = exporter->state().running;
    auto& statusLock = exporter->state().statusLock;
    auto& status = exporter->state().status;

    ASSERT_TRUE (endsOnItsOwnOnceLetGo (exporter, hold));
    EXPECT_FALSE (running.load());
    {
        const juce::ScopedLock sl (statusLock);
        EXPECT_EQ (status, "EXPORT CANCELLED");
    }
    EXPECT_EQ (folder.names().size(), 0) << "the thread removed its unfinished file itself";
}

TEST (TakesThreads, ACaptureHeldUpPastTheWaitIsLetGoAndFinishesItsStoreOnItsOwn)
{
    // The capture thread makes a block for the first chunk that falls into it, under the
    // capture lock.
    testalloc::HoldAllocation hold (TakeCapture::blockSamples * sizeof (float));
    auto capture = std::make_unique<TakeCapture> (shortWaitMs);
    capture->toggleArmed();
    const std::vector<float> voice (TakeCapture::chunkSamples, 0.5f);
    capture->push (0, voice.data(), TakeCapture::chunkSamples);
    ASSERT_TRUE (testwait::until ("the capture thread to be held storing", [&] { return hold.holding(); }));

    // What the thread shares: a thread that was let go keeps it.
    auto& lock = capture->state().lock;
    auto& lastSample = capture->state().lastSample;

    ASSERT_TRUE (endsOnItsOwnOnceLetGo (capture, hold));
    const juce::ScopedLock sl (lock); // free again, not held for good
    EXPECT_EQ (lastSample.load(), TakeCapture::chunkSamples - 1) << "the chunk it held was stored";
}

} // namespace
