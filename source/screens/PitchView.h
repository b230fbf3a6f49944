#pragma once

#include "editor/RawParameter.h"
#include "editor/ShowingCheck.h"
#include "processor/VireluneProcessor.h"
#include "screens/FunctionPlot.h"
#include "screens/InkColumns.h"
#include "screens/ScreenSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The SCOPE screen: over the last four seconds, the pitch of the lead and of each double
// on a 26-semitone axis around the singer's median, with the doubles' pitch deviation
// and timing as strip charts below. Copies the engine's monitor frames into rings of
// its own at 30 Hz and paints from them.
class PitchView : public juce::Component,
                  private juce::Timer
{
public:
    static constexpr int ringSize = 1024;

    explicit PitchView (VireluneProcessor& p);
    ~PitchView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The colour of double index + 1 (index & 3), shared with the TAKES screen.
    static juce::Colour voiceColour (int index);

    // Where things go on a screen w by h.
    struct Layout
    {
        float plotWidth = 0.0f;  // W
        float right = 0.0f;      // R = 46 + W
        float available = 0.0f;  // A: the height the three panels share, from y 8
        juce::Rectangle<float> pitch, deviation, timing;
    };
    static Layout layoutFor (float w, float h) noexcept;

    // Frames in the four seconds shown, at most a ring less one.
    static int visibleFrames (double sampleRate, int hop) noexcept;

    static float midiOf (float hz) noexcept;
    static float pitchY (float midi, float medianMidi, juce::Rectangle<float> pitchPanel) noexcept;

    // "C4" for 60, "C-1" for 0.
    static juce::String noteLabel (int midi);

    // The half-range of a strip chart for the raw value of its parameter: 40, 80 or 150.
    static float stripRange (float rawValue) noexcept;

    // Legend texts: "LEAD", "DOUBLE 1 · TUBE 47", and double 2's when two are rendered.
    static juce::StringArray legendTexts (int voices, int mic1, int mic2);

    // Curves through the newest frames + 1 values of a ring whose next slot is
    // writeIndex, the newest on the right edge. The pitch curve lifts its pen where the
    // ring is below 40 Hz or off the panel; a strip curve where gateHz (when given) is.
    // As points (a lift where y is not a number), or as paths.
    static functionplot::Curve pitchPoints (const float* ring, int writeIndex, int frames, const Layout& layout, float medianMidi);
    static functionplot::Curve stripPoints (const float* ring, const float* gateHz, int writeIndex, int frames,
                                            const Layout& layout, juce::Rectangle<float> panel, float range);
    static juce::Path pitchCurve (const float* ring, int writeIndex, int frames, const Layout& layout, float medianMidi);
    static juce::Path stripCurve (const float* ring, const float* gateHz, int writeIndex, int frames,
                                  const Layout& layout, juce::Rectangle<float> panel, float range);

    VireluneProcessor& processor;
    float leadHistory[ringSize] {};
    float doubleHzHistory[2][ringSize] {};
    float centsHistory[2][ringSize] {};
    float timingHistory[2][ringSize] {};
    int writeIndex = 0;
    int lastMonitorCount = 0;
    float medianMidi = 60.0f;
    int voices = 1;

    // What the screen shows, as far as two ticks may differ: the setup it is drawn with,
    // its axis and where its curves leave ink. A tick with the same setup repaints only
    // what differs; another setup repaints the whole screen.
    struct Shown
    {
        int width = -1, height = -1, frames = -1, voices = -1, mic1 = -1, mic2 = -1;
        float deviationRange = 0.0f, timingRange = 0.0f, medianMidi = 0.0f;
        int framesCopied = 0; // lastMonitorCount: the curves are the same while it stays
        InkColumns pitchInk, deviationInk, timingInk;
    };
    Shown shownNow() const;
    static bool sameSetup (const Shown& a, const Shown& b) noexcept;
    // The curves' ink before and now (when new frames came or the axis moved), the axis
    // labels and the grid rows that moved.
    static juce::RectangleList<int> changedArea (const Shown& before, const Shown& now);
    Shown shown;

private:
    // What the curves are drawn from: while it stays, their images stay.
    struct CurvesKey
    {
        juce::AffineTransform toDevice;
        int width = -1, height = -1, frames = -1, voices = -1, framesCopied = 0, writeIndex = -1;
        float medianMidi = 0.0f, deviationRange = 0.0f, timingRange = 0.0f;
        bool operator== (const CurvesKey& o) const noexcept;
    };
    CurvesKey curvesKeyNow (const juce::AffineTransform& toDevice, int frames) const;
    void drawCurves (const CurvesKey& key, const Layout& layout);

    void paintStrip (juce::Graphics& g, juce::Rectangle<float> panel, const FunctionPlot& curves,
                     const juce::AffineTransform& toDevice, float range, const char* title, const char* unit);
    void paintLegend (juce::Graphics& g, const Layout& layout);

    // The curves of each panel, in device pixels.
    FunctionPlot pitchCurves, deviationCurves, timingCurves;
    CurvesKey curvesDrawn, stripsDrawn;
    float stripCarry = 0.5f; // device pixels the strip charts' frames lie right of their place, plus a half

    RawParameter pitchDepth, timingDepth, mic1, mic2;
    CachedLayer backdrop { ScreenSurface::cornerRadius };
    ShowingCheck showing;
    std::vector<float> medianScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchView)
};
