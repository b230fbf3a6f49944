#pragma once

#include <vector>

// The harmonics-to-noise ratio computed the slow, obvious way: every sum taken afresh
// for every frame and lag, in one plain loop each. The analysis computes the same
// figure faster; the tests hold it to this one.
namespace testpurity
{

double harmonicityByDefinition (const std::vector<float>& x, double sampleRate);

} // namespace testpurity
