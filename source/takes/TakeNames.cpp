// What an export writes: its files, their names and the parameters they render with.
#include "takes/TakeExporter.h"

#include <cmath>
#include <limits>

namespace
{
juce::String twoDigits (std::int64_t value)
{
    return juce::String (value).paddedLeft ('0', 2);
}
} // namespace

std::vector<TakeExporter::Item> TakeExporter::itemsFor (const Job& job)
{
    std::vector<Item> items;
    for (const auto take : job.takes)
    {
        if (job.params.voices != 2)
        {
            items.push_back ({ take, virelune::voiceMaskAll, "double1" });
            continue;
        }
        if (job.mode != Mode::eachDouble)
            items.push_back ({ take, virelune::voiceMaskAll, "mix" });
        if (job.mode != Mode::mix)
        {
            items.push_back ({ take, virelune::voiceMaskDouble1, "double1" });
            items.push_back ({ take, virelune::voiceMaskDouble2, "double" + juce::String (2) });
        }
    }
    return items;
}

std::int64_t TakeExporter::leadInLimit (double sampleRate) noexcept
{
    const double limit = leadInSeconds * sampleRate;
    if (! (limit >= 0.0))
        return 0;
    return limit < 9.0e18 ? (std::int64_t) limit : std::numeric_limits<std::int64_t>::max();
}

juce::String TakeExporter::baseNameFor (int take, const juce::String& part, std::int64_t startSample, double sampleRate)
{
    auto base = "Virelune_take" + twoDigits (take) + "_" + part;
    if (startSample <= leadInLimit (sampleRate))
        return base;

    // In 64 bits: a position hours into a song at a high rate outgrows 32 bits.
    const double seconds = sampleRate > 0.0 ? std::floor ((double) startSample / sampleRate) : 0.0;
    const auto s = seconds < 9.0e18 ? (std::int64_t) seconds : std::numeric_limits<std::int64_t>::max();
    return base + "_from-" + juce::String (s / 60) + "m" + twoDigits (s % 60) + "s";
}

virelune::Parameters TakeExporter::parametersFor (const virelune::Parameters& params, const Item& item) noexcept
{
    // The doubles alone, as they would sit beside the lead: lead off, Blend full.
    auto p = params;
    p.take = item.take;
    p.voiceMask = item.voiceMask;
    p.lead = false;
    p.bypass = false;
    p.mix = 1.0f;
    p.monocheck = false;
    return p;
}
