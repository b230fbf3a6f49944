#pragma once

#include <string>
#include <vector>

// The outcome of a LEARN analysis. Shared read-only between threads as a
// std::shared_ptr<const Result>; never changed once shared.
namespace virelune::learn
{

struct Check
{
    std::string name;
    double value = 0.0;
    double limit = 0.0;
    bool isMax = true;
    bool ok = false;
    std::string unit;
};

struct Result
{
    bool ok = false;
    std::string message;
    double voiced = 0.0;
    double total = 0.0;
    double jitter = 0.0;
    double shimmer = 0.0;
    double hnr = 0.0;
    double pitchLo = 0.0;
    double pitchHi = 0.0;
    double vibrato = 0.0;
    double sibEx = 0.0;
    double sibSec = 0.0;
    double dynSd = 0.0;
    double lufs = -70.0;
    float sHarm = 25.0f;
    float sSib = 0.0f;
    float sDyn = 1.5f;
    float sPitch = 20.0f;
    float sBreath = 0.03f;
    std::vector<Check> checks;
};

// True when the result ran to its end and every value is finite and in range.
bool isUsable (const Result& result) noexcept;

} // namespace virelune::learn
