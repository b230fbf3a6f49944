#include "engine/Doubler.h"
#include "engine/MathConstants.h"
#include "engine/SmoothingMath.h"

#include <algorithm>
#include <cmath>

// The drive of the doubles bus: a pre-filter, one of three memoryless curves with
// first-order antiderivative anti-aliasing, a cached make-up gain, a DC blocker and
// a post low-pass.
namespace virelune
{

namespace
{
constexpr double halfPi = 1.5707963267948966;
constexpr double twoOverPi = 0.6366197723675814;

struct Curve
{
    DriveType type = DriveType::Overdrive;
    double bias = 0.0;     // Tube only
    double tanhBias = 0.0; // Tube only

    double shape (double v) const noexcept
    {
        switch (type)
        {
            case DriveType::Tube: return std::tanh (v + bias) - tanhBias;
            case DriveType::Tape: return twoOverPi * std::atan (halfPi * v);
            case DriveType::Overdrive: break;
        }
        return std::tanh (v);
    }

    double antiderivative (double v) const noexcept
    {
        switch (type)
        {
            case DriveType::Tube: return logCosh (v + bias) - tanhBias * v;
            case DriveType::Tape:
            {
                const double h = halfPi * v;
                return twoOverPi * (v * std::atan (h) - std::log (1.0 + h * h) / pi);
            }
            case DriveType::Overdrive: break;
        }
        return logCosh (v);
    }
};

// RMS of the unshaped 0.2 test sine over the RMS of the shaped one.
double makeupFor (const Curve& curve, float inputGain) noexcept
{
    constexpr int points = 32;
    double sum = 0.0, sumOfSquares = 0.0;
    for (int k = 0; k < points; ++k)
    {
        const double t = 0.2 * (double) inputGain * std::sin (twoPi * k / points);
        const double s = curve.shape (t);
        sum += s;
        sumOfSquares += s * s;
    }
    const double mean = sum / points;
    const double variance = sumOfSquares / points - mean * mean;
    return std::min (50.0, 0.1414213562373095 / std::sqrt (std::max (variance, 1e-12)));
}
} // namespace

float Doubler::driveProcess (DriveState& state, float x, float amount, DriveType type) noexcept
{
    const int curveIndex = std::clamp ((int) type, 0, 2);
    type = (DriveType) curveIndex;

    const float g = 30.0f * (amount * amount) + 1.0f;
    const double bias = 0.35 * (double) amount + 0.3;
    const Curve curve { type, bias, type == DriveType::Tube ? std::tanh (bias) : 0.0 };

    state.pre += (x - state.pre) * drivePreCoef[curveIndex];
    const float lp = state.pre;

    float u = 0.0f;
    switch (type)
    {
        case DriveType::Overdrive: u = (0.55f * x + (x - lp)) * g; break;
        case DriveType::Tube: u = x * g; break;
        case DriveType::Tape: u = (x + 0.45f * lp) * g; break;
    }

    // Antiderivative anti-aliasing; inputs too close together would divide noise by
    // almost nothing, so they take the curve at their midpoint instead.
    const float previous = state.last;
    const float step = u - previous;
    const double shaped = std::abs (step) > 1e-4f
                              ? (curve.antiderivative (u) - curve.antiderivative (previous)) / (double) step
                              : curve.shape (((double) u + (double) previous) / 2.0);
    state.last = u;
    const float y = (float) shaped;

    // Working out the make-up takes 32 transcendental calls, so it is cached: only a
    // new curve or a noticeable move of the amount refreshes it, and the right channel
    // borrows the left's.
    if (! (curveIndex == makeupType && std::abs (amount - makeupAmount) < 0.004f))
    {
        makeupGain = (float) makeupFor (curve, g);
        makeupAmount = amount;
        makeupType = curveIndex;
    }

    const float v = makeupGain * y;
    state.dc += (v - state.dc) * driveDcCoef;
    const float w = v - state.dc;

    const float postCoef = drivePostCoef[curveIndex];
    state.post1 += (w - state.post1) * postCoef;
    state.post2 += (state.post1 - state.post2) * postCoef;

    return type == DriveType::Tube ? state.post1 : state.post2;
}

} // namespace virelune
