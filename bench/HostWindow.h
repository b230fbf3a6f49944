#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A host's window around the plug-in's editor, on the desktop: it takes the editor's
// size whenever the editor changes it, and it times every frame that it paints. The
// window paints each frame in one pass over all its dirty areas, from a probe under the
// editor (the first child painted) to the window's paint over its children (the last),
// so a frame's time is everything the editor and its components draw for it.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::Component& editor);
    ~HostWindow() override;

    struct Frames
    {
        int count = 0;
        double cpuSeconds = 0.0;     // the message thread's CPU time in them
        double slowestSeconds = 0.0; // of the one that took the most
    };

    // The frames painted since the last call.
    Frames takeFrames();
    // The frames since the last call to takeFrames, and their CPU time.
    int framesSoFar() const noexcept { return frames.count; }
    double paintSecondsSoFar() const noexcept { return frames.cpuSeconds; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void childBoundsChanged (juce::Component* child) override;

private:
    struct FrameStart : public juce::Component
    {
        explicit FrameStart (HostWindow& w) : window (w) {}
        void paint (juce::Graphics&) override;
        HostWindow& window;
    };

    juce::Component& editor;
    FrameStart probe { *this };
    double frameStart = -1.0;
    Frames frames;
};
