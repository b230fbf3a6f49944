#pragma once

#include "engine/EqBandEdges.h"
#include "screens/EqAxes.h"

namespace eqscreen
{

// The EQ band as the screen shows it: its edges as the engine hears them (which is not
// what the knobs say when they are left crossed or too close), and where they lie on the
// plot. Drawing, the cursor, presses, drags and double-clicks all take the band from here,
// so that it is grabbed where it is drawn.
struct Band
{
    float low = 0.0f, high = 0.0f;   // Hz
    float lowX = 0.0f, highX = 0.0f; // on the plot
};

inline Band bandOn (const Axes& axes, float lowKnob, float highKnob) noexcept
{
    const auto edges = virelune::eqEdgesOf (lowKnob, highKnob);
    return { edges.low, edges.high, axes.x (edges.low), axes.x (edges.high) };
}

} // namespace eqscreen
