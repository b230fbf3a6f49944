#include "learn/LearnResult.h"

namespace virelune::learn
{

// Placeholder: nothing is usable until the checks are in.
bool isUsable (const Result&) noexcept { return false; }

} // namespace virelune::learn
