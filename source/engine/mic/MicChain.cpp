#include "engine/mic/MicChain.h"

// Placeholder bodies: the chain passes the signal through until the models are in.
namespace virelune::mic
{

double MicChain::Path::nonlinear (double x, const Tune&, double) noexcept { return x; }

MicChain::Path MicChain::freshPath (int model, double makeup) noexcept
{
    Path path;
    path.model = model;
    path.makeup = makeup;
    return path;
}

void MicChain::prepare (double sampleRate)
{
    tune.sampleRate = sampleRate;
    fadeStep = 1.0 / (0.02 * sampleRate);
    reset();
}

void MicChain::reset() noexcept
{
    distance = distanceTarget;
    drive = driveTarget;
    crossfading = false;
    fadePosition = 1.0;
    sampleCounter = 0;
    current = freshPath (targetModel, compensation[targetModel]);
    previous = freshPath (0, 1.0);
    updateCoefficients();
}

void MicChain::updateCoefficients() noexcept { lastDistance = distance; }

float MicChain::processSample (float x) noexcept { return x; }

double MicChain::responseDb (int, double, double, double) noexcept { return 0.0; }

void MicChain::computeCompensation() {}

double MicChain::runPath (int, const std::vector<float>&, double, double) const { return 0.0; }

} // namespace virelune::mic
