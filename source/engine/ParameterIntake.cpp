#include "engine/Doubler.h"
#include "engine/EqBandEdges.h"
#include "engine/MathConstants.h"
#include "engine/mic/Models.h"

#include <algorithm>
#include <cmath>

// The one entry of settings, and the filters it designs: the source-microphone
// correction of the dry voice and the EQ and filter section of the doubles bus.
namespace virelune
{

namespace
{

// The bus sections in processing order.
enum BusSection
{
    peakSection = 0,
    lowCutSection = 1,
    highCutSection = 2,
    busSectionCount = 3
};

// Outside this range a second-order cut either divides by zero or turns unstable;
// it is the range of the "res" control.
constexpr float minimumResonance = 0.5f;
constexpr float maximumResonance = 4.0f;

struct BusDesign
{
    mic::Coefficients sections[busSectionCount] {};
    bool active[busSectionCount] { false, false, false };
};

mic::Coefficients designPeak (const Parameters& p, double fs) noexcept
{
    const auto [lo, hi] = eqEdgesOf (p.eqlow, p.eqhigh);

    const double centre = std::sqrt ((double) lo * (double) hi);
    const double octaves = std::log2 ((double) hi / (double) lo);
    const double A = std::pow (10.0, (double) p.eqgain / 40.0);

    const double f0 = centre < 20.0 ? 20.0 : std::min (0.45 * fs, centre);
    const double w0 = twoPi * f0 / fs;
    const double bw = octaves < 0.3 ? 0.3 : std::min (8.0, octaves);
    const double sinW0 = std::sin (w0);
    const double alpha = sinW0 * std::sinh ((ln2 / 2.0) * bw * w0 / sinW0);

    const double a0 = 1.0 + alpha / A;
    mic::Coefficients c;
    c.b0 = (1.0 + alpha * A) / a0;
    c.b1 = -2.0 * std::cos (w0) / a0;
    c.b2 = (1.0 - alpha * A) / a0;
    c.a1 = c.b1;
    c.a2 = (1.0 - alpha / A) / a0;
    return c;
}

// The cuts are the cookbook's high- and low-pass, the same as a microphone band's.
mic::Coefficients designCut (std::int32_t bandType, float frequency, float resonance, double fs) noexcept
{
    const float q = std::clamp (resonance, minimumResonance, maximumResonance);
    return mic::designBand ({ bandType, (double) frequency, 0.0, (double) q }, fs);
}

// Shared by setParameters and fxResponseDb so that the drawn response is the heard one.
BusDesign designBus (const Parameters& p, double fs) noexcept
{
    constexpr std::int32_t highPassBand = 3, lowPassBand = 4;

    BusDesign design;
    design.active[peakSection] = std::abs (p.eqgain) > 0.05f;
    design.active[lowCutSection] = p.lowcut > 21.0f;
    design.active[highCutSection] = p.highcut < 19000.0f;

    if (design.active[peakSection])
        design.sections[peakSection] = designPeak (p, fs);
    if (design.active[lowCutSection])
        design.sections[lowCutSection] = designCut (highPassBand, p.lowcut, p.res, fs);
    if (design.active[highCutSection])
        design.sections[highCutSection] = designCut (lowPassBand, p.highcut, p.res, fs);
    return design;
}

bool sameBusSettings (const Parameters& a, const Parameters& b) noexcept
{
    // Exact comparison on purpose: any change redesigns, and a NaN always counts as one.
    return a.eqlow == b.eqlow && a.eqhigh == b.eqhigh && a.eqgain == b.eqgain
        && a.lowcut == b.lowcut && a.highcut == b.highcut && a.res == b.res;
}

void redesignBus (Doubler::BusFilters& bus, const Parameters& p, double fs) noexcept
{
    bus.designedFor = p;
    bus.designed = true;
    bus.atRest[0] = bus.atRest[1] = false;

    const auto design = designBus (p, fs);
    bool* const activeFlags[busSectionCount] { &bus.peakActive, &bus.lowCutActive, &bus.highCutActive };
    for (int s = 0; s < busSectionCount; ++s)
    {
        // A design that came out non-finite is refused: the section keeps its last good one.
        if (! mic::isFinite (design.sections[s]))
            continue;

        *activeFlags[s] = design.active[s];
        for (auto& channel : bus.stages)
            channel[s].setCoefficients (design.sections[s]);
    }
}

void designSourceStage (Doubler::SourceStage& stage, int index, double fs) noexcept
{
    stage = Doubler::SourceStage {};
    stage.index = index;
    const auto& source = mic::sourceAt (index);
    stage.bandCount = source.bandCount;
    for (int b = 0; b < source.bandCount; ++b)
        stage.bands[b].setCoefficients (mic::designBand (source.bands[b], fs));
}

double runSourceStage (Doubler::SourceStage& stage, double x) noexcept
{
    for (int b = 0; b < stage.bandCount; ++b)
        x = stage.bands[b].process (x);
    return x;
}

void takeMicrophone (mic::MicChain& chain, std::int32_t modelField, double distanceTarget, double driveTarget) noexcept
{
    const std::int32_t model = std::clamp (modelField, 0, mic::modelCount - 1);

    if (model != chain.targetModel)
    {
        // An idle chain's smoothing stands still; it resumes from the last targets.
        if (chain.idle())
        {
            chain.distance = chain.distanceTarget;
            chain.drive = chain.driveTarget;
        }

        // The path now heard becomes the one that fades out. Mid-fade, the older
        // outgoing path is thrown away rather than queued: only two paths ever mix.
        chain.previous = chain.current;
        chain.targetModel = model;
        chain.current = mic::MicChain::freshPath (model, chain.compensation[model]);
        chain.updateCoefficients();
        chain.crossfading = true;
        chain.fadePosition = 0.0;
    }

    const bool idle = chain.idle();

    chain.distanceTarget = distanceTarget;
    if (idle)
        chain.distance = distanceTarget;

    chain.driveTarget = driveTarget;
    if (idle)
        chain.drive = driveTarget;
}
} // namespace

void Doubler::setParameters (const Parameters& p) noexcept
{
    params = p;

    const double distanceTarget = p.micdistance < 2.0f ? std::log (2.0)
                                                       : std::log (std::min (60.0, (double) p.micdistance));
    const double driveTarget = p.micdrive < 0.0f ? 0.0 : std::min (1.0, (double) p.micdrive);
    takeMicrophone (mics[0], p.mic1, distanceTarget, driveTarget);
    takeMicrophone (mics[1], p.mic2, distanceTarget, driveTarget);

    auto& source = sourceCorrection;
    const std::int32_t sourceIndex = std::clamp (p.sourcemic, 0, mic::sourceCount - 1);
    if (sourceIndex != source.current.index)
    {
        source.previous = source.current;
        designSourceStage (source.current, sourceIndex, source.sampleRate);
        source.fading = true;
        source.fadePosition = 0.0;
    }

    if (! (busFilters.designed && sameBusSettings (p, busFilters.designedFor)))
        redesignBus (busFilters, p, sampleRate.load());
}

float Doubler::correctSource (float mono) noexcept
{
    auto& source = sourceCorrection;
    if (source.current.index == 0 && ! source.fading)
        return mono;

    const double x = mono;
    const double corrected = runSourceStage (source.current, x);

    if (source.fading)
    {
        const double previous = (source.previous.index != 0 && source.previous.bandCount > 0)
                                    ? runSourceStage (source.previous, x)
                                    : x;
        source.fadePosition += source.fadeStep;
        if (source.fadePosition < 1.0)
            return (float) (previous + source.fadePosition * (corrected - previous));

        source.fading = false;
        source.fadePosition = 1.0;
        source.previous = SourceStage {};
    }

    return (float) corrected;
}

float Doubler::filterBus (int channel, float x) noexcept
{
    auto& sections = busFilters.stages[channel];

    // With the EQ and both cuts off and their states at rest, the three sections give
    // what x + 0 gives; the flat default costs no filtering.
    if (busFilters.atRest[channel] && std::isfinite (x) && (x != 0.0f || ! std::signbit (x)))
        return x + 0.0f;

    float y = x;
    for (auto& section : sections)
        y = (float) (section.passesUnchanged ((double) y) ? (double) y + 0.0 : section.process ((double) y));

    // A sample too large for the float range (or a NaN from upstream) would stay in the
    // states for good; dropping them loses one sample instead of the whole bus.
    if (! std::isfinite (y))
    {
        for (auto& section : sections)
            section.clearState();
        y = 0.0f;
    }

    busFilters.atRest[channel] = sections[0].restsAsIdentity() && sections[1].restsAsIdentity()
                                 && sections[2].restsAsIdentity();
    return y;
}

void Doubler::prepareSourceCorrection (double rate) noexcept
{
    sourceCorrection.sampleRate = rate;
    sourceCorrection.fadeStep = 1.0 / (0.02 * rate);
    rebuildSourceCorrection();
}

void Doubler::rebuildSourceCorrection() noexcept
{
    auto& source = sourceCorrection;
    designSourceStage (source.current, source.current.index, source.sampleRate);
    source.previous = SourceStage {};
    source.fading = false;
    source.fadePosition = 1.0;
}

float Doubler::fxResponseDb (const Parameters& p, double rate, float freqHz) noexcept
{
    if (! std::isfinite (freqHz))
        return 0.0f;

    const double fs = (rate > 0.0 && std::isfinite (rate)) ? rate : 48000.0;
    const double w = twoPi * (double) freqHz / fs;
    const auto design = designBus (p, fs);

    double sum = 0.0;
    for (int s = 0; s < busSectionCount; ++s)
        if (design.active[s] && mic::isFinite (design.sections[s]))
            sum += mic::magnitudeDb (design.sections[s], w);
    return (float) sum;
}

} // namespace virelune
