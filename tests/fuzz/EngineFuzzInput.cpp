/*
 * Turns a string of bytes into a bounded series of calls on one Doubler and reports a failure when
 * finite input gives an output sample that is not finite. The bytes go through a Reader to a fresh
 * Session, which prepares the engine and then takes one step byte after another, followed by that
 * step's arguments. Script writes the same layout from readable calls, so a change to a read needs
 * the matching change to its write. The field, rate and position tables are walked or indexed by
 * those bytes, which makes their order part of the format.
 */
#include "fuzz/EngineFuzzInput.h"

#include "engine/Doubler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace enginefuzz
{

namespace
{
using virelune::Parameters;

constexpr long long largestPosition = std::numeric_limits<long long>::max();
constexpr long long smallestPosition = std::numeric_limits<long long>::min();

// Every input renders at most this many samples, and prepares at most this many
// times, so that one input takes a fraction of a second under the sanitizers.
constexpr long long sampleBudget = 1 << 17;
constexpr int prepareBudget = 4;

// ---- the parameter record, one byte per field ----

enum class Kind
{
    linear,      // lo .. hi
    logarithmic, // lo .. hi, evenly in octaves (the frequencies)
    level,       // lo .. hi dB, and the floor of -200 dB at its lowest, as readParameters gives
    choice,      // lo + (byte mod count)
    flag
};

// One of the three member pointers is set and the other two are null; kind says which one may be
// followed. A choice keeps its first value in lo and does not use hi.
struct Field
{
    Kind kind;
    float lo, hi;
    int count;
    float Parameters::*real;
    std::int32_t Parameters::*whole;
    bool Parameters::*flag;
};

Field linear (float Parameters::*member, float lo, float hi) { return { Kind::linear, lo, hi, 0, member, nullptr, nullptr }; }
Field logarithmic (float Parameters::*member, float lo, float hi) { return { Kind::logarithmic, lo, hi, 0, member, nullptr, nullptr }; }
Field level (float Parameters::*member) { return { Kind::level, -60.0f, 6.0f, 0, member, nullptr, nullptr }; }
Field choice (std::int32_t Parameters::*member, int first, int count) { return { Kind::choice, (float) first, 0.0f, count, nullptr, member, nullptr }; }
Field flag (bool Parameters::*member) { return { Kind::flag, 0.0f, 1.0f, 2, nullptr, nullptr, member }; }

// The ranges of the parameter layout, in the units readParameters hands the engine.
const std::vector<Field>& fields()
{
    // Decoding and encoding both walk this table, one byte per entry, so moving, adding or
    // removing an entry changes what existing scripts mean.
    static const std::vector<Field> table {
        choice (&Parameters::voices, 1, 2),
        linear (&Parameters::timing, 0.0f, 80.0f),
        linear (&Parameters::pitch, 0.0f, 100.0f),
        linear (&Parameters::scoop, 0.0f, 1.0f),
        linear (&Parameters::formant, 0.0f, 1.0f),
        linear (&Parameters::dynamics, 0.0f, 6.0f),
        linear (&Parameters::tone, 0.0f, 1.0f),
        linear (&Parameters::looseness, 0.0f, 1.0f),
        choice (&Parameters::take, 1, 12),
        linear (&Parameters::width, 0.0f, 1.0f),
        choice (&Parameters::stereo, 0, 3),
        level (&Parameters::original),
        flag (&Parameters::lead),
        level (&Parameters::doubles),
        flag (&Parameters::bypass),
        linear (&Parameters::harmonics, 0.0f, 1.0f),
        linear (&Parameters::input, -24.0f, 24.0f),
        linear (&Parameters::output, -24.0f, 24.0f),
        linear (&Parameters::mix, 0.0f, 1.0f),
        linear (&Parameters::drive, 0.0f, 1.0f),
        choice (&Parameters::drivetype, 0, 3),
        logarithmic (&Parameters::eqlow, 40.0f, 20000.0f),
        logarithmic (&Parameters::eqhigh, 40.0f, 20000.0f),
        linear (&Parameters::eqgain, -12.0f, 12.0f),
        logarithmic (&Parameters::lowcut, 20.0f, 1000.0f),
        logarithmic (&Parameters::highcut, 1000.0f, 20000.0f),
        linear (&Parameters::res, 0.5f, 4.0f),
        choice (&Parameters::mic1, 0, 5),
        choice (&Parameters::mic2, 0, 5),
        linear (&Parameters::micdistance, 2.0f, 60.0f),
        linear (&Parameters::micdrive, 0.0f, 1.0f),
        choice (&Parameters::sourcemic, 0, 3),
        linear (&Parameters::sib, 0.0f, 12.0f),
        choice (&Parameters::panlaw, 0, 3),
        choice (&Parameters::pairmode, 0, 2),
        linear (&Parameters::pos1, -1.0f, 1.0f),
        linear (&Parameters::pos2, -1.0f, 1.0f),
        flag (&Parameters::monocheck),
        linear (&Parameters::breath, 0.0f, 0.06f),
    };
    return table;
}

// Dividing by 255 rather than 256 lets byte 255 reach exactly 1, the upper end of a range.
float fraction (std::uint8_t b) noexcept { return (float) b / 255.0f; }

// The clamp comes before the cast, which would otherwise wrap a value outside 0..255. A fraction
// of 0.5 gives 127.5, rounded to 128.
std::uint8_t byteFor (float fractionOfRange) noexcept
{
    return (std::uint8_t) std::lround (std::clamp (fractionOfRange, 0.0f, 1.0f) * 255.0f);
}

// Maps whatever byte arrives into the field's range. For eqlow, byte 128 gives 40 * 500^(128/255),
// about 905; for take, byte 13 gives 1 + 13 % 12 = 2.
void decodeField (const Field& f, std::uint8_t b, Parameters& p) noexcept
{
    switch (f.kind)
    {
        case Kind::linear: p.*f.real = f.lo + (f.hi - f.lo) * fraction (b); break;
        case Kind::logarithmic: p.*f.real = f.lo * std::pow (f.hi / f.lo, fraction (b)); break;
        case Kind::level: p.*f.real = b == 0 ? -200.0f : f.lo + (f.hi - f.lo) * fraction (b); break;
        case Kind::choice: p.*f.whole = (std::int32_t) f.lo + b % f.count; break;
        case Kind::flag: p.*f.flag = (b & 1) != 0; break;
    }
}

// The inverse of decodeField to the nearest byte: a timing of 20 out of 80 becomes 63.75, stored
// as 64, and decodes as about 20.08.
std::uint8_t encodeField (const Field& f, const Parameters& p) noexcept
{
    switch (f.kind)
    {
        case Kind::linear: return byteFor ((p.*f.real - f.lo) / (f.hi - f.lo));
        case Kind::logarithmic: return byteFor (std::log (p.*f.real / f.lo) / std::log (f.hi / f.lo));
        // Byte 0 is reserved for the -200 dB floor, so a level at the bottom of the range is
        // stored as 1 and decodes as about -59.7 dB instead of dropping to the floor.
        case Kind::level: return p.*f.real < f.lo ? 0 : std::max<std::uint8_t> (1, byteFor ((p.*f.real - f.lo) / (f.hi - f.lo)));
        case Kind::choice: return (std::uint8_t) std::clamp (p.*f.whole - (int) f.lo, 0, f.count - 1);
        case Kind::flag: return p.*f.flag ? 1 : 0;
    }
    return 0;
}

// ---- reading the bytes ----

class Reader
{
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    Reader (const std::uint8_t* d, std::size_t n) : data (d), size (n) {}

    bool done() const noexcept { return at >= size; }

    // Past the end every byte reads as 0.
    std::uint8_t byte() noexcept { return at < size ? data[at++] : 0; }

    std::uint16_t word() noexcept
    {
        // The low byte is read in a statement of its own because C++ does not fix which operand of
        // | is evaluated first.
        const auto low = byte();
        return (std::uint16_t) (low | (byte() << 8));
    }

    std::uint64_t wide() noexcept
    {
        std::uint64_t value = 0;
        for (int k = 0; k < 8; ++k)
            value |= (std::uint64_t) byte() << (8 * k);
        return value;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// One byte picks a table entry, wrapping past its end, except the value rawRate: then the next
// eight bytes are the bit pattern of a double, which can be NaN, infinite or negative.
double readRate (Reader& in)
{
    const auto index = in.byte();
    if (index != rawRate)
        return rateTable()[index % rateTable().size()];
    const auto bits = in.wide();
    double rate = 0.0;
    std::memcpy (&rate, &bits, sizeof (rate));
    return rate;
}

int readBlockSize (Reader& in) { return 1 + in.word() % largestBlock; }

// Stops at the largest position, since the plain sum would overflow a signed integer. Ten samples
// below the maximum, a block of 64 gives the maximum. The test itself relies on length not being
// negative.
long long afterBlock (long long position, int length) noexcept
{
    return position > largestPosition - length ? largestPosition : position + length;
}

// Only the NaN and the two infinities switch off the output check in Session::block; the other
// values are finite, so the engine must still answer them with finite output.
float specialValue (Special s) noexcept
{
    switch (s)
    {
        case Special::notANumber: return std::numeric_limits<float>::quiet_NaN();
        case Special::plusInfinity: return std::numeric_limits<float>::infinity();
        case Special::minusInfinity: return -std::numeric_limits<float>::infinity();
        case Special::largest: return std::numeric_limits<float>::max();
        case Special::lowest: return std::numeric_limits<float>::lowest();
        case Special::nearLargest: return 3.4e38f;
        case Special::subnormal: return std::numeric_limits<float>::denorm_min();
        case Special::minusZero: return -0.0f;
        case Special::count: break;
    }
    return 0.0f;
}

// One owner of one engine, stepping through a script.
class Session
{
public:
    Outcome run (Reader& in)
    {
        if (! prepare (readRate (in), readBlockSize (in)))
            return outcome;

        // Blocks of length 0 leave the budget untouched, but each pass consumes at least the step
        // byte, so the loop still ends.
        while (! in.done() && budget > 0 && outcome.ok)
        {
            // The modulo turns any byte into a valid step, so Step::count is never reached.
            switch ((Step) (in.byte() % (std::uint8_t) Step::count))
            {
                case Step::parameters:
                    for (const auto& f : fields())
                        decodeField (f, in.byte(), params);
                    engine->setParameters (params);
                    break;
                // Continues where the last block at a non-negative position ended; a stop in
                // between passes -1 and leaves next alone.
                case Step::play: block (in, next); break;
                case Step::stop: block (in, -1); break;
                case Step::jump: block (in, (long long) in.wide()); break;
                case Step::extreme: block (in, extremePositions()[in.byte() % extremePositions().size()]); break;
                case Step::loopBack:
                {
                    // Reaches back up to 65535 * 16 = 1048560 samples. The comparison adds to the
                    // smallest position because next - back could overflow. The result may be
                    // negative when the step goes back past 0.
                    const long long back = (long long) in.word() * 16;
                    block (in, next < smallestPosition + back ? smallestPosition : next - back);
                    break;
                }
                case Step::reset:
                    // A following play step starts at the position given to the engine here, even
                    // a negative one.
                    next = extremePositions()[in.byte() % extremePositions().size()];
                    engine->reset (next);
                    clean = true;
                    break;
                case Step::prepare:
                {
                    // Read in its own statement so that the rate leaves the stream before the
                    // block size, as Script::prepare writes them; the order of two function
                    // arguments is not fixed.
                    const double rate = readRate (in);
                    if (! prepare (rate, readBlockSize (in)))
                        return outcome;
                    break;
                }
                case Step::count: break;
            }
        }
        return outcome;
    }

private:
    // The opening call counts towards the budget, so a script has three more; the next one ends
    // the run with the outcome so far. The current parameters are handed over again after each
    // prepare, while next and the sample budget carry on.
    bool prepare (double rate, int size)
    {
        if (prepares++ >= prepareBudget)
            return false;
        engine->prepare (rate);
        engine->setParameters (params);
        blockSize = size;
        clean = true;
        return true;
    }

    // Pitch bytes 0 to 255 mean 60 to 1080 Hz; byte 35 is 200 Hz, a period of 240 samples at 48
    // kHz. phase and noise live in the session, so the second channel continues where the first
    // stopped and the two differ by more than gain.
    void fill (std::vector<float>& channel, int length, Signal signal, std::uint8_t pitch, float gain)
    {
        const double period = std::max (2.0, rateForSignal / (60.0 + 4.0 * pitch));
        for (int i = 0; i < length; ++i)
        {
            float x = 0.0f;
            switch (signal)
            {
                case Signal::voice:
                    phase += 1.0;
                    // A phase left over from a longer period can exceed this one by several
                    // periods; it then comes down by one period per sample.
                    if (phase >= period)
                        phase -= period;
                    // Each period starts near 0.9 and decays to about -0.1.
                    x = (float) std::exp (-phase / (0.1 * period)) - 0.1f;
                    break;
                case Signal::noise:
                case Signal::loudest:
                    // A linear congruential step that relies on unsigned wrap-around. The top 24
                    // bits, divided by 2^23, give a value from -1 up to but not including 1, and
                    // the same script gives the same noise.
                    noise = noise * 6364136223846793005ull + 1442695040888963407ull;
                    x = (float) ((double) (noise >> 40) / 8388608.0 - 1.0);
                    break;
                case Signal::silence: break;
            }
            // The loudest signal ignores gain. Its magnitude is at most 3.4e38, just inside the
            // float range, so it still counts as finite input.
            channel[(std::size_t) i] = signal == Signal::loudest ? (x < 0.0f ? -3.4e38f : 3.4e38f) * std::abs (x) : x * gain;
        }
    }

    void block (Reader& in, long long position)
    {
        // The modulo allows 0 up to and including blockSize: with 512, a word of 600 gives 600 %
        // 513 = 87. The remaining budget can shorten it further.
        const int length = (int) std::min<long long> (in.word() % (blockSize + 1), budget);
        // Bit 0 is stereo input, bit 1 stereo output, bit 2 in place, bits 3 and 4 the signal,
        // bits 5 to 7 the number of special samples. Script::block packs the same layout.
        const auto flags = in.byte();
        const bool stereoIn = (flags & 1) != 0;
        const bool stereoOut = (flags & 2) != 0;
        const bool inPlace = (flags & 4) != 0;
        const auto signal = (Signal) ((flags >> 3) & 3);
        const int specials = (flags >> 5) & 7;
        const auto pitch = in.byte();
        const float gain = fraction (in.byte());

        // At least one element is kept, so a block of length 0 still has valid pointers and a slot
        // for its special samples.
        for (auto* channel : { &inputs[0], &inputs[1], &outputs[0], &outputs[1] })
            channel->assign ((std::size_t) std::max (length, 1), 0.0f);

        // The bounds keep the signal's period finite for odd rates. A NaN would become 768000,
        // because std::min returns its first argument when the comparison is false.
        rateForSignal = std::max (8000.0, std::min (768000.0, engine->sampleRate.load()));
        fill (inputs[0], length, signal, pitch, gain);
        fill (inputs[1], length, signal, pitch, 0.7f * gain);
        for (int s = 0; s < specials; ++s)
        {
            const int at = in.word() % std::max (length, 1);
            const auto kind = (Special) (in.byte() % (std::uint8_t) Special::count);
            // Special samples alternate between the channels, starting with the first; with mono
            // input those in the second channel do not reach the engine.
            inputs[(std::size_t) (s & 1)][(std::size_t) at] = specialValue (kind);
        }

        // Looks only at channels the engine is given, and before process, which overwrites the
        // inputs when working in place. Once false, clean stays false until the next prepare or
        // reset.
        for (int c = 0; c < (stereoIn ? 2 : 1); ++c)
            for (int i = 0; i < length; ++i)
                clean = clean && std::isfinite (inputs[(std::size_t) c][(std::size_t) i]);

        auto& target = inPlace ? inputs : outputs;
        const float* ins[2] { inputs[0].data(), inputs[1].data() };
        float* outs[2] { target[0].data(), target[1].data() };
        engine->process (ins, stereoIn ? 2 : 1, outs, stereoOut ? 2 : 1, length, position);

        budget -= length;
        if (position >= 0)
            next = afterBlock (position, length);

        // The engine is still run on non-finite input; only the check of its output is left out.
        if (! clean)
            return;
        for (int c = 0; c < (stereoOut ? 2 : 1); ++c)
        {
            for (int i = 0; i < length; ++i)
            {
                if (! std::isfinite (target[(std::size_t) c][(std::size_t) i]))
                {
                    outcome.ok = false;
                    outcome.failure = "output channel " + std::to_string (c) + " sample " + std::to_string (i)
                                    + " of a block at position " + std::to_string (position) + " is "
                                    + std::to_string (target[(std::size_t) c][(std::size_t) i])
                                    + " from finite input";
                    return;
                }
            }
        }
    }

    std::unique_ptr<virelune::Doubler> engine = std::make_unique<virelune::Doubler>();
    Parameters params {};
    int blockSize = 512;
    int prepares = 0;
    long long budget = sampleBudget;
    long long next = 0;
    bool clean = true; // every input since the last prepare or reset was finite
    double rateForSignal = 48000.0;
    double phase = 0.0;
    std::uint64_t noise = 1;
    std::vector<float> inputs[2], outputs[2];
    Outcome outcome;
};
} // namespace

const std::vector<double>& rateTable()
{
    // The first ten rates lie within 8000 to 768000, the next two just outside those bounds, and
    // the rest are far out or not usable as rates at all.
    static const std::vector<double> table {
        48000.0, 44100.0, 96000.0, 8000.0, 768000.0, 22050.0, 192000.0, 35000.0, 11025.0, 384000.0,
        7999.0, 768001.0, 1.0, 100.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), 1.0e12,
    };
    return table;
}

const std::vector<long long>& extremePositions()
{
    static const std::vector<long long> table {
        largestPosition,
        largestPosition - 1000,
        smallestPosition,
        4611686018428436464LL, // about 2^62
        1LL << 53,
        virelune::Doubler::songPositionLimit,
        virelune::Doubler::songPositionLimit + 1,
        virelune::Doubler::songPositionLimit - 100,
        -1,
        0,
        -(1LL << 40),
    };
    return table;
}

Outcome run (const std::uint8_t* data, std::size_t size)
{
    // The session is new for each call, so no engine state passes from one input to the next.
    Reader in (data, size);
    return Session().run (in);
}

// ---- writing scripts ----

Script& Script::rate (std::uint8_t tableIndex)
{
    // Must differ from the rawRate marker, after which readRate would take the next eight bytes as
    // the rate.
    byte (tableIndex);
    return *this;
}

Script& Script::rawRate (double value)
{
    // The qualifier is needed because the plain name means this method here.
    byte (enginefuzz::rawRate);
    std::uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    wide (bits);
    return *this;
}

Script& Script::blockSize (int samples)
{
    // Stored less one, since the reader adds it back: 512 is written as 511. The size must be at
    // least 1, as 0 would wrap to 65535.
    word ((std::uint16_t) (samples - 1));
    return *this;
}

Script& Script::parameters (const Parameters& p)
{
    byte ((std::uint8_t) Step::parameters);
    for (const auto& f : fields())
        byte (encodeField (f, p));
    return *this;
}

Script& Script::play (const Block& b)
{
    byte ((std::uint8_t) Step::play);
    block (b);
    return *this;
}

Script& Script::stop (const Block& b)
{
    byte ((std::uint8_t) Step::stop);
    block (b);
    return *this;
}

Script& Script::jump (long long position, const Block& b)
{
    byte ((std::uint8_t) Step::jump);
    wide ((std::uint64_t) position);
    block (b);
    return *this;
}

Script& Script::extreme (std::uint8_t index, const Block& b)
{
    byte ((std::uint8_t) Step::extreme);
    byte (index);
    block (b);
    return *this;
}

Script& Script::loopBack (int samples, const Block& b)
{
    byte ((std::uint8_t) Step::loopBack);
    // Distances are kept in units of 16 samples, rounded down: 1000 becomes 62 and goes back 992.
    // Above 1048575 the word wraps.
    word ((std::uint16_t) (samples / 16));
    block (b);
    return *this;
}

Script& Script::reset (std::uint8_t extremeIndex)
{
    byte ((std::uint8_t) Step::reset);
    byte (extremeIndex);
    return *this;
}

Script& Script::prepare (std::uint8_t rateIndex, int samples)
{
    byte ((std::uint8_t) Step::prepare);
    rate (rateIndex);
    return blockSize (samples);
}

void Script::word (std::uint16_t value)
{
    byte ((std::uint8_t) (value & 0xff));
    byte ((std::uint8_t) (value >> 8));
}

void Script::wide (std::uint64_t value)
{
    for (int k = 0; k < 8; ++k)
        byte ((std::uint8_t) (value >> (8 * k)));
}

void Script::block (const Block& b)
{
    // The length survives the reader's modulo only up to the block size in force; a longer one
    // wraps to a shorter block.
    word ((std::uint16_t) b.length);
    // The count has three bits, so special samples after the seventh are dropped, here and in the
    // loop below alike.
    const auto specials = (std::uint8_t) std::min<std::size_t> (b.specials.size(), 7);
    byte ((std::uint8_t) ((b.stereoIn ? 1 : 0) | (b.stereoOut ? 2 : 0) | (b.inPlace ? 4 : 0) | ((std::uint8_t) b.signal << 3)
                          | (specials << 5)));
    byte (b.pitch);
    byte (b.level);
    for (std::size_t s = 0; s < specials; ++s)
    {
        word ((std::uint16_t) b.specials[s].first);
        byte ((std::uint8_t) b.specials[s].second);
    }
}

} // namespace enginefuzz
