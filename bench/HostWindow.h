#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A host's window around the plug-in's editor, on the desktop: it takes the editor's
// size whenever the editor changes it, and it times every frame that it paints. The
// window paints each frame in one pass over all its dirty areas, from the graphics
// context the window system asks the window's look-and-feel for (the first thing a frame
// does) to the window's paint over its children (the last), so a frame's time is
// everything the editor and its components draw for it.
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
    struct FrameStart : public juce::LookAndFeel_V4
    {
        explicit FrameStart (HostWindow& w) : window (w) {}
        std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                                                              const juce::RectangleList<int>& clip) override;
        HostWindow& window;
    };

    juce::Component& editor;
    FrameStart frameClock { *this };
    double frameStart = -1.0;
    Frames frames;
};
