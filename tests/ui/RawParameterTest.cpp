// Raw parameter values as the editor's timers read them, and a change as one gesture.
#include "plugin_support/ParameterAccess.h"
#include "processor/ParameterIds.h"
#include "processor/VireluneProcessor.h"
#include "ui/RawParameter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
namespace ids = virelune::ids;

// Values reach the raw store in two ways: through the test helper, and by writing straight to the
// stored float. The direct write can plant NaN, infinity or out-of-range numbers.
TEST (RawParameter, ReadsTheValueOrTheDefault)
{
    VireluneProcessor processor;
    RawParameter distance (processor.apvts, ids::micdistance);
    RawParameter mic1 (processor.apvts, ids::mic1);
    testplugin::setValue (processor, ids::micdistance, 32.5f);
    testplugin::setValue (processor, ids::mic1, 3.0f);
    EXPECT_FLOAT_EQ (distance.load(), 32.5f);
    EXPECT_EQ (mic1.index (0, 4), 3);
    // The stored value is still 3, so the lower upper bound alone brings the result down to 2.
    EXPECT_EQ (mic1.index (0, 2), 2);

    // What a host's saved song or automation can leave in the raw values.
    auto* raw = processor.apvts.getRawParameterValue (ids::mic1);
    // Non-finite input falls back to the default, so infinity gives 0 and not the upper bound 4.
    // Huge finite values clamp to the nearer bound, and 2.9 becomes 2, so fractions are cut off
    // and not rounded.
    const std::pair<float, int> cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0 }, // the default, "OFF"
        { std::numeric_limits<float>::infinity(), 0 },
        { 1.0e30f, 4 },
        { -1.0e30f, 0 },
        { 2.9f, 2 },
    };
    for (const auto& [stored, index] : cases)
    {
        raw->store (stored);
        EXPECT_EQ (mic1.index (0, 4), index) << stored;
    }
    // NaN must not leave the earlier 32.5 in place; the reader gives 15 instead.
    processor.apvts.getRawParameterValue (ids::micdistance)->store (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (distance.load(), 15.0f);
}

TEST (RawParameter, CurrentValueAndOneGesture)
{
    // Counts the callbacks, so that a change split into several gestures, or sent twice, shows up
    // as a number above 1.
    struct Gestures : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
        int begun = 0, ended = 0, changes = 0;
    } gestures;

    VireluneProcessor processor;
    processor.addListener (&gestures);
    auto& gain = *processor.apvts.getParameter (ids::eqgain);
    // The value is in the parameter's own units, not the 0 to 1 scale, and currentValue reads it
    // back in the same units.
    setAsGesture (gain, -4.5f);
    processor.removeListener (&gestures);
    EXPECT_FLOAT_EQ (currentValue (gain), -4.5f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (gestures.changes, 1);

    // The listener is already removed, so this write cannot disturb the counts. NaN must read back
    // as 0, neither as NaN nor as the previous -4.5.
    gain.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (currentValue (gain), 0.0f);
}

} // namespace
