#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Test signals made at test time: sines, noise, a synthetic sung voice with a known
// pitch contour, and the speech recordings that the system's sound package ships.
namespace testsignals
{

std::vector<float> sine (double hz, double sampleRate, int length, float amplitude = 1.0f, double phase = 0.0);

// Uniform white noise in [-amplitude, amplitude), the same for the same seed.
std::vector<float> whiteNoise (int length, float amplitude = 0.5f, std::uint64_t seed = 1);

// A glottal pulse train through two formant resonators. pitchHz gives the pitch at
// each sample time (seconds); the voice is silent wherever it returns 0.
struct GlottalVoice
{
    double sampleRate = 48000.0;
    std::function<double (double seconds)> pitchHz = [] (double) { return 150.0; };
    double formant1 = 700.0;
    double formant2 = 1200.0;
    double bandwidth = 90.0;
    float level = 0.3f;            // peak level the output is scaled to
    double jitter = 0.0;           // relative random deviation of each period
    std::uint64_t seed = 7;
};

std::vector<float> glottalVoice (const GlottalVoice& voice, int length);

// Pitch contours for the voice.
std::function<double (double)> steadyPitch (double hz);
std::function<double (double)> vibratoPitch (double hz, double rateHz, double depthCents);
// Notes of equal length, each a pitch in Hz (0 for a rest).
std::function<double (double)> notes (std::vector<double> hz, double noteSeconds);

// A sung line for the benchmarks: notes of 0.7 s with a rest, a 5.5 Hz vibrato of
// 1 % and 1 % jitter.
std::vector<float> sungLine (double sampleRate, double seconds);

// The speech recordings of the system's sound package, joined into one signal at
// 48 kHz and repeated until it lasts at least `seconds`. Empty when they are not
// installed.
std::vector<float> realSpeech (double seconds = 0.0);

// Reads a 16-bit PCM WAV file (mono, or the first channel). Empty on any failure.
std::vector<float> readWav16 (const std::string& path, int* sampleRate = nullptr);

} // namespace testsignals
