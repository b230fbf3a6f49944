#pragma once

#include "processor/VireluneProcessor.h"
#include "screens/CurveImage.h"
#include "screens/EqAxes.h"
#include "screens/EqBand.h"
#include "screens/ScreenPicture.h"
#include "screens/ScreenSurface.h"
#include "ui/ShowingCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The EQ screen, "DOUBLES EQ + FILTERS": the spectra of the dry voice and of the doubles
// bus over 20 Hz to 20 kHz, the response of the bus EQ and filters, and the EQ band,
// whose edges drag sideways and whose inside drags the gain up and down.
class EqView : public juce::Component,
               private juce::Timer
{
public:
    static constexpr int bandCount = eqscreen::bandCount;
    static constexpr float floorDb = -140.0f;
    // Host blocks can be longer than a timer tick: the curves hold this long without a
    // new spectrum before they sink.
    static constexpr double holdMs = 150.0;

    explicit EqView (VireluneProcessor& p);
    ~EqView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // One tick of the displays at a time in milliseconds.
    void refresh (double nowMs);
    // What is shown copied, and the spectra moved in the picture to the displays now,
    // returning the area to repaint (all of it when the picture must be drawn whole at the
    // next paint).
    juce::RectangleList<int> advance();

    // The picture the last paint copied, in device pixels from the device's origin, and
    // its spectra drawn whole (for tests: a tick's picture must match it).
    const juce::Image& picture() const noexcept { return keptPicture.getPicture(); }
    const juce::AffineTransform& pictureTransform() const noexcept { return keptPicture.getTransform(); }
    void redrawWholeInPlace();

    // The plot of a screen w by h and its axes.
    using Geometry = eqscreen::Axes;
    static Geometry geometryFor (float w, float h) noexcept { return Geometry::of (w, h); }

    static float bandFrequency (int band) noexcept;
    static float tiltDb (int band) noexcept;

    // Where a display moves in one tick towards its target: quickly up, slowly down.
    static float stepTowards (float display, float target) noexcept;

    // The display of one band in dB over a running sum of its neighbours' powers.
    static void smooth (const float (&values)[bandCount], float (&out)[bandCount]) noexcept;

    enum class Target { none, low, high, gain };
    // What a press at x takes: an edge within 10 px (the nearer; a tie takes the high
    // one), else the gain strictly inside the band. Inside a band too narrow to leave the
    // gain room past two edges' zones, each edge reaches in only a third of the band, as
    // long as that third is wide enough to aim at.
    static Target targetAt (float mouseX, float lowX, float highX) noexcept;
    // The cursor's zones are narrower: 8 px around an edge.
    static juce::MouseCursor::StandardCursorType cursorAt (float mouseX, float lowX, float highX) noexcept;

    // The gain for a mouse y: 0.1 dB steps, -12..+12 dB.
    static float gainAt (float mouseY, const Geometry& geometry) noexcept;
    // The edge frequency for a mouse x: 20 Hz left of the plot, 20 kHz right of it.
    static float edgeFrequencyAt (float mouseX, const Geometry& geometry) noexcept;

    // "+3.5 DB", "0.0 DB", "-2.0 DB".
    static juce::String gainText (float db);
    // Right of the title: the top right corner belongs to the screen tabs.
    static juce::Rectangle<float> gainReadoutArea() noexcept { return { 240.0f, 11.0f, 86.0f, 14.0f }; }

    // The smoothed display as its curve's points, and the response's height at each band.
    static std::array<juce::Point<float>, bandCount> spectrumPoints (const float (&display)[bandCount],
                                                                      const Geometry& geometry) noexcept;
    static std::array<float, bandCount> responseYs (const virelune::Parameters& p, double rate, const Geometry& geometry);

    // What the screen is drawn with apart from the spectra (size, band, readout, response,
    // a held edge): another setup draws the whole screen again.
    struct Shown
    {
        int width = -1, height = -1;
        eqscreen::Band band;
        float gain = 0.0f;
        const juce::RangedAudioParameter* dragging = nullptr;
        std::array<float, bandCount> response {};
    };
    // Read from the parameters and the engine now; a paint draws from the copy of the
    // last tick (or resize, or mouse gesture).
    Shown shownNow() const;
    static bool sameSetup (const Shown& a, const Shown& b) noexcept;

    // The displays in dB by band, and whether a press holds a part of the band (for
    // tests).
    using Levels = float[bandCount];
    const Levels& leadLevels() const noexcept { return leadDisplay; }
    const Levels& doublesLevels() const noexcept { return doublesDisplay; }
    bool isDragging() const noexcept { return dragging != nullptr; }

private:
    // The band as drawn from the knobs' values now.
    eqscreen::Band bandNow() const;
    void storeDrawnEdges (const eqscreen::Band& band);
    void drag (juce::Point<float> mouse);
    void paintBackdrop (juce::Graphics& g, const eqscreen::Band& band) const;
    void paintOver (juce::Graphics& g, const Shown& setup) const;
    void paintLive (juce::Graphics& g, const Shown& setup);
    void build (const Shown& setup);
    // The spectra as curves in device pixels, and drawn into their images where they
    // moved since they were drawn (all of them in images just cleared).
    curves::Curve deviceCurve (const float (&display)[bandCount]) const;
    void drawSpectra (const curves::Curve& doubles, const curves::Curve& lead);

    VireluneProcessor& processor;
    float leadDisplay[bandCount];
    float doublesDisplay[bandCount];
    int lastSpectrumCount = -1;
    juce::RangedAudioParameter* eqLow = nullptr;
    juce::RangedAudioParameter* eqHigh = nullptr;
    juce::RangedAudioParameter* eqGain = nullptr;
    juce::RangedAudioParameter* dragging = nullptr;
    eqscreen::Band pressedBand; // as drawn when the part dragged was taken

    double lastFreshMs = 0.0;
    ScreenPicture keptPicture { ScreenSurface::cornerRadius };
    CurveImage doublesPlot, leadPlot;
    curves::Curve doublesDrawn, leadDrawn;
    Shown shown; // copied at the last tick, resize or mouse gesture
    Shown built; // what the picture was built with
    ShowingCheck showing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqView)
};
