#pragma once

#include "processor/VireluneProcessor.h"
#include "screens/ScreenSurface.h"
#include "ui/RawParameter.h"
#include "ui/ShowingCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

// The TAKES screen. A grid of twelve cards, one per take value, each plotting what
// Doubler::variationAt gives for double 1 and double 2 across the 10 s block of song
// time that holds the play position: timing and pitch curves, plus the formant shift
// at the block's middle. Seeing them side by side is how a user chooses a take without
// auditioning all twelve. A plain click sets the "take" parameter; Ctrl/Cmd or the right
// button toggles the card's bit in markedTakes instead. The REC, CLEAR and EXPORT
// buttons talk to TakeCapture and the exporter, and a single status line reports the
// outcome. Everything here runs on the message thread.
class TakeView : public juce::Component,
                 private juce::Timer
{
public:
    static constexpr int numTakes = 12;
    static constexpr int points = 56;              // curve points over the ten seconds
    static constexpr double windowSeconds = 10.0;
    static constexpr juce::uint32 statusShowMs = 12000;

    // One take's display data, for double 1 and double 2.
    struct TakeCurves
    {
        float timing[2][points] {};  // ms, positive = early
        float pitch[2][points] {};   // cents
        float formant[2] {};         // semitones at the window's centre
        float meanTiming[2] {};      // mean of |timing|, ms
        float meanPitch[2] {};       // mean of |pitch|, cents

        bool operator== (const TakeCurves& other) const noexcept; // bit for bit
    };

    // The buttons, by the numbers hoverButton uses.
    enum Button
    {
        noButton = 0,
        recNumber = 1,
        clearNumber = 2,
        exportNumber = 3
    };

    explicit TakeView (VireluneProcessor& p);
    ~TakeView() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Refreshes the display data from the parameters and the song position.
    void recompute();

    // The tick's work, which the timer does while the screen shows: the display data
    // refreshed, the exporter's status noticed, and what the screen shows copied,
    // repainting it when that changed.
    void update();

    // Stores the mode and asks for the folder.
    void startExport (TakeExporter::Mode mode);

    // EXPORT's steps, which the menu and the folder chooser call back into. Tests call
    // them directly, since no dialog opens without a desktop. The callbacks hold only a
    // safe pointer: when the window has closed in the meantime they do nothing.
    juce::PopupMenu exportMenu() const;
    static void menuChosen (juce::Component::SafePointer<TakeView> view, int result);
    static void folderChosen (juce::Component::SafePointer<TakeView> view, const juce::File& folder);

    // Opens the folder chooser for startExport. The platform's dialog, owned by the
    // screen; tests put their own step here.
    std::function<void()> chooseFolder;

    // "01:15" for 75.9 s, "100:00" for 6000 s; what no song reaches (negative, not a
    // number) reads 00:00.
    static juce::String clock (double seconds);

    // "TAKES  01:30 - 01:40": the ten seconds the cards show.
    juce::String title() const;

    // Seconds in `samples` at `rate`; 0 when the rate is not a usable one.
    static double secondsOf (double samples, double rate) noexcept;

    // Geometry of a screen w by h, shared by the drawing and the hit tests.
    static float columnStep (float w) noexcept;
    static float cardHeight (float h) noexcept;
    static juce::Rectangle<float> cardArea (int take, float w, float h) noexcept;
    static int cardAt (juce::Point<float> p, float w, float h) noexcept; // 1 to 12, or 0
    static juce::Rectangle<float> recArea (float h) noexcept;
    static juce::Rectangle<float> clearArea (float h) noexcept;
    static juce::Rectangle<float> exportArea (float h) noexcept;

    // The box of the takes-alike advice over the middle columns, and its text laid out
    // in it: wrapped, never cut short.
    static juce::Rectangle<float> alikeBox (float w, float h) noexcept;
    static juce::GlyphArrangement alikeText (float w, float h);
    static constexpr const char* alikeAdvice = "RAISE TIMING, PITCH OR FORMANT TO MAKE THE TAKES DIFFER";

    // Half-open, as the cards: x0 <= x < x0 + width, y0 <= y < y0 + height.
    static bool holds (juce::Rectangle<float> area, juce::Point<float> p) noexcept;

    // The lines shown while a card is hovered: "01 D1 TIMING 7.83512MS PITCH 4CT FORMANT +0.5ST".
    juce::String hoverText (int take) const;

    // A mean in the framework's default form, six significant digits ("7.83512", "0").
    static juce::String meanText (float value);
    // One decimal with its sign ("+0.0", "-1.3"), never "+-0.0".
    static juce::String formantText (float semitones);

    // The status line as things are now. The exporter's status shows for 12 s from when
    // a tick noticed it, and a status no tick has noticed yet is new: it shows.
    struct StatusLine
    {
        juce::String text;
        juce::Colour colour;
    };
    StatusLine statusLine() const;

    // The capture span read without the capture lock: last before first, so that a
    // CLEAR or a new capture in between reads as nothing captured, never as a span.
    struct Span
    {
        std::int64_t first = 0;
        std::int64_t last = -1;
        bool captured() const noexcept { return last >= 0 && first <= last; }
    };
    Span capturedSpan() const noexcept;

    // The takes an export writes: the marked ones ascending, or else `current`.
    static std::vector<std::int32_t> takesToExport (std::int32_t marks, int current);
    static int markedCount (std::int32_t marks) noexcept;

    VireluneProcessor& processor;
    TakeCurves takes[numTakes];
    int voices = 1;
    float timingRange = 20.0f;
    float pitchRange = 20.0f;
    double windowStart = 0.0;
    bool takesAlike = false;
    // Where the cards, the buttons and the advice lie at the screen's size: set when it is
    // resized, read by the paint and the mouse.
    struct Layout
    {
        juce::Rectangle<float> cards[numTakes];
        float cardHeight = 0.0f, boxWidth = 0.0f, boxHeight = 0.0f; // a card's curve boxes
        juce::Rectangle<float> rec, clear, exportButton;
        juce::Rectangle<float> alike;
        juce::GlyphArrangement alikeGlyphs;
    };
    static Layout layoutFor (float w, float h);
    Layout layout;
    int hoverCard = 0;
    int hoverButton = noButton;
    std::unique_ptr<juce::FileChooser> chooser;
    TakeExporter::Mode exportMode = TakeExporter::Mode::mix;
    juce::String message;
    juce::String lastStatus;
    juce::uint32 lastStatusTime = 0;
    // A second status line while the exporter's status shows: set when the export took
    // only the newest part of a capture that spans more than a snapshot holds.
    juce::String exportNote;

    // What a paint draws, copied at the last tick or gesture: a tick repaints the screen
    // only when this changed.
    struct Shown
    {
        TakeCurves takes[numTakes];
        int voices = 0;
        float timingRange = 0.0f, pitchRange = 0.0f;
        bool takesAlike = false;
        juce::String title;
        int current = 0;
        std::int32_t marks = 0;
        bool armed = false, captured = false, running = false;
        int hoverCard = 0, hoverButton = noButton;
        juce::String status;
        juce::Colour statusColour;

        bool operator== (const Shown& other) const noexcept;
    };
    Shown shownNow() const;
    Shown shown;

private:
    void launchFolderChooser();
    void exportTo (const juce::File& folder);
    // A gesture changed what the screen shows (the hover, the message): copied, repainted.
    void showChange();
    // Starts the 12 s of a status the exporter has not shown before.
    void noticeStatus();
    void paintCard (juce::Graphics& g, int take) const;
    void paintCurveBox (juce::Graphics& g, juce::Rectangle<float> box, const float (&values)[2][points],
                        float fullScale, bool current) const;
    void paintButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool lit,
                      bool enabled, juce::Colour accent, int number) const;
    void paintTakesAlike (juce::Graphics& g) const;
    bool exportRunning() const noexcept { return processor.exporter.state().running.load(); }
    double captureRate() const noexcept { return processor.capture.state().sampleRate.load(); }
    double engineRate() const noexcept;

    RawParameter take;
    CachedLayer backdrop { ScreenSurface::cornerRadius };
    ShowingCheck showing;
    juce::RangedAudioParameter* takeParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeView)
};
