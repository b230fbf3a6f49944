#include "engine/Doubler.h"

#include <cmath>

// Placeholder bodies: only the correlation and the monitor counter are published.
namespace virelune
{

void Doubler::Fft::prepare (int n)
{
    size = n;
    cosTable.assign ((std::size_t) n / 2, 0.0f);
    sinTable.assign ((std::size_t) n / 2, 0.0f);
    bitReverse.assign ((std::size_t) n, 0);
}

void Doubler::Fft::forward (float*, float*) const noexcept {}

void Doubler::prepareDisplay()
{
    fft.prepare (fftSize);
    window.assign ((std::size_t) fftSize, 0.0f);
    leadTap.assign ((std::size_t) fftSize, 0.0f);
    doublesTap.assign ((std::size_t) fftSize, 0.0f);
    fftRe.assign ((std::size_t) fftSize, 0.0f);
    fftIm.assign ((std::size_t) fftSize, 0.0f);
}

void Doubler::resetDisplay() noexcept
{
    tapWritten = 0;
    spectrumPhase = 0;
    meterLeft = meterRight = meterCross = 0.0f;
    goniometerPhase = 0;
}

void Doubler::tapSpectra (float, float, float) noexcept {}

void Doubler::meterOutput (float L, float R) noexcept
{
    meterLeft += (L * L - meterLeft) * meterCoef;
    meterRight += (R * R - meterRight) * meterCoef;
    meterCross += (L * R - meterCross) * meterCoef;
}

void Doubler::writeMonitorFrame (std::int64_t, int) noexcept
{
    monitorCount.publish (monitorCount.load() + 1);
}

void Doubler::publishCorrelation() noexcept
{
    const float c = meterCross / std::sqrt (meterLeft * meterRight + 1e-12f);
    correlation.store (std::fmax (-1.0f, std::fmin (1.0f, c)));
}

} // namespace virelune
