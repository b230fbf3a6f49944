#include "processor/ParameterIds.h"
#include "processor/StoredInput.h"
#include "processor/VireluneProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
namespace stored = virelune::stored;

enum class Kind
{
    integer,
    flag,
    number
};

struct PropertyRule
{
    const char* name;
    Kind kind;
};

// The tree's properties that the plug-in reads back, brought from stored text into the
// types their readers expect. A value that is no number (or flag) is dropped, so its
// reader falls back to its default; the readers clamp the ranges themselves.
constexpr PropertyRule propertyRules[] = {
    { "preset", Kind::integer },   { "gfxTab", Kind::integer },  { "compact", Kind::flag },
    { "tweakOpen", Kind::flag },   { "snapScale", Kind::number }, { "snapCompact", Kind::flag },
    { "snapTweak", Kind::flag },
};

juce::var canonical (const juce::var& value, Kind kind)
{
    if (kind == Kind::flag)
    {
        const auto flag = stored::storedFlag (value);
        return flag ? juce::var (*flag) : juce::var();
    }

    const auto number = stored::storedNumber (value);
    if (! number || ! std::isfinite (*number))
        return {};
    if (kind == Kind::number)
        return *number;
    return (int) std::clamp (std::trunc (*number), -1.0e6, 1.0e6);
}

void canonicaliseProperties (juce::ValueTree& tree)
{
    for (const auto& rule : propertyRules)
    {
        if (! tree.hasProperty (rule.name))
            continue;

        const auto value = canonical (tree.getProperty (rule.name), rule.kind);
        if (value.isVoid())
            tree.removeProperty (rule.name, nullptr);
        else
            tree.setProperty (rule.name, value, nullptr);
    }
}
} // namespace

juce::var VireluneProcessor::stateProperty (const juce::Identifier& name, const juce::var& fallback) const
{
    const juce::ScopedLock guard (stateLock);
    return apvts.state.getProperty (name, fallback);
}

void VireluneProcessor::setStateProperty (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock guard (stateLock);
    apvts.state.setProperty (name, value, nullptr);
}

void VireluneProcessor::restoreState (const void* data, int sizeInBytes)
{
    const auto change = beginChange();
    const juce::ScopedLock guard (stateLock);
    learnGeneration.fetch_add (1);

    // The learned result is read from the tree about to be installed, which holds only
    // a usable one, before it is installed under the parameter state's own lock. A blob
    // that is no state leaves the tree as it was, less a learned child it cannot use.
    juce::ValueTree restored;
    if (const auto xml = stored::xmlFromStateBlob (data, sizeInBytes))
        restored = restoredState (*xml);

    const auto child = (restored.isValid() ? restored : apvts.state).getChildWithName ("Learned");
    std::shared_ptr<const virelune::learn::Result> learned = treeToResult (child);
    if (learned != nullptr && ! virelune::learn::isUsable (*learned))
    {
        learned = nullptr;
        if (! restored.isValid())
            apvts.state.removeChild (child, nullptr);
    }
    const float breath = learned != nullptr ? learned->sBreath : 0.03f;

    if (restored.isValid())
        apvts.replaceState (restored);

    learnedBreath.store (breath);

    const juce::ScopedLock resultGuard (resultLock);
    learnedResult = std::move (learned);
    failedResult = nullptr;
}

// The tree a stored element stands for, or an invalid tree when it is not a Virelune
// state. Only what the plug-in writes comes over: the root's properties, the first
// "PARAM" child of each parameter (its value a finite number in the parameter's range,
// or the default) and the first "Learned" child when it gives a usable result, written
// out again as the result it gave. Anything else would only sit in the tree; the
// framework would even bind a parameter to any child carrying its "id".
juce::ValueTree VireluneProcessor::restoredState (const juce::XmlElement& root) const
{
    const auto type = apvts.state.getType();
    if (! root.getTagName().equalsIgnoreCase (type.toString()))
        return {};

    juce::ValueTree tree (type);
    juce::NamedValueSet properties;
    properties.setFromXmlAttributes (root);
    for (const auto& property : properties)
        tree.setProperty (property.name, property.value, nullptr);
    canonicaliseProperties (tree);

    juce::Array<const juce::RangedAudioParameter*> seen;
    bool learnedSeen = false;

    for (const auto* child : root.getChildIterator())
    {
        if (child->getTagName() == "PARAM")
        {
            const auto* parameter = apvts.getParameter (child->getStringAttribute ("id"));
            if (parameter == nullptr || seen.contains (parameter))
                continue;
            seen.add (parameter);

            auto entry = juce::ValueTree::fromXml (*child);
            entry.removeAllChildren (nullptr);
            if (entry.hasProperty ("value"))
            {
                const auto& range = parameter->getNormalisableRange();
                const auto number = stored::storedNumber (entry.getProperty ("value"));
                const double value = number && std::isfinite (*number)
                                         ? std::clamp (*number, (double) range.start, (double) range.end)
                                         : (double) parameter->convertFrom0to1 (parameter->getDefaultValue());
                entry.setProperty ("value", value, nullptr);
            }
            tree.appendChild (entry, nullptr);
        }
        else if (child->getTagName() == "Learned" && ! learnedSeen)
        {
            learnedSeen = true;
            const auto result = treeToResult (juce::ValueTree::fromXml (*child));
            if (result != nullptr && virelune::learn::isUsable (*result))
                tree.appendChild (resultToTree (*result), nullptr);
        }
    }

    // A parameter the stored state does not hold (one added in a later version) keeps
    // its current value. Left to the framework, the child it adds for it would carry
    // no value and so set the parameter to its default.
    for (const char* id : virelune::ids::all)
    {
        const auto* parameter = apvts.getParameter (id);
        if (parameter == nullptr || seen.contains (parameter))
            continue;
        juce::ValueTree entry ("PARAM");
        entry.setProperty ("id", id, nullptr);
        entry.setProperty ("value", apvts.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (entry, nullptr);
    }
    return tree;
}
