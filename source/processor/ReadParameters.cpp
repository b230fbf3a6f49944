/*
 * Turns the parameters' raw values into one virelune::Parameters, without taking a lock.
 * bindParameterHandles has to run first, since it stores the pointers that load() reads through.
 * Each value is loaded on its own, so a set read while several parameters change can hold some old
 * and some new values. Percentages become fractions, choices become integers in range and switches
 * become booleans.
 */
#include "processor/VireluneProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
namespace ids = virelune::ids;

// Choices and ints are truncated toward zero before they are clamped.
int truncated (float value, int low, int high) noexcept
{
    // 1.9 gives 1 and -0.4 gives 0. The value must be finite, because converting NaN to int is
    // undefined; load() sees to that.
    return std::clamp ((int) std::trunc (value), low, high);
}

float levelOrFloor (float db) noexcept
{
    // The bottom of the range counts as off: -60 dB becomes -200 dB, a gain of 10^-10, while -59.8
    // dB stays as it is.
    return db <= -59.9f ? -200.0f : db;
}
} // namespace

float VireluneProcessor::ParameterHandle::load() const noexcept
{
    // Relaxed order is enough because no other data is published along with the value.
    const float v = value->load (std::memory_order_relaxed);
    // NaN or infinity gives way to the default, so the scaling and truncation in readParameters
    // start from a finite number.
    return std::isfinite (v) ? v : fallback;
}

void VireluneProcessor::bindParameterHandles()
{
    using Member = ParameterHandle ParameterHandles::*;
    // Each row pairs an id with the handle it fills. A handle that readParameters loads needs a
    // row here, or its pointer is never set.
    const std::pair<const char*, Member> bindings[] = {
        { ids::voices, &ParameterHandles::voices },
        { ids::timing, &ParameterHandles::timing },
        { ids::pitch, &ParameterHandles::pitch },
        { ids::formant, &ParameterHandles::formant },
        { ids::scoop, &ParameterHandles::scoop },
        { ids::dynamics, &ParameterHandles::dynamics },
        { ids::tone, &ParameterHandles::tone },
        { ids::looseness, &ParameterHandles::looseness },
        { ids::take, &ParameterHandles::take },
        { ids::width, &ParameterHandles::width },
        { ids::stereo, &ParameterHandles::stereo },
        { ids::original, &ParameterHandles::original },
        { ids::doubles, &ParameterHandles::doubles },
        { ids::harmonics, &ParameterHandles::harmonics },
        { ids::input, &ParameterHandles::input },
        { ids::output, &ParameterHandles::output },
        { ids::mix, &ParameterHandles::mix },
        { ids::eqlow, &ParameterHandles::eqlow },
        { ids::eqhigh, &ParameterHandles::eqhigh },
        { ids::eqgain, &ParameterHandles::eqgain },
        { ids::lowcut, &ParameterHandles::lowcut },
        { ids::highcut, &ParameterHandles::highcut },
        { ids::res, &ParameterHandles::res },
        { ids::drive, &ParameterHandles::drive },
        { ids::drivetype, &ParameterHandles::drivetype },
        { ids::lead, &ParameterHandles::lead },
        { ids::bypass, &ParameterHandles::bypass },
        { ids::mic1, &ParameterHandles::mic1 },
        { ids::mic2, &ParameterHandles::mic2 },
        { ids::micdistance, &ParameterHandles::micdistance },
        { ids::micdrive, &ParameterHandles::micdrive },
        { ids::sourcemic, &ParameterHandles::sourcemic },
        { ids::sib, &ParameterHandles::sib },
        { ids::panlaw, &ParameterHandles::panlaw },
        { ids::pairmode, &ParameterHandles::pairmode },
        { ids::pos1, &ParameterHandles::pos1 },
        { ids::pos2, &ParameterHandles::pos2 },
        { ids::monocheck, &ParameterHandles::monocheck },
    };

    for (const auto& [id, member] : bindings)
    {
        // The id must name a parameter apvts already holds, because its default is read through
        // this pointer below.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (apvts.getParameter (id));
        jassert (parameter != nullptr);
        auto& handle = handles.*member;
        // The atomic belongs to apvts and lives as long as it does. Fetching it once spares
        // readParameters a search by id for each value.
        handle.value = apvts.getRawParameterValue (id);
        // The default comes as 0 to 1 and is converted to the parameter's own units, the same
        // units the raw value has.
        handle.fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
    }
}

virelune::Parameters VireluneProcessor::readParameters (bool bypassed) const noexcept
{
    const auto& h = handles;
    virelune::Parameters p;
    // The choice's index becomes a count: index 0 gives 1 and index 1 gives 2.
    p.voices = truncated (h.voices.load(), 0, 1) < 1 ? 1 : 2;
    p.timing = h.timing.load();
    p.pitch = h.pitch.load();
    p.scoop = h.scoop.load() * 0.01f;
    p.formant = h.formant.load() * 0.01f;
    p.dynamics = h.dynamics.load();
    p.tone = h.tone.load() * 0.01f;
    p.looseness = h.looseness.load() * 0.01f;
    // Truncated like the choices, but with no clamp of its own.
    p.take = (std::int32_t) std::trunc (h.take.load());
    p.width = h.width.load() * 0.01f;
    p.stereo = truncated (h.stereo.load(), 0, 2);
    p.original = levelOrFloor (h.original.load());
    // A switch is stored as a float, so anything above one half counts as on.
    p.lead = h.lead.load() > 0.5f;
    p.doubles = levelOrFloor (h.doubles.load());
    // Either source is enough: the caller's flag or the parameter.
    p.bypass = bypassed || h.bypass.load() > 0.5f;
    p.harmonics = h.harmonics.load() * 0.01f;
    p.input = h.input.load();
    p.output = h.output.load();
    p.mix = h.mix.load() * 0.01f;
    p.drive = h.drive.load() * 0.01f;
    p.drivetype = truncated (h.drivetype.load(), 0, 2);
    p.eqlow = h.eqlow.load();
    p.eqhigh = h.eqhigh.load();
    p.eqgain = h.eqgain.load();
    p.lowcut = h.lowcut.load();
    p.highcut = h.highcut.load();
    p.res = h.res.load();
    p.mic1 = truncated (h.mic1.load(), 0, 4);
    p.mic2 = truncated (h.mic2.load(), 0, 4);
    p.micdistance = h.micdistance.load();
    p.micdrive = h.micdrive.load() * 0.01f;
    p.sourcemic = truncated (h.sourcemic.load(), 0, 2);
    p.sib = h.sib.load();
    p.panlaw = truncated (h.panlaw.load(), 0, 2);
    p.pairmode = truncated (h.pairmode.load(), 0, 1) > 0 ? 1 : 0;
    // Moves the centre from 50 to 0 and scales 0..100 to -1..1: 75 gives 25 * 0.02 = 0.5, and 0
    // gives -1.
    p.pos1 = (h.pos1.load() - 50.0f) * 0.02f;
    p.pos2 = (h.pos2.load() - 50.0f) * 0.02f;
    p.monocheck = h.monocheck.load() > 0.5f;

    const float breath = learnedBreath.load (std::memory_order_relaxed);
    // The same value that restoreState stores when there is no learned result.
    p.breath = std::isfinite (breath) ? breath : 0.03f;
    return p;
}
