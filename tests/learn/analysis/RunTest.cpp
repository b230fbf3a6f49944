// The whole analysis: its refusals, a usable result with its six checks, the same
// result every time, real speech, a lack of memory, and how fast it answers a cancel.
#include "learn/analysis/Analysis.h"
#include "support/CountingAllocator.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

namespace learn = virelune::learn;

namespace
{
constexpr double rate = 48000.0;
constexpr int second = 48000;

// A steady sung voice from `from` to `to` seconds of a recording `length` samples long.
std::vector<float> voiceBetween (int length, double from, double to, double sampleRate = rate)
{
    testsignals::GlottalVoice singer;
    singer.sampleRate = sampleRate;
    singer.pitchHz = [from, to] (double s) { return s >= from && s < to ? 196.0 : 0.0; };
    singer.jitter = 0.004;
    return testsignals::glottalVoice (singer, length);
}

std::vector<float> steadyVoice (double seconds)
{
    return voiceBetween ((int) (seconds * rate), 0.0, seconds);
}

struct RefusalCase
{
    const char* what;
    std::function<std::vector<float>()> make;
    double sampleRate;
    const char* message;
    double voicedLow, voicedHigh; // voiced seconds kept in the result
    double total;
    bool measured; // the measures beyond voiced and total were taken
};

void PrintTo (const RefusalCase& c, std::ostream* os) { *os << c.what; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P (Refusal, KeepsWhatWasMeasured)
{
    const auto& c = GetParam();
    std::atomic<float> progress { -1.0f };
    const auto result = learn::run (c.make(), c.sampleRate, {}, nullptr, &progress);

    EXPECT_FALSE (result.ok);
    EXPECT_FALSE (learn::isUsable (result));
    EXPECT_EQ (result.message, c.message);
    EXPECT_EQ (progress.load(), 0.0f) << "a refusal leaves the progress where it was";
    EXPECT_TRUE (result.checks.empty());
    EXPECT_GE (result.voiced, c.voicedLow);
    EXPECT_LE (result.voiced, c.voicedHigh);
    EXPECT_DOUBLE_EQ (result.total, c.total);

    if (c.measured)
    {
        EXPECT_GT (result.jitter, 0.0);
        EXPECT_GT (result.hnr, 10.0);
        EXPECT_NEAR (result.pitchLo, 196.0, 2.0);
        EXPECT_NEAR (result.pitchHi, 196.0, 2.0);
        EXPECT_GT (result.lufs, -40.0);
    }
    else
    {
        for (double measure : { result.jitter, result.shimmer, result.hnr, result.pitchLo, result.pitchHi,
                                result.vibrato, result.sibEx, result.sibSec, result.dynSd })
            EXPECT_EQ (measure, 0.0);
        EXPECT_EQ (result.lufs, -70.0);
    }
}

constexpr const char* tooShort = "NOT ENOUGH AUDIO: PLAY AT LEAST 4 SECONDS OF THE VOICE";
constexpr const char* noVoice = "NO SUSTAINED VOICE FOUND: PLAY A PASSAGE THAT IS SUNG OR SPOKEN";
constexpr const char* rateNotServed = "SAMPLE RATE NOT SUPPORTED: RUN THE HOST AT 8 TO 768 KHZ";
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P (
    Cases, Refusal,
    ::testing::Values (
        RefusalCase { "one sample short of 4 s", [] { return voiceBetween (191999, 0.0, 4.0); }, rate, tooShort, 0.0, 0.0, 0.0, false },
        RefusalCase { "4 s exactly, 0.8 s of voice", [] { return voiceBetween (192000, 1.0, 1.85); }, rate, noVoice, 0.6, 0.99, 4.0, false },
        RefusalCase { "6 s, 1.2 s of voice", [] { return voiceBetween (6 * second, 1.0, 2.25); }, rate, noVoice, 1.0, 1.49, 6.0, true },
        RefusalCase { "silence", [] { return std::vector<float> (5 * second, 0.0f); }, rate, noVoice, 0.0, 0.0, 5.0, false },
        // Rates outside the served range are refused as such, before the length counts.
        RefusalCase { "no sample rate", [] { return steadyVoice (5.0); }, 0.0, rateNotServed, 0.0, 0.0, 0.0, false },
        RefusalCase { "a sample rate that is not a number", [] { return steadyVoice (5.0); }, nan, rateNotServed, 0.0, 0.0, 0.0, false },
        RefusalCase { "just below 8 kHz", [] { return steadyVoice (5.0); }, 7999.0, rateNotServed, 0.0, 0.0, 0.0, false },
        RefusalCase { "just above 768 kHz", [] { return steadyVoice (5.0); }, 768001.0, rateNotServed, 0.0, 0.0, 0.0, false },
        // 70 s with 1.2 s of voice at the start: 60 s are analysed, the voice among them.
        RefusalCase { "a long recording", [] { return voiceBetween (70 * 16000, 0.0, 1.25, 16000.0); }, 16000.0, noVoice, 1.0, 1.49, 60.0, true }));

void expectSameResult (const learn::Result& a, const learn::Result& b)
{
    const auto same = [] (double x, double y) { return std::memcmp (&x, &y, sizeof (double)) == 0; };
    EXPECT_EQ (a.ok, b.ok);
    EXPECT_EQ (a.message, b.message);
    for (auto field : { &learn::Result::voiced, &learn::Result::total, &learn::Result::jitter, &learn::Result::shimmer,
                        &learn::Result::hnr, &learn::Result::pitchLo, &learn::Result::pitchHi, &learn::Result::vibrato,
                        &learn::Result::sibEx, &learn::Result::sibSec, &learn::Result::dynSd, &learn::Result::lufs })
        EXPECT_TRUE (same (a.*field, b.*field));
    for (auto field : { &learn::Result::sHarm, &learn::Result::sSib, &learn::Result::sDyn, &learn::Result::sPitch,
                        &learn::Result::sBreath })
        EXPECT_TRUE (same (a.*field, b.*field));
    ASSERT_EQ (a.checks.size(), b.checks.size());
    for (std::size_t i = 0; i < a.checks.size(); ++i)
    {
        EXPECT_EQ (a.checks[i].name, b.checks[i].name);
        EXPECT_TRUE (same (a.checks[i].value, b.checks[i].value)) << a.checks[i].name;
        EXPECT_EQ (a.checks[i].ok, b.checks[i].ok);
    }
}

void expectSuggestionsInRange (const learn::Result& r)
{
    EXPECT_GE (r.sHarm, 0.0f);
    EXPECT_LE (r.sHarm, 100.0f);
    EXPECT_GE (r.sSib, 0.0f);
    EXPECT_LE (r.sSib, 12.0f);
    EXPECT_GE (r.sDyn, 0.0f);
    EXPECT_LE (r.sDyn, 6.0f);
    EXPECT_GE (r.sPitch, 0.0f);
    EXPECT_LE (r.sPitch, 100.0f);
    EXPECT_GE (r.sBreath, 0.0f);
    EXPECT_LE (r.sBreath, 0.06f);
}

// The renders that are no longer needed go before the next one: at most a stereo
// render, a mono sum and the measures' working copies are held at once.
TEST (Run, SteadyVoiceGivesAUsableResultEveryTime)
{
    const auto voice = steadyVoice (6.0);
    std::atomic<float> progress { -1.0f };

    learn::Result first;
    std::size_t peakBytes = 0;
    {
        testalloc::Peak peak;
        first = learn::run (voice, rate, {}, nullptr, &progress);
        peakBytes = peak.bytes();
    }

    EXPECT_TRUE (first.ok);
    EXPECT_TRUE (learn::isUsable (first));
    EXPECT_EQ (progress.load(), 1.0f);
    expectSuggestionsInRange (first);
    EXPECT_NEAR (first.voiced, 5.9, 0.1);
    EXPECT_DOUBLE_EQ (first.total, 6.0);

    struct Expected
    {
        const char* name;
        double limit;
        const char* unit;
    };
    const Expected expected[] = {
        { "PURITY LOSS OF THE DOUBLES", 1.5, "dB" },
        { "COHERENCE VOICE / DOUBLE, 2 - 8 kHz", 0.7, "" },
        { "SIBILANTS OF VOICE + DOUBLES", 1.0, "dB" },
        { "LEVEL DIFFERENCE MONO / PAIR / SPREAD", 1.0, "LU" },
        { "MONO SUM LOSS IN PAIR MODE", 1.5, "dB" },
        { "MONO SUM LOSS IN SPREAD MODE", 1.5, "dB" },
    };
    ASSERT_EQ (first.checks.size(), std::size (expected));
    bool allMet = true;
    for (std::size_t i = 0; i < first.checks.size(); ++i)
    {
        const auto& check = first.checks[i];
        EXPECT_EQ (check.name, expected[i].name);
        EXPECT_EQ (check.limit, expected[i].limit) << check.name;
        EXPECT_EQ (check.unit, expected[i].unit) << check.name;
        EXPECT_TRUE (check.isMax) << check.name;
        EXPECT_EQ (check.ok, check.value <= check.limit) << check.name;
        EXPECT_TRUE (std::isfinite (check.value)) << check.name;
        allMet = allMet && check.ok;
    }
    EXPECT_EQ (first.message, allMet ? "ALL CHECKS PASSED" : "SOME CHECKS ARE NOT MET: SEE THE LIST");

    const auto samples = voice.size() * sizeof (float);
    EXPECT_LT (peakBytes, 4 * samples) << "held at once, for a voice of " << samples << " bytes";

    expectSameResult (first, learn::run (voice, rate, {}, nullptr, nullptr));
}

TEST (Run, RealSpeechGivesAUsableResult)
{
    const auto speech = testsignals::realSpeech (10.0);
    if (speech.empty())
        GTEST_SKIP() << "Debian's alsa-utils speech recordings (/usr/share/sounds/alsa) are not installed";

    const auto result = learn::run (speech, rate, {}, nullptr, nullptr);
    EXPECT_TRUE (learn::isUsable (result)) << result.message;
    EXPECT_EQ (result.checks.size(), 6u);
    expectSuggestionsInRange (result);
    EXPECT_GT (result.sibSec, 0.0) << "speech has sibilants";
    EXPECT_LT (result.pitchLo, result.pitchHi);
}

// A recording that breaks a measure must say so, not point at the checks.
TEST (Run, NonFiniteMeasureSaysWhatWentWrong)
{
    auto voice = steadyVoice (6.0);
    voice[(std::size_t) (3 * second)] = std::numeric_limits<float>::quiet_NaN();
    const auto result = learn::run (voice, rate, {}, nullptr, nullptr);
    EXPECT_FALSE (learn::isUsable (result));
    EXPECT_EQ (result.message, "ANALYSIS FAILED: A MEASURE IS NOT A FINITE NUMBER; NOTHING WAS APPLIED");
}

TEST (Run, LackOfMemoryIsAFailedResult)
{
    const auto voice = steadyVoice (6.0);
    learn::Result result;
    {
        testalloc::FailAbove fail (voice.size() * sizeof (float) / 2);
        result = learn::run (voice, rate, {}, nullptr, nullptr);
    }
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "NOT ENOUGH MEMORY TO ANALYSE THE VOICE: FREE SOME AND TRY AGAIN");
}

// STOP raised in the middle of the analysis ends it within the stage it is in: the
// result is the cancelled one (not usable, no message), and the progress goes no
// further than the next stage's mark. How soon it returns is measured by
// virelune_learn_bench.
TEST (RunThreads, CancelEndsTheAnalysisWithinItsStage)
{
    const auto voice = steadyVoice (6.0);
    std::atomic<bool> cancel { false };
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> finished { false };
    std::atomic<float> progressAtCancel { -1.0f };

    std::thread stopper ([&]
    {
        while (! finished.load())
        {
            if (progress.load() >= 0.3f)
            {
                cancel.store (true);
                // Read after the flag is up: whatever the analysis reports from here on
                // came after it could have seen the flag.
                progressAtCancel.store (progress.load());
                return;
            }
            std::this_thread::yield();
        }
    });
    const auto result = learn::run (voice, rate, {}, &cancel, &progress);
    const auto progressAtReturn = progress.load();
    finished.store (true);
    stopper.join();

    ASSERT_TRUE (cancel.load()) << "the analysis ended before the cancel";
    EXPECT_FALSE (result.ok);
    EXPECT_FALSE (learn::isUsable (result));
    EXPECT_TRUE (result.message.empty());
    EXPECT_LT (progressAtReturn, 1.0f);
    // The stages report 0.15 apart at most; one that missed the flag by a hair may
    // still report its own end.
    EXPECT_LE (progressAtReturn, progressAtCancel.load() + 0.15f + 1e-6f);
}

} // namespace
