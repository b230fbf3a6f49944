/*
 * Makes repeatable test signals from formulas and seeds, and reads speech clips from disk. The
 * voice generator asks a contour function for the pitch at each sample, sends a pulse source
 * through two resonators in series, then scales the whole result to the requested peak. sungLine
 * fills in such a voice and uses the same generator. realSpeech joins clips decoded by readWav16
 * and skips those that come back empty.
 */
#include "support/Signals.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace testsignals
{

namespace
{
constexpr double twoPi = 6.283185307179586;

struct Random
{
    std::uint64_t state;
    // A xorshift state of zero would stay zero; the + 1 gives seed 0 the state 1.
    explicit Random (std::uint64_t seed) : state (seed * 0x9e3779b97f4a7c15ull + 1) {}

    double unit() // [0, 1)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The top 53 bits over 2^53 fit a double exactly, so the result stays below 1.
        return (double) (state >> 11) * (1.0 / 9007199254740992.0);
    }
};

// Two-pole resonator with unity gain at its centre.
struct Resonator
{
    double a1 = 0.0, a2 = 0.0, gain = 1.0, y1 = 0.0, y2 = 0.0;

    Resonator (double hz, double bandwidth, double fs)
    {
        // The pole radius follows from the bandwidth: 90 Hz at 48000 Hz gives about 0.994. It is
        // below 1 for a positive bandwidth, so the ringing dies away.
        const double r = std::exp (-M_PI * bandwidth / fs);
        a1 = -2.0 * r * std::cos (twoPi * hz / fs);
        a2 = r * r;
        gain = 1.0 - r;
    }

    double process (double x)
    {
        const double y = gain * x - a1 * y1 - a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace

std::vector<float> sine (double hz, double sampleRate, int length, float amplitude, double phase)
{
    std::vector<float> out ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        out[(std::size_t) i] = amplitude * (float) std::sin (twoPi * hz * i / sampleRate + phase);
    return out;
}

std::vector<float> whiteNoise (int length, float amplitude, std::uint64_t seed)
{
    Random random (seed);
    std::vector<float> out ((std::size_t) length);
    for (auto& x : out)
        x = amplitude * (float) (2.0 * random.unit() - 1.0);
    return out;
}

std::vector<float> glottalVoice (const GlottalVoice& voice, int length)
{
    Random random (voice.seed);
    Resonator f1 (voice.formant1, voice.bandwidth, voice.sampleRate);
    Resonator f2 (voice.formant2, voice.bandwidth * 1.3, voice.sampleRate);
    std::vector<double> raw ((std::size_t) length, 0.0);

    double phase = 0.0;
    double periodScale = 1.0;
    for (int i = 0; i < length; ++i)
    {
        const double hz = voice.pitchHz (i / voice.sampleRate);
        double source = 0.0;
        if (hz > 0.0)
        {
            // A Rosenberg-like glottal flow derivative: open phase 60 % of the period.
            const double open = 0.6;
            if (phase < open)
                source = std::sin (M_PI * phase / open) * std::cos (0.5 * M_PI * phase / open);
            // phase is the fraction of the period done: 150 Hz at 48000 Hz adds 0.003125 per
            // sample, a period of 320 samples.
            phase += hz * periodScale / voice.sampleRate;
            if (phase >= 1.0)
            {
                // Keeping the remainder instead of resetting to 0 stops rounding to whole samples
                // from shifting the pitch. The jitter is drawn once here, so it holds for the
                // whole next period.
                phase -= 1.0;
                periodScale = 1.0 + voice.jitter * (2.0 * random.unit() - 1.0);
            }
        }
        else
        {
            // The next note then starts at the beginning of a pulse. The resonators still run
            // during the rest, so the last note rings out.
            phase = 0.0;
        }
        raw[(std::size_t) i] = f2.process (f1.process (source));
    }

    // The tiny floor avoids a division by zero when the voice is silent throughout.
    double peak = 1e-12;
    for (double x : raw)
        peak = std::max (peak, std::abs (x));

    std::vector<float> out ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        out[(std::size_t) i] = (float) (raw[(std::size_t) i] / peak * voice.level);
    return out;
}

std::function<double (double)> steadyPitch (double hz)
{
    return [hz] (double) { return hz; };
}

std::function<double (double)> vibratoPitch (double hz, double rateHz, double depthCents)
{
    // 1200 cents make an octave, so a depth of 100 swings between about 0.944 and 1.059 times hz.
    return [=] (double s) { return hz * std::pow (2.0, depthCents * std::sin (twoPi * rateHz * s) / 1200.0); };
}

std::function<double (double)> notes (std::vector<double> hz, double noteSeconds)
{
    return [hz, noteSeconds] (double s)
    {
        // With three notes of 0.5 s, 1.2 s gives index 2 and 1.5 s gives index 3, past the end and
        // so silent.
        const auto index = (std::size_t) std::max (0.0, s / noteSeconds);
        return index < hz.size() ? hz[index] : 0.0;
    };
}

std::vector<float> sungLine (double sampleRate, double seconds)
{
    GlottalVoice voice;
    voice.sampleRate = sampleRate;
    voice.pitchHz = [] (double s)
    {
        const double notes[] = { 196.0, 220.0, 247.0, 0.0, 262.0, 294.0 };
        // The six entries repeat every 4.2 s. At 2.5 s the index is 3, the rest, and the vibrato
        // factor leaves its 0 at 0.
        const double base = notes[(int) (s / 0.7) % 6];
        return base * (1.0 + 0.01 * std::sin (twoPi * 5.5 * s));
    };
    voice.jitter = 0.01;
    return glottalVoice (voice, (int) (sampleRate * seconds));
}

std::vector<float> readWav16 (const std::string& path, int* sampleRate)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
        return {};

    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // WAV numbers are little-endian. Going through unsigned char keeps bytes above 127 from being
    // sign-extended.
    const auto u16 = [&] (std::size_t at) { return (unsigned) (unsigned char) bytes[at] | ((unsigned) (unsigned char) bytes[at + 1] << 8); };
    const auto u32 = [&] (std::size_t at) { return u16 (at) | (u16 (at + 2) << 16); };

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return {};

    unsigned channels = 1, bits = 16, rate = 48000;
    std::size_t at = 12;
    // Walks the chunks, each a four-byte name, a four-byte size and a body. The data chunk returns
    // at once with the format read so far, so "fmt " has to come before it.
    while (at + 8 <= bytes.size())
    {
        const auto size = (std::size_t) u32 (at + 4);
        const auto body = at + 8;
        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size())
        {
            channels = u16 (body + 2);
            rate = u32 (body + 4);
            bits = u16 (body + 14);
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0)
        {
            if (bits != 16 || channels == 0)
                return {};
            // The declared size is capped by the bytes present, so a truncated file yields the
            // whole frames it has: 10 stereo bytes give 2 frames.
            const auto frames = std::min (size, bytes.size() - body) / (2 * channels);
            std::vector<float> out (frames);
            for (std::size_t f = 0; f < frames; ++f)
                out[f] = (float) (std::int16_t) u16 (body + f * 2 * channels) / 32768.0f;
            if (sampleRate != nullptr)
                *sampleRate = (int) rate;
            return out;
        }
        // Chunk bodies are padded to an even length, so a size of 5 advances by 6.
        at = body + size + (size & 1);
    }
    return {};
}

std::vector<float> realSpeech (double seconds)
{
    const char* names[] = { "Front_Center", "Front_Left", "Front_Right", "Rear_Center",
                            "Rear_Left", "Rear_Right", "Side_Left", "Side_Right" };
    std::vector<float> joined;
    for (const char* name : names)
    {
        int rate = 0;
        const auto clip = readWav16 (std::string ("/usr/share/sounds/alsa/") + name + ".wav", &rate);
        if (clip.empty() || rate != 48000)
            continue;
        joined.insert (joined.end(), clip.begin(), clip.end());
    }

    // The copy is needed because inserting a vector's own range into itself is not allowed. Whole
    // repeats are added, so the result can exceed the requested time.
    const auto once = joined;
    while (! once.empty() && (double) joined.size() < seconds * 48000.0)
        joined.insert (joined.end(), once.begin(), once.end());
    return joined;
}

} // namespace testsignals
