#pragma once

// The sample rates the plug-in serves: the rates hosts run at, from 8 kHz up to
// 768 kHz. The engine, the TAKES capture and LEARN all refuse a rate outside this
// range, so that nothing they size by the rate (rings, analysis lags, a capture of
// 900 s) is ever asked of them at a rate nobody records at.
namespace virelune
{

constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;

// False for a NaN as well.
constexpr bool servesSampleRate (double rate) noexcept
{
    return rate >= lowestSampleRate && rate <= highestSampleRate;
}

} // namespace virelune
