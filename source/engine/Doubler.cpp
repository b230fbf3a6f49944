#include "engine/Doubler.h"
#include "engine/HalfSum.h"
#include "engine/MathConstants.h"
#include "engine/SmoothingMath.h"

#include "engine/Denormals.h"

#include <algorithm>
#include <cmath>

namespace virelune
{

namespace
{
std::size_t ringSizeAtLeast (double value)
{
    std::size_t size = 1;
    while ((double) size < value)
        size <<= 1;
    return size;
}

void resizeZeroed (std::vector<float>& ring, std::size_t size, float value = 0.0f)
{
    ring.assign (size, value);
}

float onePoleForCorner (double hz, double fs)
{
    return (float) (1.0 - std::exp (-twoPi * std::min (0.45 * fs, hz) / fs));
}

// The loudest mono voice the pitch feed and the source correction take, some 300 dB
// above full scale. A finite input beyond it (up to the float range) would overflow
// their states, which would then hold an infinity or a NaN until the next reset.
constexpr float loudestMono = 1.0e15f;

} // namespace

Doubler::Doubler()
{
    for (auto& band : leadSpectrum)
        band.store (-140.0f);
    for (auto& band : doublesSpectrum)
        band.store (-140.0f);
    for (auto& point : goniometerLeft)
        point.store (0.0f);
    for (auto& point : goniometerRight)
        point.store (0.0f);
}

Doubler::~Doubler() = default;

void Doubler::prepare (double requestedRate)
{
    const double fs = (requestedRate > 0.0 && std::isfinite (requestedRate)) ? requestedRate : 48000.0;

    // Below the range the pitch search has no lags to search; above it the rings and
    // the microphones' measurement would take gigabytes. Nothing is sized then, and
    // process passes the input through.
    serving = servesSampleRate (fs);
    if (! serving)
        return;

    sampleRate.store (fs);

    baseDelay = (std::int32_t) std::lround (0.15 * fs);
    maxPeriod = (float) (fs / 65.0);
    unvoicedPeriod = (float) (0.005 * fs);
    grainLead = maxPeriod / 0.79f + 4.0f;

    resizeZeroed (monoRing, ringSizeAtLeast (std::trunc (0.4 * fs)));
    monoMask = (std::int64_t) monoRing.size() - 1;

    lookahead = std::max (16, (std::int32_t) std::lround (0.0015 * fs));
    bypassStep = (float) (1.0 / (0.02 * fs));

    const auto inputSize = ringSizeAtLeast ((double) baseDelay + lookahead + 2);
    for (auto* ring : { &leftRing, &rightRing, &dryLeftRing, &dryRightRing })
        resizeZeroed (*ring, inputSize);
    inputMask = (std::int64_t) inputSize - 1;

    decimation = std::max (1, (std::int32_t) std::lround (fs / 24000.0));
    maxLag = std::min (511, (std::int32_t) std::trunc (fs / decimation / 65.0));
    minLag = std::max (2, (std::int32_t) std::trunc (fs / decimation / 1100.0));

    feedCoef = (float) (1.0 - std::exp (-18849.55592153876 / fs));

    const double preCorners[3] { 260.0, 120.0, 160.0 };
    const double postCorners[3] { 5200.0, 9500.0, 6800.0 };
    for (int i = 0; i < 3; ++i)
    {
        drivePreCoef[i] = onePoleForCorner (preCorners[i], fs);
        drivePostCoef[i] = onePoleForCorner (postCorners[i], fs);
    }
    driveDcCoef = onePoleForCorner (25.0, fs);

    toneCoef = noiseCoef = (float) (1.0 - std::exp (-15707.963267948966 / fs));
    envelopeCoef = (float) onePoleForTime (0.01, fs);
    meterCoef = (float) onePoleForTime (0.3, fs);

    goniometerDecimation = std::max (1, (std::int32_t) std::lround (fs / 4000.0));
    for (int i = 0; i < goniometerSize; ++i)
    {
        goniometerLeft[i].store (0.0f);
        goniometerRight[i].store (0.0f);
    }

    analysisHop.store (128 * decimation);
    resizeZeroed (feedRing, 4096);
    feedMask = 4095;
    resizeZeroed (yinWindow, 1024);
    resizeZeroed (yinCmnd, (std::size_t) maxLag + 2);
    resizeZeroed (yinDifference, (std::size_t) maxLag + 2);
    resizeZeroed (yinReversed, 1024);
    resizeZeroed (yinAccumulator, (std::size_t) maxLag + 2);
    frames.assign (512, Frame {});
    frameMask = 511;

    resizeZeroed (markScratch, (std::size_t) (6.0f * maxPeriod) + 16);
    // Four values for each sample of a grain, at most 2 grainLead wide, and the ring it
    // reads, at most 1.26 times as wide (the formant at +4 semitones).
    resizeZeroed (grainScratch, (std::size_t) (11.0f * grainLead) + 32);

    const auto voiceSize = ringSizeAtLeast (std::trunc (4.0 * (double) grainLead) + 64.0);
    for (auto& voice : voices)
    {
        resizeZeroed (voice.output, voiceSize);
        resizeZeroed (voice.weight, voiceSize);
        voice.ringMask = (std::int64_t) voiceSize - 1;
    }

    const auto limiterSize = ringSizeAtLeast (2.0 * lookahead + 8.0);
    resizeZeroed (limiterLeft, limiterSize);
    resizeZeroed (limiterRight, limiterSize);
    resizeZeroed (limiterGains, limiterSize, 1.0f);
    resizeZeroed (limiterMinima, limiterSize, 1.0f);
    limiterQueue.assign (limiterSize, 0);
    limiterMask = (std::int32_t) limiterSize - 1;
    limiterLookahead = lookahead;
    limiterRelease = (float) onePoleForTime (0.06, fs);

    fftSize = fs <= 50000.0 ? 2048 : (fs <= 100000.0 ? 4096 : 8192);
    spectrumHop = fftSize / 2;
    prepareDisplay();

    busFilters.designed = false;

    for (auto& chain : mics)
        chain.prepare (fs);

    prepareSourceCorrection (fs);

    reset (0);
}

void Doubler::reset (long long newPosition) noexcept
{
    std::fill (monoRing.begin(), monoRing.end(), 0.0f);
    for (auto* ring : { &leftRing, &rightRing, &dryLeftRing, &dryRightRing, &feedRing })
        std::fill (ring->begin(), ring->end(), 0.0f);
    std::fill (frames.begin(), frames.end(), Frame {});

    clock = resetPosition = newPosition;

    feedWritten = 0;
    frameCount = 0;
    feedCount = 0;
    feedSum = feedLow1 = feedLow2 = 0.0f;
    firstFrameTime = (double) newPosition + 512.0 * decimation;
    lastPeriod = 0.0f;
    unvoicedRun = 10;
    onsetCount = 0;

    resetLimiter();

    driveLeft = {};
    driveRight = {};
    for (auto& channel : busFilters.stages)
        for (auto& section : channel)
            section.clearState();
    busFilters.atRest[0] = busFilters.atRest[1] = false;
    driveAmount = params.drive;

    for (auto& chain : mics)
        chain.reset();

    rebuildSourceCorrection();
    resetDisplay();

    if (params.bypass)
    {
        inputGain = 1.0f;
        bypassFade = 1.0f;
    }
    else
    {
        inputGain = std::pow (10.0f, params.input / 20.0f);
        bypassFade = 0.0f;
    }

    for (auto& voice : voices)
    {
        std::fill (voice.output.begin(), voice.output.end(), 0.0f);
        std::fill (voice.weight.begin(), voice.weight.end(), 0.0f);
        voice.nextGrain = (double) newPosition + grainLead;
        voice.lastMark = 0.0;
        voice.hasMark = false;
        voice.toneLow = voice.noiseLow = voice.envelope = 0.0f;
        voice.pitchHz = voice.timingMs = 0.0f;
        voice.unvoicedGain = 1.0f;
    }

    for (auto& channels : allpass)
        for (auto& section : channels)
            section.clearState();
    allpassCounter = 0;
}

int Doubler::renderedVoices() const noexcept
{
    return std::clamp ((int) params.voices, 1, maxVoices);
}

void Doubler::process (const float* const* in, int numIn, float* const* out, int numOut,
                       int numSamples, long long blockPosition) noexcept
{
    if (! serving)
    {
        passThrough (in, numIn, out, numOut, numSamples);
        return;
    }

    const ScopedFlushDenormals flushDenormals;

    // Hosts that derive the position from seconds can be a sample or two off the
    // expected one; only a larger difference is a transport jump.
    constexpr long long hostRoundingTolerance = 2;

    if (blockPosition >= 0 && blockPosition <= songPositionLimit)
    {
        // A reset can have left the clock anywhere; the difference is only taken
        // between two positions in range, where it cannot overflow.
        const bool clockInRange = clock >= -songPositionLimit && clock <= songPositionLimit;
        const auto drift = clockInRange ? blockPosition - clock : 0;
        if (! aligned || ! clockInRange || drift > hostRoundingTolerance || drift < -hostRoundingTolerance)
            reset (blockPosition);
        aligned = true;
    }
    else
    {
        aligned = false;
        // Free running from a clock that a reset put beyond the limit: start again
        // from 0, so that no block counts on from there.
        if (clock > songPositionLimit || clock < -songPositionLimit)
            reset (0);
    }

    const int rendered = renderedVoices();
    monitorVoices.store (rendered);
    preparePlacement (rendered);

    const float harmonics = std::clamp (params.harmonics, 0.0f, 1.0f);
    const BlockTargets targets = blockTargets (rendered);

    for (int v = 0; v < maxVoices; ++v)
        toneOffsets[v] = toneOffset (params.take, v, params.tone);

    const int hop = analysisHop.load();
    const float* inLeft = in[0];
    const float* inRight = numIn >= 2 ? in[1] : in[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const std::int64_t t = clock;

        smoothInputGain (targets);
        const float raw0 = inLeft[i];
        const float raw1 = inRight[i];
        const float x0 = raw0 * inputGain;
        const float x1 = raw1 * inputGain;
        // A sample near the float range times the input gain can overflow; the pitch
        // feed and the source correction get no infinity or NaN, and nothing louder
        // than their states can carry.
        float mono = halfSum (x0, x1);
        mono = std::isfinite (mono) ? std::clamp (mono, -loudestMono, loudestMono) : 0.0f;

        const float corrected = correctSource (mono);

        monoRing[(std::size_t) (t & monoMask)] = corrected;
        const auto inputSlot = (std::size_t) (t & inputMask);
        leftRing[inputSlot] = x0;
        rightRing[inputSlot] = x1;
        dryLeftRing[inputSlot] = raw0;
        dryRightRing[inputSlot] = raw1;

        feedPitch (mono);

        const auto leadSlot = (std::size_t) ((t - baseDelay) & inputMask);
        const float leadL = leftRing[leadSlot];
        const float leadR = rightRing[leadSlot];

        float busL = 0.0f, busR = 0.0f;
        for (int v = 0; v < maxVoices; ++v)
        {
            if (v >= rendered)
            {
                silenceVoice (v, t);
                continue;
            }
            const float y = renderVoice (v, t);
            colourAndPlace (v, y, t, harmonics, busL, busR);
        }

        processBus (targets, busL, busR);
        tapSpectra (mono, busL, busR);

        if (harmonics > 0.0f)
            advanceAllpasses (harmonics);

        smoothLevels (targets);

        float L = 0.0f, R = 0.0f;
        mixAndLimit (leadL, leadR, busL, busR, t, L, R);
        meterOutput (L, R);

        if (numOut >= 2)
        {
            out[0][i] = L;
            out[1][i] = R;
        }
        else
        {
            out[0][i] = halfSum (L, R);
        }

        if ((t - resetPosition) % hop == 0)
            writeMonitorFrame (t, rendered);

        clock = t + 1;
    }

    publishCorrelation();
    position.store (clock);
}

// The input itself, without latency: channel for channel, a mono input on both
// outputs, and a single output the mean of the two inputs.
void Doubler::passThrough (const float* const* in, int numIn, float* const* out, int numOut,
                           int numSamples) noexcept
{
    const float* const inLeft = in[0];
    const float* const inRight = numIn >= 2 ? in[1] : in[0];
    for (int i = 0; i < numSamples; ++i)
    {
        const float left = inLeft[i];
        const float right = inRight[i];
        if (numOut >= 2)
        {
            out[0][i] = left;
            out[1][i] = right;
        }
        else
        {
            out[0][i] = halfSum (left, right);
        }
    }
}

} // namespace virelune
