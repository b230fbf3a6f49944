#include "learn/analysis/Analysis.h"
#include "learn/analysis/Checking.h"

#include "engine/Denormals.h"
#include "engine/SampleRates.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace virelune::learn
{

namespace
{
constexpr int modeCount = 3; // Mono, Pair, Spread

// One analysis from the measures to the verdict. Each stage returns false when it saw
// the cancel flag: the result then goes back as it stands, ok false, no message.
class Analysis
{
public:
    Analysis (const float* voiceToUse, std::size_t length, double rate, const Parameters& user,
              const std::atomic<bool>* cancelFlag, std::atomic<float>* progressValue)
        : voice (voiceToUse), n (length), fs (rate), params (user), cancel (cancelFlag), progress (progressValue)
    {
    }

    Result run()
    {
        measure();
        if (cancelled())
            return result;
        if (result.voiced < 1.5)
        {
            result.message = messages::noSustainedVoice;
            return result;
        }

        report (0.15);
        suggestFirst (result, params);

        if (searchPurity() && searchSibilants() && checkStereoModes())
            conclude();
        return result;
    }

private:
    bool cancelled() const noexcept { return isCancelled (cancel); }

    void report (double value) noexcept
    {
        if (progress != nullptr)
            progress->exchange ((float) value);
    }

    // The voice's measures. Below one second of voice only the voiced and total
    // seconds are kept; a measure that sees the cancel flag ends the measuring.
    void measure()
    {
        track = pitchTrack (voice, n, fs, cancel);
        result.voiced = voicedSeconds (track, fs);
        result.total = (double) n / fs;
        if (result.voiced < 1.0)
            return;

        const auto step = [this] (auto&& measureOne)
        {
            if (cancelled())
                return false;
            measureOne();
            return true;
        };
        step ([&] {
            const auto p = perturbation (voice, n, fs, track, cancel);
            result.jitter = p.jitter;
            result.shimmer = p.shimmer;
        })
        && step ([&] { result.hnr = harmonicityOf (voice, n, fs, cancel); })
        && step ([&] {
            const auto range = pitchRange (track, fs);
            result.pitchLo = range.low;
            result.pitchHi = range.high;
            result.vibrato = vibratoDepth (track, fs);
        })
        && step ([&] {
            const auto s = sibilantExcess (voice, n, fs, track, cancel);
            result.sibEx = s.excess;
            result.sibSec = s.seconds;
        })
        && step ([&] { result.dynSd = dynamicsSpread (track); })
        && step ([&] { result.lufs = lufs (voice, nullptr, n, fs, cancel); });
    }

    // The double alone, rendered and measured for purity; its right channel is not
    // needed and goes at once.
    std::vector<float> renderDouble (float h)
    {
        return renderMix (doubleAlone (params, result, h), voice, n, fs, cancel).left;
    }

    double purityLoss (const std::vector<float>& doubled) const
    {
        // The voice's own HNR, measured above on the same samples, is the reference.
        return doubled.empty() ? 0.0 : result.hnr - harmonicityOf (doubled.data(), n, fs, cancel);
    }

    // Lowers Harmonics while the double loses more than 1.5 dB of purity, then checks
    // the coherence on the last render, which has the final settings.
    bool searchPurity()
    {
        harmonics = result.sHarm * 0.01f;
        auto doubled = renderDouble (harmonics);
        double loss = purityLoss (doubled);
        if (cancelled())
            return false;
        report (0.3);

        while (loss > 1.5 && harmonics > 0.0f)
        {
            harmonics = std::max (harmonics - 0.05f, 0.0f);
            doubled = {};
            doubled = renderDouble (harmonics);
            loss = purityLoss (doubled);
            if (cancelled())
                return false;
        }
        result.sHarm = 100.0f * harmonics;
        result.checks.push_back (makeCheck ("PURITY LOSS OF THE DOUBLES", loss, 1.5, "dB"));

        // The coherence render has the settings of the last purity render, and the
        // engine gives the same samples for the same settings: that render serves.
        report (0.45);
        bool stopped = false;
        const double value = coherence (voice, n, doubled, forRender (doubleAlone (params, result, harmonics)), track,
                                        fs, cancel, stopped);
        if (stopped)
            return false;
        result.checks.push_back (makeCheck ("COHERENCE VOICE / DOUBLE, 2 - 8 kHz", value, 0.7, ""));
        return true;
    }

    // 95th percentile of the 4-12 kHz level over the voice's sibilant frames.
    double sibilantPeak (const std::vector<float>& x) const
    {
        const auto count = std::min (n, x.size());
        return sibilants (bandRms (x.data(), count, fs, track.hop, nullptr), track, fs).peak;
    }

    // dB by which the sibilants of the mix stand above those of the lead alone.
    double sibilantRise (const Stereo& mix) const
    {
        if (! (leadPeak > 0.0))
            return 0.0;
        const double l = sibilantPeak (mix.left);
        const double r = sibilantPeak (mix.right);
        return 20.0 * std::log10 (std::max (1e-12, std::sqrt ((l * l + r * r) / 2.0) / std::max (1e-9, leadPeak)));
    }

    // Raises S a dB at a time while the doubles add more than 1 dB to the sibilants.
    bool searchSibilants()
    {
        report (0.6);
        {
            auto lead = renderMix (leadOnly (params, result, harmonics), voice, n, fs, cancel);
            if (lead.empty())
                return false;
            toMono (lead);
            leadPeak = sibilantPeak (lead.left);
        }

        float sib = result.sSib;
        auto mix = renderMix (userMix (params, result, harmonics, sib), voice, n, fs, cancel);
        if (mix.empty())
            return false;
        double rise = sibilantRise (mix);
        if (rise > 1.0 && sib < 12.0f)
        {
            for (int round = 0; round < 6; ++round)
            {
                sib = std::min (sib + 1.0f, 12.0f);
                mix = {};
                mix = renderMix (userMix (params, result, harmonics, sib), voice, n, fs, cancel);
                if (mix.empty())
                    return false;
                rise = sibilantRise (mix);
                if (rise <= 1.0 || sib >= 12.0f)
                    break;
            }
        }
        result.sSib = sib;
        result.checks.push_back (makeCheck ("SIBILANTS OF VOICE + DOUBLES", rise, 1.0, "dB"));

        // The last render is the user's own stereo mode with the final settings, as
        // the stereo check would render it again.
        if (params.stereo >= 0 && params.stereo < modeCount)
        {
            measureMode (params.stereo, mix);
            measuredMode = params.stereo;
        }
        return ! cancelled();
    }

    static void toMono (Stereo& render)
    {
        for (std::size_t i = 0; i < render.left.size(); ++i)
            render.left[i] = 0.5f * (render.left[i] + render.right[i]);
        render.right = {};
    }

    // Loudness of the stereo render and of its mono sum, heard on both channels.
    void measureMode (int mode, Stereo& render)
    {
        stereoLoudness[mode] = lufs (render.left.data(), render.right.data(), n, fs, nullptr);
        toMono (render);
        monoLoudness[mode] = lufs (render.left.data(), render.left.data(), n, fs, nullptr);
    }

    bool checkStereoModes()
    {
        report (0.75);
        for (int mode = 0; mode < modeCount; ++mode)
        {
            if (cancelled())
                return false;
            if (mode != measuredMode)
            {
                auto p = userMix (params, result, harmonics, result.sSib);
                p.stereo = mode;
                auto render = renderMix (p, voice, n, fs, cancel);
                if (render.empty())
                    return false;
                measureMode (mode, render);
            }
            report (0.75 + 0.08 * (mode + 1));
        }

        const auto [quietest, loudest] = std::minmax_element (std::begin (stereoLoudness), std::end (stereoLoudness));
        result.checks.push_back (makeCheck ("LEVEL DIFFERENCE MONO / PAIR / SPREAD", *loudest - *quietest, 1.0, "LU"));

        // A mono sum that is louder than Mono's own loses nothing; the test reads the
        // difference itself, so a value that is not a number still fails.
        const auto monoLoss = [this] (const char* name, int mode)
        {
            const double loss = monoLoudness[StereoMode::Mono] - monoLoudness[mode];
            auto check = makeCheck (name, std::max (0.0, loss), 1.5, "dB");
            check.ok = loss <= 1.5;
            result.checks.push_back (check);
        };
        monoLoss ("MONO SUM LOSS IN PAIR MODE", StereoMode::Pair);
        monoLoss ("MONO SUM LOSS IN SPREAD MODE", StereoMode::Spread);
        return true;
    }

    void conclude()
    {
        result.ok = true;
        const bool allMet = ! result.checks.empty()
                         && std::all_of (result.checks.begin(), result.checks.end(), [] (const Check& c) { return c.ok; });
        result.message = allMet ? messages::allPassed : messages::someNotMet;

        // A measure that is not a number makes the result unusable: say so, rather
        // than pointing the user at checks that are not what failed.
        if (! isUsable (result))
            result.message = messages::notFinite;
        report (1.0);
    }

    const float* voice;
    std::size_t n;
    double fs;
    const Parameters& params;
    const std::atomic<bool>* cancel;
    std::atomic<float>* progress;

    Result result;
    Track track;        // the voice's pitch track, which also classifies the renders' frames
    float harmonics = 0.0f;
    double leadPeak = 0.0;
    int measuredMode = -1;
    double stereoLoudness[modeCount] { -70.0, -70.0, -70.0 };
    double monoLoudness[modeCount] { -70.0, -70.0, -70.0 };
};

Result analyse (const std::vector<float>& audio, double sampleRate, const Parameters& params,
                const std::atomic<bool>* cancel, std::atomic<float>* progress)
{
    // Offline work flushes denormals as the audio thread does: a quiet tail would
    // otherwise slow every filter and render many times over.
    ScopedFlushDenormals flush;

    if (progress != nullptr)
        progress->exchange (0.0f);

    if (! servesSampleRate (sampleRate))
    {
        Result refused;
        refused.message = messages::rateNotServed;
        return refused;
    }

    const double minimum = 4.0 * sampleRate;
    if (audio.size() < (std::size_t) minimum)
    {
        Result refused;
        refused.message = messages::notEnoughAudio;
        return refused;
    }

    const auto stretch = analysedStretch (audio.data(), audio.size(), sampleRate);
    return Analysis (audio.data() + stretch.offset, stretch.length, sampleRate, params, cancel, progress).run();
}
} // namespace

Result run (const std::vector<float>& audio, double sampleRate, const Parameters& params,
            const std::atomic<bool>* cancel, std::atomic<float>* progress)
{
    try
    {
        return analyse (audio, sampleRate, params, cancel, progress);
    }
    catch (const std::bad_alloc&)
    {
        Result failed;
        failed.message = messages::outOfMemory;
        return failed;
    }
}

} // namespace virelune::learn
