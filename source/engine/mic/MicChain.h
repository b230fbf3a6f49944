#pragma once

#include "engine/mic/Filters.h"
#include "engine/mic/Models.h"

#include <cstdint>
#include <vector>

namespace virelune::mic
{

// One double's microphone: proximity shelf, the model's bands, a soft nonlinearity
// and a make-up gain, with a crossfade when the model changes. Belongs to one engine
// and runs on that engine's thread only.
struct MicChain
{
    struct Tune
    {
        double sampleRate = 48000.0;
        double sagCoef = 0.0;
        double dcCoef = 0.0;
        double fastAttack = 0.0;
        double fastRelease = 0.0;
        double slowAttack = 0.0;
        double slowRelease = 0.0;
        double gainAttack = 0.0;
        double gainRelease = 0.0;
    };

    struct Path
    {
        std::int32_t model = 0;
        std::int32_t bandsDesigned = 0;
        Biquad bands[5] {};
        Shelf shelf {};
        double makeup = 1.0;
        double lastInput = 0.0;
        bool hasLastInput = false;
        double sagEnvelope = 0.0;
        double dcTracker = 0.0;
        double fastEnvelope = 0.0;
        double slowEnvelope = 0.0;
        double gain = 1.0;

        double nonlinear (double x, const Tune& tune, double drive) noexcept;
    };

    Tune tune {};
    Path current {};
    Path previous {};
    bool crossfading = false;
    double fadePosition = 1.0;
    double fadeStep = 0.001;
    std::int32_t targetModel = 0;
    double distanceTarget = 2.70805020110221; // ln 15 cm
    double distance = 2.70805020110221;
    double driveTarget = 0.0;
    double drive = 0.0;
    double distanceSmoothing = 0.0;
    double driveSmoothing = 0.0;
    double lastDistance = 2.70805020110221;
    std::int32_t sampleCounter = 0;
    double compensationDb[modelCount] { 0.0, 0.0, 0.0, 0.0, 0.0 };
    double compensation[modelCount] { 1.0, 1.0, 1.0, 1.0, 1.0 };

    // Allocates and takes the process-wide compensation cache lock: never on the audio thread.
    void prepare (double sampleRate);
    void reset() noexcept;
    void updateCoefficients() noexcept;
    float processSample (float x) noexcept;

    // "OFF" with no crossfade running: the chain passes the signal and stands still.
    bool idle() const noexcept { return current.model == 0 && ! crossfading; }

    static Path freshPath (int model, double makeup) noexcept;

    // Magnitude in dB of a model's bands and proximity shelf; 0 for "OFF", for an index
    // outside the table and for a rate or frequency that is not a finite number.
    static double responseDb (int model, double sampleRate, double freqHz, double distanceCm) noexcept;

private:
    double runSample (Path& path, double x, double driveAmount) const noexcept;
    void designBands (Path& path) const noexcept;
    void computeCompensation();
    double runPath (int model, const std::vector<float>& signal, double distanceCm, double drive) const;
};

} // namespace virelune::mic
