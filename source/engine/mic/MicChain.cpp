/*
 * Colours one voice sample by sample: a shelf that follows the microphone distance, the model's
 * bands, a waveshaper with envelopes, then a make-up gain. prepare derives the rate-dependent
 * coefficients, measures or fetches the make-up gains and ends in reset, which builds the current
 * path. After that processSample smooths distance (as a logarithm) and drive, redesigns the shelf
 * when the distance has moved, and blends two paths while a crossfade runs. The make-up gains come
 * from running noise through the same per-sample code, so a change to the sound also changes them.
 */
#include "engine/mic/MicChain.h"
#include "engine/MathConstants.h"
#include "engine/SmoothingMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace virelune::mic
{

namespace
{
constexpr double referenceDistanceCm = 15.0; // the proximity shelf is flat here
constexpr double referenceDrive = 0.35;

int validModel (int model) noexcept
{
    return (model >= 0 && model < modelCount) ? model : 0;
}

// log10 (15 cm / d), the distance clamped to 2..60 cm.
double proximityLog (double distanceCm) noexcept
{
    // This is log10 (15 / 2), the value at the near limit. At 15 cm the result is 0, at 60 cm
    // about -0.602. A NaN fails the comparison and std::min then returns its first argument, so it
    // counts as 60 cm.
    if (distanceCm < 2.0)
        return 0.8750612633917001;
    return std::log10 (0.15 / (0.01 * std::min (60.0, distanceCm)));
}

// Boosts are soft-limited so that a very close microphone never lifts the lows by
// more than 15 dB; cuts are left as they are.
double shelfGainDb (const Model& model, double proximityLogValue) noexcept
{
    // With proximity 1.0 at 2 cm this is 17.5 dB, which the next line limits to about 14.85. The
    // tanh has slope 1 at 12 dB, so the curve has no kink there.
    const double db = model.proximity * 20.0 * proximityLogValue;
    return db > 12.0 ? 12.0 + 3.0 * std::tanh ((db - 12.0) / 3.0) : db;
}

// Bilinear transform of (s + wz) / (s + wp): gain G at 0 Hz, 1 at high frequencies,
// corners near 182 Hz (343 m/s over 0.3 m) and G times that.
void designShelf (Shelf& shelf, double gainDb, double fs) noexcept
{
    constexpr double cornerRadians = 1143.3333333333335;
    const double G = std::pow (10.0, gainDb / 20.0);
    const double k = 2.0 * fs;
    // The tan prewarps the corners so that they land on their analogue frequencies after the
    // bilinear transform. At 0 dB, wz equals wp and the shelf is an identity. Only coefficients
    // are written: the state z carries on, so a running shelf can be redesigned.
    const double wp = k * std::tan (cornerRadians / k);
    const double wz = k * std::tan (G * cornerRadians / k);
    shelf.b0 = (k + wz) / (k + wp);
    shelf.b1 = (wz - k) / (k + wp);
    shelf.a1 = (wp - k) / (k + wp);
}

// logCosh with a series near zero, where the general form loses the small values.
double preciseLogCosh (double v) noexcept
{
    if (std::abs (v) < 0.1)
    {
        // The terms are v^2/2 - v^4/12 + v^6/45.
        const double v2 = v * v;
        return v2 * (0.5 - v2 * (0.08333333333333333 - 0.022222222222222223 * v2));
    }
    return logCosh (v);
}

// The shaper of a model and its antiderivative, for first-order anti-aliasing.
struct Shaper
{
    int shape = 0;
    double g = 1.0;
    double bias = 0.0;
    double t0 = 0.0;
    double d = 1.0;

    // For the biased shape, t0 is the output at rest and d the slope there; f removes both. The
    // product of drive and root must not be 0, because f and F divide by g.
    Shaper (const Model& model, double root) noexcept
        : shape (model.shape), g (model.drive * root), bias (model.bias)
    {
        if (shape == 1)
        {
            t0 = std::tanh (bias * g);
            d = g * (1.0 - t0 * t0);
        }
    }

    // Both shapes give 0 at 0 with slope 1, so quiet signals keep their level and only louder ones
    // bend.
    double f (double u) const noexcept
    {
        if (shape == 1)
            return (std::tanh (g * (u + bias)) - t0) / d;
        return std::tanh (g * u) / g;
    }

    // F need not be 0 at u = 0: nonlinear uses only differences of F, where a constant cancels.
    double F (double u) const noexcept
    {
        if (shape == 1)
            return (preciseLogCosh (g * (u + bias)) / g - t0 * u) / d;
        return preciseLogCosh (g * u) / (g * g);
    }
};

// Compensation measured per rate, shared by every engine of the process.
using CompensationTable = std::array<double, modelCount>;

void applyCompensation (const CompensationTable& db, double (&gainsDb)[modelCount], double (&gains)[modelCount]) noexcept
{
    for (std::size_t i = 0; i < (std::size_t) modelCount; ++i)
    {
        gainsDb[i] = db[i];
        gains[i] = std::pow (10.0, db[i] / 20.0);
    }
}

std::mutex& cacheLock()
{
    static std::mutex lock;
    return lock;
}

// Touch the map only while holding cacheLock: engines on different threads share it.
std::map<long long, CompensationTable>& cache()
{
    static std::map<long long, CompensationTable> table;
    return table;
}

// Pink noise from a fixed xorshift seed, kept to 200 Hz .. 8 kHz, where a voice
// carries its level.
std::vector<float> measurementNoise (double fs)
{
    const auto n = (std::size_t) std::trunc (3.0 * fs);
    std::vector<float> noise (n);

    std::uint64_t s = 0x216f3ed463ae99acull;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0;
    Biquad highPass, lowPass;
    highPass.setCoefficients (designBand ({ 3, 200.0, 0.0, 0.7071 }, fs));
    lowPass.setCoefficients (designBand ({ 4, 8000.0, 0.0, 0.7071 }, fs));

    for (auto& sample : noise)
    {
        // A xorshift state that starts non-zero never becomes zero, so the sequence cannot get
        // stuck.
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The top 53 bits times 2^-52 give 0 up to just under 2, hence w lies in -1 up to just
        // under 1.
        const double w = (double) (s >> 11) * 2.220446049250313e-16 - 1.0;

        b0 = 0.99886 * b0 + 0.0555179 * w;
        b1 = 0.99332 * b1 + 0.0750759 * w;
        b2 = 0.969 * b2 + 0.153852 * w;
        b3 = 0.8665 * b3 + 0.3104856 * w;
        b4 = 0.55 * b4 + 0.5329522 * w;
        b5 = -0.7616 * b5 - 0.016898 * w;
        const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362 * w;
        // Set after the sum on purpose: b6 carries the previous sample's share into the next one.
        b6 = 0.115926 * w;

        sample = (float) lowPass.process (highPass.process (pink));
    }

    // The first 0.1 s (4800 samples at 48 kHz) is left out of the level while the filters settle.
    // The noise is then scaled to an RMS of 0.125, about -18 dB.
    const std::size_t start = std::min (n / 4, (std::size_t) std::trunc (0.1 * fs));
    double sum = 0.0;
    for (std::size_t i = start; i < n; ++i)
        sum += (double) noise[i] * noise[i];
    const double meanSquare = n > start ? sum / (double) (n - start) : 0.0;
    const float scale = meanSquare > 0.0 ? (float) (0.125 / std::sqrt (meanSquare)) : 1.0f;
    for (auto& sample : noise)
        sample *= scale;

    return noise;
}
} // namespace

double MicChain::Path::nonlinear (double x, const Tune& tune, double drive) noexcept
{
    const Model& m = modelAt (model);

    // Besides saving work, this keeps a root near zero out of the divisions by g and k below.
    if (drive <= 1e-4 || m.shape == 0)
    {
        // The tracker keeps following so that the drive can come back without a step.
        dcTracker += (x - dcTracker) * tune.dcCoef;
        // The next shaped sample then starts from f (x) instead of averaging from an input that
        // lies before the bypassed stretch.
        hasLastInput = false;
        return x;
    }

    const double root = std::sqrt (drive);
    const Shaper shaper (m, root);

    double y;
    if (hasLastInput)
    {
        // The mean of f between the last two inputs, taken as a difference of F, softens aliasing.
        // When the inputs nearly coincide the quotient would be lost to rounding, or 0/0, so f at
        // their midpoint stands in.
        const double p = lastInput;
        y = std::abs (x - p) > 1e-7 ? (shaper.F (x) - shaper.F (p)) / (x - p)
                                    : shaper.f (0.5 * (x + p));
    }
    else
    {
        y = shaper.f (x);
    }
    lastInput = x;
    hasLastInput = true;

    if (m.sag > 0.0)
    {
        // The envelope is a signed 120 Hz low-pass of the input, so this saturates the lows alone.
        // With sag 3.0 and drive 0.35, k is about 1.775, and an envelope of 0.5 takes about 0.1
        // off y; a small one changes almost nothing.
        sagEnvelope += (x - sagEnvelope) * tune.sagCoef;
        const double k = m.sag * root;
        y += std::tanh (k * sagEnvelope) / k - sagEnvelope;
    }

    if (m.compress > 0.0)
    {
        const double a = std::abs (x);
        fastEnvelope += (a - fastEnvelope) * (a > fastEnvelope ? tune.fastAttack : tune.fastRelease);
        slowEnvelope += (a - slowEnvelope) * (a > slowEnvelope ? tune.slowAttack : tune.slowRelease);
        // Fast 0.4 over slow 0.2 gives a crest of 0.75. With compress 1.5 and drive 0.35 the
        // target is then about -0.67 dB, a gain of 0.926. The 1e-5 prevents 0/0 in silence, and
        // the target never exceeds 1.
        const double crest = std::clamp (fastEnvelope / (slowEnvelope + 1e-5) - 1.25, 0.0, 1.0);
        const double target = std::pow (10.0, -crest * m.compress * root / 20.0);
        gain += (target - gain) * (gain > target ? tune.gainAttack : tune.gainRelease);
        y *= gain;
    }

    dcTracker += (y - dcTracker) * tune.dcCoef;
    return y - dcTracker;
}

MicChain::Path MicChain::freshPath (int model, double makeup) noexcept
{
    Path path;
    path.model = validModel (model);
    path.makeup = makeup;
    return path;
}

void MicChain::prepare (double sampleRate)
{
    const double fs = sampleRate;
    tune.sampleRate = fs;
    tune.sagCoef = 1.0 - std::exp (-twoPi * 120.0 / fs);
    tune.dcCoef = 1.0 - std::exp (-twoPi * 10.0 / fs);
    tune.fastAttack = onePoleForTime (0.0002, fs);
    tune.fastRelease = onePoleForTime (0.008, fs);
    tune.slowAttack = onePoleForTime (0.004, fs);
    tune.slowRelease = onePoleForTime (0.04, fs);
    tune.gainAttack = onePoleForTime (0.0003, fs);
    tune.gainRelease = onePoleForTime (0.003, fs);

    distanceSmoothing = onePoleForTime (0.03, fs);
    driveSmoothing = onePoleForTime (0.01, fs);
    fadeStep = 1.0 / (0.02 * fs);

    // Needs the tune coefficients set above, since it runs the real path; reset must follow it,
    // because it copies the make-up gain into the current path.
    computeCompensation();
    reset();
}

void MicChain::reset() noexcept
{
    distance = distanceTarget;
    drive = driveTarget;
    crossfading = false;
    fadePosition = 1.0;
    sampleCounter = 0;

    const int model = validModel (targetModel);
    // A fresh path has no bands designed, which is what makes updateCoefficients design them.
    current = freshPath (model, compensation[model]);
    previous = freshPath (0, 1.0);
    updateCoefficients();
}

void MicChain::updateCoefficients() noexcept
{
    // distance is held as ln of centimetres, so smoothing moves it by ratios.
    const double L = proximityLog (std::exp (distance));

    for (Path* path : { &current, &previous })
    {
        if (path->model == 0)
            continue;

        const Model& m = modelAt (path->model);
        designShelf (path->shelf, shelfGainDb (m, L), tune.sampleRate);

        // Bands depend on the model only: designed once after a model change.
        if (path->bandsDesigned == 0)
            designBands (*path);
    }

    lastDistance = distance;
}

void MicChain::designBands (Path& path) const noexcept
{
    const Model& m = modelAt (path.model);
    // The clamp matches the five slots of Path::bands.
    path.bandsDesigned = std::clamp (m.bandCount, 0, 5);
    for (int i = 0; i < path.bandsDesigned; ++i)
        path.bands[i].setCoefficients (designBand (m.bands[i], tune.sampleRate));
}

double MicChain::runSample (Path& path, double x, double driveAmount) const noexcept
{
    if (path.model == 0)
        return x;

    double y = path.shelf.process (x);
    for (int i = 0; i < path.bandsDesigned; ++i)
        y = path.bands[i].process (y);
    return path.nonlinear (y, tune, driveAmount) * path.makeup;
}

float MicChain::processSample (float x) noexcept
{
    // While idle, the smoothers and the counter stand still too.
    if (idle())
        return x;

    distance += (distanceTarget - distance) * distanceSmoothing;
    drive += (driveTarget - drive) * driveSmoothing;

    if (sampleCounter >= 31)
    {
        sampleCounter = 0;
        // Checked every 32nd sample, as the redesign needs tan and pow. lastDistance moves only
        // with a redesign, so slow drift adds up until it passes the threshold.
        if (std::abs (distance - lastDistance) > 1e-5)
            updateCoefficients();
    }
    else
    {
        ++sampleCounter;
    }

    const double v = x;
    const double c = runSample (current, v, drive);
    if (! crossfading)
        return (float) c;

    const double p = runSample (previous, v, drive);
    fadePosition += fadeStep;
    // fadePosition is the weight of the current path: at 0.25 the output is three quarters
    // previous and one quarter current.
    if (fadePosition < 1.0)
        return (float) (p + fadePosition * (c - p));

    crossfading = false;
    fadePosition = 1.0;
    previous = freshPath (0, 1.0);
    return (float) c;
}

double MicChain::responseDb (int model, double sampleRate, double freqHz, double distanceCm) noexcept
{
    if (model <= 0 || model >= modelCount || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate)
        || ! std::isfinite (freqHz))
        return 0.0;

    const Model& m = models[model];
    const double w = twoPi * freqHz / sampleRate;

    double sum = 0.0;
    for (int i = 0; i < std::clamp (m.bandCount, 0, 5); ++i)
        sum += magnitudeDb (designBand (m.bands[i], sampleRate), w);

    Shelf shelf;
    designShelf (shelf, shelfGainDb (m, proximityLog (distanceCm)), sampleRate);
    // The shelf is passed as a second-order section with b2 and a2 at 0. Sections in series
    // multiply, so their dB values add; shaper and make-up gain are not included.
    sum += magnitudeDb ({ shelf.b0, shelf.b1, 0.0, shelf.a1, 0.0 }, w);
    return sum;
}

void MicChain::computeCompensation()
{
    // Hundredths of a hertz: 44100 Hz becomes 4410000.
    const long long key = std::llround (tune.sampleRate * 100.0);

    {
        const std::lock_guard<std::mutex> hold (cacheLock());
        const auto found = cache().find (key);
        if (found != cache().end())
        {
            applyCompensation (found->second, compensationDb, compensation);
            return;
        }
    }

    // Measured without the lock: a second engine at the same rate may measure too,
    // and both arrive at the same values.
    const auto noise = measurementNoise (tune.sampleRate);
    const double reference = runPath (0, noise, referenceDistanceCm, referenceDrive);

    CompensationTable measured {};
    for (int m = 1; m < modelCount; ++m)
    {
        const double level = runPath (m, noise, referenceDistanceCm, referenceDrive);
        // A model twice as loud as the plain noise gets -6.02 dB. The floor avoids dividing by a
        // level of 0, and row 0 keeps its 0 dB.
        measured[(std::size_t) m] = 20.0 * std::log10 (reference / std::max (1e-9, level));
    }

    // The gains come from the stored dB values here too, so the engine that measured
    // and every later one renders the same bits.
    applyCompensation (measured, compensationDb, compensation);

    const std::lock_guard<std::mutex> hold (cacheLock());
    cache()[key] = measured;
}

// Runs a path of its own with make-up 1, leaving current and previous alone, and returns the RMS
// after the first 0.3 s, when filters and envelopes have settled.
double MicChain::runPath (int model, const std::vector<float>& signal, double distanceCm, double driveAmount) const
{
    const int m = validModel (model);
    const Model& row = models[m];

    Path path = freshPath (m, 1.0);
    designBands (path);
    designShelf (path.shelf, shelfGainDb (row, proximityLog (distanceCm)), tune.sampleRate);

    const auto start = (std::size_t) std::trunc (0.3 * tune.sampleRate);
    double sum = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double y = runSample (path, signal[i], driveAmount);
        if (i >= start)
            sum += y * y;
    }
    return signal.size() > start ? std::sqrt (sum / (double) (signal.size() - start)) : 0.0;
}

} // namespace virelune::mic
