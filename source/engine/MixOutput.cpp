#include "engine/Doubler.h"
#include "engine/HalfSum.h"
#include "engine/PanLaw.h"

#include <algorithm>
#include <cmath>

namespace virelune
{

PanGains panGains (float position, int law) noexcept
{
    const float p = std::isnan (position) ? 0.0f : std::clamp (position, -1.0f, 1.0f);
    if (p == 0.0f)
        return { 1.0f, 1.0f };

    const float a = (1.0f + p) * 0.785398163397448f;
    const float root2 = 1.41421356237309515f;

    if (law <= 0)
        return { root2 * std::cos (a), root2 * std::sin (a) };
    if (law == 1)
    {
        // Next to a hard pan the rounded cosine (or sine) is a tiny negative residue;
        // its square root would be a NaN instead of the silent side's 0.
        const float left = std::max (0.0f, (1.0f - p) * root2 * std::cos (a));
        const float right = std::max (0.0f, (1.0f + p) * root2 * std::sin (a));
        return { std::sqrt (left), std::sqrt (right) };
    }
    return { 1.0f - p, 1.0f + p };
}

void Doubler::preparePlacement (int rendered) noexcept
{
    const float w = std::clamp (params.width, 0.0f, 1.0f);
    float positions[maxVoices] { 0.0f, 0.0f };
    leadPosition = 0.0f;

    if (params.stereo == StereoMode::Pair)
    {
        positions[0] = rendered == 1 ? w : 0.5f * w;
        positions[1] = w;
        leadPosition = params.pairmode == 0 ? -w : 0.0f;
    }
    else if (params.stereo == StereoMode::Spread)
    {
        positions[0] = std::clamp (params.pos1, -1.0f, 1.0f) * w;
        positions[1] = std::clamp (params.pos2, -1.0f, 1.0f) * w;
    }

    for (int v = 0; v < maxVoices; ++v)
    {
        const auto gains = panGains (v < rendered ? positions[v] : 0.0f, params.panlaw);
        panLeft[v] = gains.left;
        panRight[v] = gains.right;
    }

    const auto leadGains = panGains (leadPosition, params.panlaw);
    leadPanLeft = leadGains.left;
    leadPanRight = leadGains.right;
}

Doubler::BlockTargets Doubler::blockTargets (int rendered) const noexcept
{
    const double fs = sampleRate.load();
    BlockTargets targets;
    targets.bypassed = params.bypass;
    targets.lead = params.lead ? std::pow (10.0f, params.original / 20.0f) : 0.0f;
    targets.doubles = std::pow (10.0f, params.doubles / 20.0f) / std::sqrt ((float) rendered);
    targets.input = params.bypass ? 1.0f : std::pow (10.0f, params.input / 20.0f);
    targets.output = params.bypass ? 1.0f : std::pow (10.0f, params.output / 20.0f);
    targets.blend = params.bypass ? 0.0f : std::clamp (params.mix, 0.0f, 1.0f);
    targets.k10 = (float) (1.0 - std::exp (-1.0 / (0.01 * fs)));
    targets.k20 = (float) (1.0 - std::exp (-1.0 / (0.02 * fs)));
    return targets;
}

namespace
{
void glide (float& value, float target, float coefficient, float snap) noexcept
{
    const float next = value + (target - value) * coefficient;

    // In single precision the step drops below half a unit in the last place some
    // 3e-5 short of the target (more at high rates), long before the snap distance:
    // a step that no longer moves the value ends the glide instead of stalling it.
    value = (next == value || std::abs (target - next) < snap) ? target : next;
}
} // namespace

void Doubler::smoothInputGain (const BlockTargets& targets) noexcept
{
    glide (inputGain, targets.input, targets.k10, targets.bypassed ? 1e-4f : 1e-7f);
}

void Doubler::processBus (const BlockTargets& targets, float& busL, float& busR) noexcept
{
    // A non-finite double would lodge in the drive and filter states and silence the
    // bus until the next reset; one lost sample is the lesser harm.
    if (! std::isfinite (busL))
        busL = 0.0f;
    if (! std::isfinite (busR))
        busR = 0.0f;

    driveAmount = driveAmount + (params.drive - driveAmount) * targets.k10;

    if (driveAmount > 0.002f || params.drive > 0.0f)
    {
        const auto type = (DriveType) std::clamp ((int) params.drivetype, 0, 2);
        const float wet = std::min (1.0f, 40.0f * driveAmount);
        busL = (1.0f - wet) * busL + wet * driveProcess (driveLeft, busL, driveAmount, type);
        busR = (1.0f - wet) * busR + wet * driveProcess (driveRight, busR, driveAmount, type);
    }

    busL = filterBus (0, busL);
    busR = filterBus (1, busR);
}

void Doubler::smoothLevels (const BlockTargets& targets) noexcept
{
    glide (leadLevel, targets.lead, targets.k20, 1e-7f);
    glide (doublesLevel, targets.doubles, targets.k20, 1e-7f);
    glide (outputGain, targets.output, targets.k20, 1e-7f);
    glide (blendLevel, targets.blend, targets.k20, 1e-7f);

    if (targets.bypassed)
        bypassFade = std::min (1.0f, bypassFade + bypassStep);
    else
        bypassFade = std::max (0.0f, bypassFade - bypassStep);
}

void Doubler::resetLimiter() noexcept
{
    std::fill (limiterLeft.begin(), limiterLeft.end(), 0.0f);
    std::fill (limiterRight.begin(), limiterRight.end(), 0.0f);
    std::fill (limiterGains.begin(), limiterGains.end(), 1.0f);
    std::fill (limiterMinima.begin(), limiterMinima.end(), 1.0f);
    limiterQueueHead = limiterQueueTail = 0;
    limiterWritten = 0;
    limiterGain = 1.0f;
    limiterSum = (double) limiterLookahead + 1.0;
}

void Doubler::mixAndLimit (float leadL, float leadR, float busL, float busR, std::int64_t t,
                           float& outL, float& outR) noexcept
{
    const float dg = doublesLevel * blendLevel;
    float L, R;

    if (params.stereo == StereoMode::Pair)
    {
        const float m = halfSum (leadL, leadR);
        float gL = leadPanLeft, gR = leadPanRight;
        if (params.pairmode == 0 && blendLevel < 1.0f)
        {
            const auto moving = panGains (leadPosition * blendLevel, params.panlaw);
            gL = moving.left;
            gR = moving.right;
        }
        L = leadLevel * gL * m + dg * busL;
        R = leadLevel * gR * m + dg * busR;
    }
    else
    {
        L = leadLevel * leadL + dg * busL;
        R = leadLevel * leadR + dg * busR;
    }

    // Look-ahead limiter: the gain is the moving average of the moving minimum of the
    // per-sample gains over K + 1 samples, applied to the signal delayed by K.
    const std::int64_t K = limiterLookahead;
    const std::int64_t w = limiterWritten++;
    const auto mask = (std::int64_t) limiterMask;
    const auto slot = (std::size_t) (w & mask);

    float xL = L * outputGain;
    float xR = R * outputGain;
    if (! std::isfinite (xL))
        xL = 0.0f;
    if (! std::isfinite (xR))
        xR = 0.0f;
    limiterLeft[slot] = xL;
    limiterRight[slot] = xR;

    const float peak = std::max (std::abs (xL), std::abs (xR));
    const float gain = peak > limiterCeiling ? limiterCeiling / peak : 1.0f;
    limiterGains[slot] = gain;

    // Monotonic queue of sample numbers whose gains rise from head to tail: its head
    // is the minimum of the window, the same value a scan of the K + 1 gains gives.
    while (limiterQueueTail > limiterQueueHead
           && limiterGains[(std::size_t) (limiterQueue[(std::size_t) ((limiterQueueTail - 1) & mask)] & mask)] >= gain)
        --limiterQueueTail;
    limiterQueue[(std::size_t) (limiterQueueTail & mask)] = w;
    ++limiterQueueTail;
    while (limiterQueue[(std::size_t) (limiterQueueHead & mask)] < w - K)
        ++limiterQueueHead;

    const float minimum = std::min (1.0f, limiterGains[(std::size_t) (limiterQueue[(std::size_t) (limiterQueueHead & mask)] & mask)]);

    limiterSum = limiterSum + minimum - limiterMinima[(std::size_t) ((w - K - 1) & mask)];
    limiterMinima[slot] = minimum;
    const float average = (float) (limiterSum / (double) (K + 1));

    if (limiterGain > average)
        limiterGain = average;
    else
        limiterGain = limiterGain + (average - limiterGain) * limiterRelease;

    const auto delayed = (std::size_t) ((w - K) & mask);
    L = limiterLeft[delayed] * limiterGain;
    R = limiterRight[delayed] * limiterGain;

    if (params.monocheck)
        L = R = 0.5f * (L + R);

    if (bypassFade > 0.0f)
    {
        const auto drySlot = (std::size_t) ((t - (baseDelay + lookahead)) & inputMask);
        const float dryL = dryLeftRing[drySlot];
        const float dryR = dryRightRing[drySlot];
        if (bypassFade >= 1.0f)
        {
            L = dryL;
            R = dryR;
        }
        else
        {
            L = L + bypassFade * (dryL - L);
            R = R + bypassFade * (dryR - R);
        }
    }

    outL = L;
    outR = R;
}

} // namespace virelune
