/*
 * Turns a LEARN result into a ValueTree and back, so that it can live in the plugin's state. Two
 * tables pair property names with Result fields, and writing and reading both walk them, so the
 * two directions stay in step. storeLearned puts the written tree into apvts.state under
 * stateLock. Reading does not reject a bad number: it lets NaN or infinity into the result, and
 * isUsable is the test that refuses it. Neither ok nor a check's isMax is written; reading sets
 * both to true.
 */
#include "processor/StoredInput.h"
#include "processor/VireluneProcessor.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
namespace learn = virelune::learn;

// A stored child is outside input: the analysis makes six checks with short texts, so
// these bounds only stop a hostile state from filling the result.
constexpr int maxStoredChecks = 32;
// Counted in characters by juce::String, so the UTF-8 std::string may hold more than 256 bytes.
constexpr int maxStoredText = 256;

// Ties a property name to a double field through a pointer to member. After a name is changed
// here, a state stored under the old one reads back as missing.
struct Measure
{
    const char* name;
    double learn::Result::*field;
    double missing;
};

struct Suggestion
{
    const char* name;
    float learn::Result::*field;
    double missing;
};

// In the order they are written.
constexpr Measure measures[] = {
    { "jitter", &learn::Result::jitter, 0.0 },   { "shimmer", &learn::Result::shimmer, 0.0 },
    { "hnr", &learn::Result::hnr, 0.0 },         { "vibrato", &learn::Result::vibrato, 0.0 },
    { "pitchLo", &learn::Result::pitchLo, 0.0 }, { "pitchHi", &learn::Result::pitchHi, 0.0 },
    { "sibEx", &learn::Result::sibEx, 0.0 },     { "sibSec", &learn::Result::sibSec, 0.0 },
    { "dynSd", &learn::Result::dynSd, 0.0 },     { "lufs", &learn::Result::lufs, -70.0 },
    { "voiced", &learn::Result::voiced, 0.0 },   { "total", &learn::Result::total, 0.0 },
};

// S reads back as 3 dB when missing, unlike the record's own default of 0.
constexpr Suggestion suggestions[] = {
    { "sHarm", &learn::Result::sHarm, 25.0 }, { "sSib", &learn::Result::sSib, 3.0 },
    { "sDyn", &learn::Result::sDyn, 1.5 },    { "sPitch", &learn::Result::sPitch, 20.0 },
    { "sBreath", &learn::Result::sBreath, 0.03 },
};

juce::String toText (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::string readText (const juce::ValueTree& tree, const char* name)
{
    return tree.getProperty (name).toString().substring (0, maxStoredText).toStdString();
}

// A property that is there but holds no number reads as NaN, which no usable result has.
double readDouble (const juce::ValueTree& tree, const char* name, double missing)
{
    if (! tree.hasProperty (name))
        return missing;
    const auto number = virelune::stored::storedNumber (tree.getProperty (name));
    return number ? *number : std::numeric_limits<double>::quiet_NaN();
}

// Converting a double outside float's range is undefined behaviour, so such a value becomes an
// infinity instead, which isUsable refuses: 1e39 gives +infinity. NaN fails both comparisons and
// stays NaN through the cast.
float narrow (double value) noexcept
{
    if (value > (double) FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -(double) FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return (float) value;
}
} // namespace

juce::ValueTree VireluneProcessor::resultToTree (const learn::Result& result) const
{
    juce::ValueTree tree ("Learned");
    tree.setProperty ("message", toText (result.message), nullptr);
    for (const auto& measure : measures)
        tree.setProperty (measure.name, result.*measure.field, nullptr);
    // Widening a float to double is exact, so narrow gives the same float back.
    for (const auto& suggestion : suggestions)
        tree.setProperty (suggestion.name, (double) (result.*suggestion.field), nullptr);

    for (const auto& check : result.checks)
    {
        juce::ValueTree child ("Check");
        child.setProperty ("name", toText (check.name), nullptr);
        child.setProperty ("value", check.value, nullptr);
        child.setProperty ("limit", check.limit, nullptr);
        child.setProperty ("ok", check.ok, nullptr);
        child.setProperty ("unit", toText (check.unit), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

std::shared_ptr<const learn::Result> VireluneProcessor::treeToResult (const juce::ValueTree& tree) const
{
    if (! tree.isValid())
        return nullptr;

    auto result = std::make_shared<learn::Result>();
    result->ok = true;
    result->message = readText (tree, "message");
    for (const auto& measure : measures)
        (*result).*measure.field = readDouble (tree, measure.name, measure.missing);
    for (const auto& suggestion : suggestions)
        (*result).*suggestion.field = narrow (readDouble (tree, suggestion.name, suggestion.missing));

    for (const auto& child : tree)
    {
        if (! child.hasType ("Check"))
            continue;
        // Tested before the append, so 32 checks are kept and the 33rd ends the loop. Children of
        // other types are skipped without counting.
        if ((int) result->checks.size() == maxStoredChecks)
            break;

        learn::Check check;
        check.name = readText (child, "name");
        check.value = readDouble (child, "value", 0.0);
        check.limit = readDouble (child, "limit", 0.0);
        // A flag that cannot be read counts as not met; unlike a NaN value or limit, it does not
        // make the whole result unusable.
        check.ok = virelune::stored::storedFlag (child.getProperty ("ok")).value_or (false);
        check.unit = readText (child, "unit");
        check.isMax = true;
        result->checks.push_back (std::move (check));
    }
    return result;
}

void VireluneProcessor::storeLearned (const learn::Result& result)
{
    // Built before the lock is taken, so stateLock is held only for the swap.
    auto child = resultToTree (result);

    const juce::ScopedLock guard (stateLock);
    // Removing the old child first keeps a single Learned record. When there is none, the lookup
    // gives an invalid tree and nothing is removed.
    apvts.state.removeChild (apvts.state.getChildWithName ("Learned"), nullptr);
    apvts.state.appendChild (child, nullptr);
}
