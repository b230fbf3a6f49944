/*
 * Opens a processor's editor in a temporary home folder, drives components with synthetic mouse
 * events and records what a parameter listener hears. The rig redirects the environment before it
 * builds the processor and puts it back once editor and processor are gone. Mouse calls the
 * target's handlers directly, on a clock of its own, whereas messages posted to the queue arrive
 * only when pumpMessages runs. HostLog files callbacks by parameter index and translates an ID
 * when it is asked for counts.
 */
#include "plugin_support/EditorRig.h"

#include "plugin_support/WindowManager.h"

namespace juce
{
// The framework's own step of its message loop (the loops that wait for a time are
// compiled only with modal loops, which a plug-in leaves off).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testplugin
{

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // The queue is drained before the clock is checked, so 0 milliseconds still gives one full
    // pass. With a longer time it is drained again after each 2 ms sleep, which catches messages
    // posted meanwhile.
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        wakeForQueuedDisplayEvents();
        if (milliseconds > 0)
            juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}

juce::String preferencesText (const juce::String& scale, const juce::String& fit, const juce::String& compact)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [key, value] : { std::pair { "scale", scale }, std::pair { "fit", fit }, std::pair { "compact", compact } })
    {
        if (value.isEmpty())
            continue;
        auto* entry = root.createNewChildElement ("VALUE");
        entry->setAttribute ("name", key);
        entry->setAttribute ("val", value);
    }
    return root.toString();
}

std::map<juce::String, juce::String> preferencesIn (const juce::File& file)
{
    std::map<juce::String, juce::String> values;
    // A file that is not valid XML parses to null and gives an empty map, like a missing one. When
    // a name occurs twice, the later value wins.
    if (const auto xml = juce::parseXML (file))
        for (const auto* entry : xml->getChildWithTagNameIterator ("VALUE"))
            values[entry->getStringAttribute ("name")] = entry->getStringAttribute ("val");
    return values;
}

juce::File EditorRig::preferencesFile() const
{
    return home.getChildFile (".config").getChildFile ("Korvane Studio").getChildFile ("Virelune.settings");
}

EditorRig::EditorRig (const std::function<void (VireluneProcessor&)>& before, const juce::String& preferences)
    : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("virelune-home", {}, false)),
      previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
      previousConfig (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
{
    home.createDirectory();
    // Both variables are set before the processor and editor are constructed, so that paths they
    // derive from the environment lie in the fresh folder.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    if (preferences.isNotEmpty())
    {
        // The folder must exist before the file can be written; createDirectory also makes the
        // missing levels above it.
        preferencesFile().getParentDirectory().createDirectory();
        preferencesFile().replaceWithText (preferences);
    }

    processor = std::make_unique<VireluneProcessor>();
    if (before)
        before (*processor);
    editor.reset (dynamic_cast<VireluneEditor*> (processor->createEditor()));
}

EditorRig::~EditorRig()
{
    // The processor is told first, so that it keeps no pointer to the editor. The editor then goes
    // before the processor it was created from, and the folder is deleted once neither can write
    // to it.
    processor->editorBeingDeleted (editor.get());
    editor.reset();
    processor.reset();
    home.deleteRecursively();
    setenv ("HOME", previousHome.toRawUTF8(), 1);
    // An empty previous value counts as unset, so the variable is removed rather than left behind
    // as an empty string.
    if (previousConfig.isEmpty())
        unsetenv ("XDG_CONFIG_HOME");
    else
        setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
}

HostLog::HostLog (juce::AudioProcessor& p) : processor (p)
{
    processor.addListener (this);
}

HostLog::~HostLog()
{
    // The log refers to the processor here, so it has to be destroyed before the processor is.
    processor.removeListener (this);
}

namespace
{
int indexOf (juce::AudioProcessor& processor, const char* paramId)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == paramId)
            return p->getParameterIndex();
    // No parameter has index -1, so `of` reports all zeros for an unknown ID, just as for a
    // parameter that was never touched.
    return -1;
}
} // namespace

HostLog::Counts HostLog::of (const char* paramId) const
{
    const auto it = counts.find (indexOf (processor, paramId));
    return it == counts.end() ? Counts {} : it->second;
}

int HostLog::totalChanges() const
{
    int n = 0;
    for (const auto& [index, c] : counts)
        n += c.changes;
    return n;
}

int HostLog::totalGestures() const
{
    int n = 0;
    // Gestures are counted by their begins, so one that is still open is included.
    for (const auto& [index, c] : counts)
        n += c.begins;
    return n;
}

void HostLog::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    ++counts[index].changes;
}

void HostLog::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    auto& c = counts[index];
    // Both flags stay set once raised. For begin, begin, end, end the second begin sets `nested`;
    // the first end closes the gesture, so the second end sets `unbalanced` too.
    c.nested = c.nested || open[index];
    open[index] = true;
    ++c.begins;
}

void HostLog::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    auto& c = counts[index];
    // `open` survives clear(), so a gesture begun before a clear can end after it without being
    // taken for unbalanced.
    c.unbalanced = c.unbalanced || ! open[index];
    open[index] = false;
    ++c.ends;
}

juce::MouseEvent Mouse::at (juce::Point<float> position, juce::ModifierKeys mods, int clicks) const
{
    // The current and mouse-down positions are the same, and so are the two times, so the event
    // reads as a mouse that has not moved.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &target, &target, time, position, time, clicks, false };
}

void Mouse::click (juce::Point<float> position, juce::ModifierKeys mods) const
{
    target.mouseDown (at (position, mods));
    // The release carries no button, unlike the releases in doubleClick; keys such as shift stay
    // in the modifiers.
    target.mouseUp (at (position, mods.withoutMouseButtons()));
}

void Mouse::doubleClick (juce::Point<float> position, juce::ModifierKeys mods)
{
    for (int clicks = 1; clicks <= 2; ++clicks)
    {
        // From the starting time of 1000000 the presses fall at 1000120 and 1000240; each release
        // shares its press's time.
        time += juce::RelativeTime::milliseconds (120);
        const auto event = at (position, mods, clicks);
        target.mouseDown (event);
        target.mouseUp (event);
        if (clicks == 2)
            target.mouseDoubleClick (event);
    }
}

void Mouse::drag (juce::Point<float> from, juce::Point<float> to, int steps)
{
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Kept before the clock moves on: every event of the drag carries this time and the point
    // `from`, against which a component measures how far and how long it was dragged.
    const auto down = time;
    const auto event = [&] (juce::Point<float> p, juce::ModifierKeys mods, bool dragged) -> juce::MouseEvent
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, time, from, down, 1, dragged };
    };

    target.mouseDown (event (from, left, false));
    for (int i = 1; i <= steps; ++i)
    {
        time += juce::RelativeTime::milliseconds (16);
        // From x = 0 to x = 100 in 4 steps, the moves land on 25, 50, 75 and 100, 16 ms apart. The
        // last one reaches `to` exactly, and the release follows at that same point and time.
        target.mouseDrag (event (from + (to - from) * ((float) i / (float) steps), left, true));
    }
    target.mouseUp (event (to, left.withoutMouseButtons(), true));
}

void Mouse::wheel (juce::Point<float> position, float deltaX, float deltaY, bool smooth, int afterMs)
{
    time += juce::RelativeTime::milliseconds (afterMs);
    // Zeroed first, so the fields not set below, such as the reversed and inertial flags, are
    // false.
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isSmooth = smooth;
    target.mouseWheelMove (at (position, {}), details);
}

} // namespace testplugin
