#pragma once

#include "learn/LearnResult.h"

// LEARN results for tests that keep, store or restore one.
namespace testlearn
{

// A result as a finished analysis hands it over: every measure finite, every
// suggestion inside its range, six checks with their units, one of them not met.
virelune::learn::Result usableResult();

} // namespace testlearn
