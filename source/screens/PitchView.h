#pragma once

#include "processor/VireluneProcessor.h"
#include "screens/CurveImage.h"
#include "screens/ScreenPicture.h"
#include "screens/ScreenSurface.h"
#include "screens/ScrollingCurves.h"
#include "ui/RawParameter.h"
#include "ui/ShowingCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The SCOPE screen: over the last few seconds, the pitch of the lead and of each double
// on a semitone axis around the singer's median, with the doubles' pitch deviation and
// timing as strip charts below. At each tick it copies the engine's monitor frames into
// rings of its own and what the screen is drawn with (Shown), moves its curves in its
// picture, and repaints what moved; a paint copies the picture, or, where the context
// takes no picture, draws the copies live.
class PitchView : public juce::Component,
                  private juce::Timer
{
public:
    // The view keeps as many frames as the engine's monitor holds: a tick that finds more
    // new than that has lost some either way.
    static constexpr int ringSize = virelune::Doubler::monitorSize;

    explicit PitchView (VireluneProcessor& p);
    ~PitchView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // A tick: takes the frames that came, and repaints what they moved.
    void timerCallback() override;

    // The parts of a tick: the frames copied, the median followed and what is shown
    // copied; then the curves moved in the picture, returning the area to repaint (all of
    // it when the picture must be drawn whole at the next paint).
    void takeFrames();
    juce::RectangleList<int> advance();

    // The picture the last paint copied, in device pixels from the device's origin, and
    // its curves drawn whole where the ticks left them (for tests: the two must match).
    const juce::Image& picture() const noexcept { return keptPicture.getPicture(); }
    const juce::AffineTransform& pictureTransform() const noexcept { return keptPicture.getTransform(); }
    void redrawWholeInPlace();

    // The colour of double index + 1 (index & 3), shared with the TAKES screen.
    static juce::Colour voiceColour (int index);

    // Where things go on a screen w by h.
    struct Layout
    {
        float plotWidth = 0.0f;  // W
        float right = 0.0f;      // R: the plots' right edge
        float available = 0.0f;  // A: the height the three panels share
        juce::Rectangle<float> pitch, deviation, timing;
    };
    static Layout layoutFor (float w, float h) noexcept;

    // Frames in the seconds shown, at most a ring less one.
    static int visibleFrames (double sampleRate, int hop) noexcept;

    static float midiOf (float hz) noexcept;
    static float pitchY (float midi, float medianMidi, juce::Rectangle<float> pitchPanel) noexcept;

    // "C4" for 60, "C-1" for 0.
    static juce::String noteLabel (int midi);

    // The half-range of a strip chart for the raw value of its parameter: one of a few
    // steps, so that the chart's scale stays put while the value moves.
    static float stripRange (float rawValue) noexcept;

    // Legend texts: "LEAD", "DOUBLE 1 · TUBE 47", and double 2's when two are rendered.
    static juce::StringArray legendTexts (int voices, int mic1, int mic2);

    // Curves through the newest frames + 1 values of a ring whose next slot is
    // writeIndex, the newest on the right edge. The pitch curve lifts its pen where the
    // ring holds no voice or lies off the panel; a strip curve where gateHz (when given)
    // holds no voice.
    // As points (a lift where y is not a number), or as paths.
    // `wanted` (frames + 1 flags, by age), when given, leaves out the frames not flagged.
    static curves::Curve pitchPoints (const float* ring, int writeIndex, int frames, const Layout& layout, float medianMidi,
                                      const char* wanted = nullptr);
    static curves::Curve stripPoints (const float* ring, const float* gateHz, int writeIndex, int frames,
                                      const Layout& layout, juce::Rectangle<float> panel, float range,
                                      const char* wanted = nullptr);
    static juce::Path pitchCurve (const float* ring, int writeIndex, int frames, const Layout& layout, float medianMidi);
    static juce::Path stripCurve (const float* ring, const float* gateHz, int writeIndex, int frames,
                                  const Layout& layout, juce::Rectangle<float> panel, float range);

    // What the ticks took from the engine: rings of the newest frames (the next slot to
    // write in each is writeIndex), the frames counted so far, the doubles rendered, and
    // the median the axis follows.
    struct History
    {
        float lead[ringSize] {};
        float doubleHz[2][ringSize] {};
        float cents[2][ringSize] {};
        float timing[2][ringSize] {};
        int writeIndex = 0;
        int monitorCount = 0;
        int voices = 1;
        float medianMidi = 60.0f;
    };
    const History& history() const noexcept { return taken; }

    // What the screen is drawn with, apart from its curves and its axis: another setup
    // draws the whole screen again.
    struct Shown
    {
        int width = -1, height = -1, frames = -1, voices = -1, mic1 = -1, mic2 = -1;
        float deviationRange = 0.0f, timingRange = 0.0f;
    };
    // Read from the engine and the parameters now; a paint draws from the copy of the
    // last tick (or resize).
    Shown shownNow() const;
    static bool sameSetup (const Shown& a, const Shown& b) noexcept;

    // The median the pitch panel is drawn with: the axis moves by whole device rows, so
    // that its picture can move with it.
    float drawnMedian() const noexcept { return medianDrawn; }

private:
    // The whole screen for `setup` at the picture's place: its layers and every curve.
    void build (const Shown& setup);
    // The curves after a tick: moved by the frames that came and the rows the axis moved,
    // with only what that uncovers drawn again; or drawn whole.
    juce::RectangleList<int> scrollCurves();
    // Whether a pitch curve's frame (by age) came onto the pitch panel or left it as the
    // median moved from `medianBefore` to the one drawn.
    bool crossedPanelEdge (int frame, float medianBefore, const Layout& layout) const;
    void drawCurvesWhole (bool keepPlace);
    enum class Panel
    {
        pitch,
        deviation,
        timing
    };
    // Strokes the curves of one panel into its image; `only` (frames + 1 flags, by age),
    // when given, leaves out the frames not flagged.
    void strokeCurves (CurveImage& image, Panel panel, const char* only);
    // The horizontal grid lines of the pitch axis, and the labels of its notes.
    juce::RectangleList<int> placeAxis (float medianBefore);
    juce::Rectangle<float> labelsArea (float median) const;

    void paintUnder (juce::Graphics& g, bool gridToo);
    void paintAxis (juce::Graphics& g, bool linesToo);
    void paintOver (juce::Graphics& g);
    void paintLive (juce::Graphics& g);
    void paintStripUnder (juce::Graphics& g, juce::Rectangle<float> panel, float range, const char* unit);
    void paintLegend (juce::Graphics& g, const Layout& layout);

    VireluneProcessor& processor;
    History taken;

    // The curves of each panel, in device pixels.
    CurveImage pitchCurves, deviationCurves, timingCurves;
    ScrollingCurves scrolling;
    ScreenPicture keptPicture { ScreenSurface::cornerRadius };
    Shown shown; // copied at the last tick, or resize
    Shown built; // what the picture was built with
    float medianDrawn = 60.0f;

    RawParameter pitchDepth, timingDepth, mic1, mic2;
    ShowingCheck showing;
    std::vector<float> medianScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchView)
};
