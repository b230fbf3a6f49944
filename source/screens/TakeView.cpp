/*
 * Shows how each take's doubled voices drift in timing and pitch over the stretch of song being
 * played, and handles picking, marking, capturing and exporting takes. A timer tick recomputes the
 * curves from the engine's position and settings, then compares a snapshot of the displayed values
 * with the last one to decide on a repaint. Mouse handlers change the state and store a new
 * snapshot themselves. Card areas come from the same functions for layout and for hit tests, so
 * both agree at any size.
 */
#include "screens/TakeView.h"

#include "engine/Doubler.h"
#include "ui/OpaqueInside.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

TakeView::TakeView (VireluneProcessor& p)
    : processor (p),
      take (p.apvts, virelune::ids::take),
      takeParameter (p.apvts.getParameter (virelune::ids::take))
{
    chooseFolder = [this] { launchFolderChooser(); };
    setMouseCursor (juce::MouseCursor::NormalCursor);
    opaqueinside::mark (*this, ScreenSurface::opaqueInset);
    startTimerHz (8);
    // Must run before the snapshot below, which copies the curves and ranges computed here; the
    // first tick then has real values to compare with.
    recompute();
    shown = shownNow();
}

TakeView::~TakeView()
{
    stopTimer();
    chooser.reset(); // an open dialog goes with it, and its callback is never made
}

void TakeView::timerCallback()
{
    // A hidden screen computes nothing. Once showing again, it catches up at its next tick, about
    // 125 ms later at most.
    if (showing (*this))
        update();
}

void TakeView::update()
{
    recompute();
    // Comes before the snapshot, so that a new export status has its start time when statusLine
    // judges its age.
    noticeStatus();

    // The takes move only when the song crosses into other ten seconds or a setting
    // changes, the status line about once a second while REC captures: the screen is
    // painted again only then. Hover, clicks and messages repaint it themselves.
    auto now = shownNow();
    if (! (now == shown))
        repaint();
    shown = std::move (now);
}

void TakeView::showChange()
{
    // Storing the snapshot here keeps the next tick from seeing the same change and painting it a
    // second time. The curves are not recomputed: they stay as the last tick left them.
    shown = shownNow();
    repaint();
}

void TakeView::resized()
{
    layout = layoutFor ((float) getWidth(), (float) getHeight());
}

// Gathers the results of recompute, the hover state and the processor's current flags. A newly
// displayed value belongs both here and in Shown's operator==; otherwise a change to it alone
// causes no repaint at a tick.
TakeView::Shown TakeView::shownNow() const
{
    Shown s;
    std::copy (std::begin (takes), std::end (takes), std::begin (s.takes));
    s.voices = voices;
    s.timingRange = timingRange;
    s.pitchRange = pitchRange;
    s.takesAlike = takesAlike;
    s.title = title();
    s.current = take.index (1, numTakes);
    s.marks = processor.markedTakes.load();
    s.armed = processor.capture.armed.load();
    s.captured = capturedSpan().captured();
    s.running = exportRunning();
    s.hoverCard = hoverCard;
    s.hoverButton = hoverButton;
    const auto status = statusLine();
    s.status = status.text;
    s.statusColour = status.colour;
    return s;
}

bool TakeView::TakeCurves::operator== (const TakeCurves& other) const noexcept
{
    // Compares bytes, so a NaN equals an identical NaN and cannot force a repaint at each tick.
    // This needs a struct of plain values without padding, whose bytes would be compared too.
    return std::memcmp (this, &other, sizeof (TakeCurves)) == 0;
}

bool TakeView::Shown::operator== (const Shown& o) const noexcept
{
    return std::equal (std::begin (takes), std::end (takes), std::begin (o.takes)) && voices == o.voices
        && timingRange == o.timingRange && pitchRange == o.pitchRange && takesAlike == o.takesAlike && title == o.title
        && current == o.current && marks == o.marks && armed == o.armed && captured == o.captured && running == o.running
        && hoverCard == o.hoverCard && hoverButton == o.hoverButton && status == o.status && statusColour == o.statusColour;
}

double TakeView::engineRate() const noexcept
{
    // The engine only ever holds a rate it serves; anything else would stretch or
    // collapse the window and the drift, so it would read as the engine's own default.
    const double fs = processor.doubler.sampleRate.load();
    return virelune::servesSampleRate (fs) ? fs : 48000.0;
}

void TakeView::recompute()
{
    const auto p = processor.readParameters (false);
    const double fs = engineRate();
    // A negative position counts as the start of the song, so the window never begins before zero.
    const double pos = (double) std::max<long long> (0, processor.doubler.position.load());

    voices = juce::jlimit (1, 2, (int) p.voices);
    timingRange = std::max (p.timing, 5.0f);
    // A setting of 10 gives 13; a setting of 3 would give 3.9 and is raised to 5, which also keeps
    // the range above zero when the drift is off.
    pitchRange = std::max (1.3f * p.pitch, 5.0f); // the largest offset the drift gives
    takesAlike = p.formant < 0.02f && p.timing < 0.5f && p.pitch < 0.5f;

    const double window = windowSeconds * fs;
    // The window jumps by whole lengths instead of following the position. With ten seconds at
    // 48000 Hz it holds 480000 samples: position 1000000 lies 2.08 windows in, so the window
    // starts at 960000, or 20 s.
    windowStart = std::floor (pos / window) * window;

    for (int t = 1; t <= numTakes; ++t)
    {
        auto& curves = takes[t - 1];
        for (int v = 0; v < 2; ++v)
        {
            double sumTiming = 0.0, sumPitch = 0.0;
            for (int j = 0; j < points; ++j)
            {
                // Dividing by points - 1 puts the first and last points exactly on the window's
                // edges, so the last point of one window is the first of the next. It needs at
                // least two points.
                const double x = windowStart + j * window / (points - 1);
                const auto r = virelune::Doubler::variationAt (p, t, v, x, fs);
                // Timing comes in samples and is kept in milliseconds: 480 samples at 48000 Hz are
                // 10 ms.
                curves.timing[v][j] = (float) (r.timing * 1000.0 / fs);
                curves.pitch[v][j] = r.pitch;
                // The means are of absolute values: offsets of -4 and +4 average to 4, where
                // signed ones would cancel to 0.
                sumTiming += std::abs ((double) curves.timing[v][j]);
                sumPitch += std::abs ((double) curves.pitch[v][j]);
            }
            curves.meanTiming[v] = (float) (sumTiming / points);
            curves.meanPitch[v] = (float) (sumPitch / points);
            // Formant has no curve, only one value, taken at the middle of the window.
            curves.formant[v] = virelune::Doubler::variationAt (p, t, v, windowStart + 0.5 * window, fs).formant;
        }
    }
}

// ---- geometry ----

float TakeView::columnStep (float w) noexcept { return (w - 28.0f) / 6.0f; }
// Two rows of cards share what the top 28 and bottom 46 units leave, each giving up 4 for a gap.
// At a height of 274 a card is 96 high and the rows start at 28 and 128.
float TakeView::cardHeight (float h) noexcept { return (h - 28.0f - 46.0f) * 0.5f - 4.0f; }

// Takes count from 1, six to a row. At a width of 628 the columns are 100 apart, so take 8 (index
// 7) lands in column 1 of row 1, its left edge at 114.
juce::Rectangle<float> TakeView::cardArea (int t, float w, float h) noexcept
{
    const float cw = columnStep (w), ch = cardHeight (h);
    const int i = t - 1;
    return { 14.0f + (float) (i % 6) * cw, 28.0f + (float) (i / 6) * (ch + 4.0f), cw - 4.0f, ch };
}

// The left and top edges are inside, the right and bottom ones outside, so two areas that touch
// never both hold a point.
bool TakeView::holds (juce::Rectangle<float> area, juce::Point<float> p) noexcept
{
    return area.getX() <= p.x && p.x < area.getRight() && area.getY() <= p.y && p.y < area.getBottom();
}

int TakeView::cardAt (juce::Point<float> p, float w, float h) noexcept
{
    for (int t = 1; t <= numTakes; ++t)
        if (holds (cardArea (t, w, h), p))
            return t;
    // Zero stands for no card, including the gaps between cards; it is free because takes start at
    // 1.
    return 0;
}

// The buttons hang from the bottom edge and keep their widths, 6 units apart, whatever the
// screen's width.
juce::Rectangle<float> TakeView::recArea (float h) noexcept { return { 14.0f, h - 36.0f, 100.0f, 26.0f }; }
juce::Rectangle<float> TakeView::clearArea (float h) noexcept { return { 120.0f, h - 36.0f, 72.0f, 26.0f }; }
juce::Rectangle<float> TakeView::exportArea (float h) noexcept { return { 198.0f, h - 36.0f, 104.0f, 26.0f }; }

TakeView::Layout TakeView::layoutFor (float w, float h)
{
    Layout l;
    for (int t = 1; t <= numTakes; ++t)
        l.cards[t - 1] = cardArea (t, w, h);
    l.cardHeight = cardHeight (h);
    l.boxWidth = columnStep (w) - 16.0f;
    // The card's height less 50 units is split between two boxes: a card 96 high has boxes of 23.
    l.boxHeight = (l.cardHeight - 50.0f) * 0.5f;
    l.rec = recArea (h);
    l.clear = clearArea (h);
    l.exportButton = exportArea (h);
    l.alike = alikeBox (w, h);
    l.alikeGlyphs = alikeText (w, h);
    return l;
}

// ---- mouse ----

void TakeView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const int card = cardAt (p, (float) getWidth(), (float) getHeight());
    const int button = holds (layout.rec, p) ? recNumber
                     : holds (layout.clear, p) ? clearNumber
                     : holds (layout.exportButton, p) ? exportNumber
                     : noButton;

    // Moving within the same card or button changes nothing shown, so only crossing into another
    // target repaints.
    if (card != hoverCard || button != hoverButton)
    {
        hoverCard = card;
        hoverButton = button;
        showChange();
    }
    setMouseCursor (card != 0 || button != noButton ? juce::MouseCursor::PointingHandCursor
                                                    : juce::MouseCursor::NormalCursor);
}

void TakeView::mouseExit (const juce::MouseEvent&)
{
    hoverCard = 0;
    hoverButton = noButton;
    showChange();
}

void TakeView::mouseDown (const juce::MouseEvent& e)
{
    // A click anywhere dismisses the last message, which is why the repaint at the end also runs
    // when no target was hit.
    message = {};
    const auto p = e.position;
    const bool usable = capturedSpan().captured() && ! exportRunning();

    if (const int card = cardAt (p, (float) getWidth(), (float) getHeight()); card != 0)
    {
        if (e.mods.isCtrlDown() || e.mods.isCommandDown() || e.mods.isRightButtonDown())
            processor.markedTakes.fetch_xor (1 << (card - 1));
        else if (takeParameter != nullptr)
            setAsGesture (*takeParameter, (float) card);
    }
    else if (holds (layout.rec, p))
    {
        processor.capture.toggleArmed(); // the first arming starts the capture thread
    }
    else if (holds (layout.clear, p))
    {
        if (usable)
            processor.capture.clear();
    }
    else if (holds (layout.exportButton, p))
    {
        if (usable)
            exportMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                        [safe = juce::Component::SafePointer<TakeView> (this)] (int result)
                                        { menuChosen (safe, result); });
    }
    showChange();
}

// ---- texts ----

juce::String TakeView::clock (double seconds)
{
    // Whole seconds toward zero, in 64 bits: a song of any length keeps its minutes.
    const auto s = std::isfinite (seconds) && seconds > 0.0 ? (std::int64_t) std::min (seconds, 9.0e15) : (std::int64_t) 0;
    // Minutes are not folded into hours: 75.9 seconds give 01:15 and 3725 give 62:05. NaN,
    // infinite and negative times read 00:00.
    return juce::String (s / 60).paddedLeft ('0', 2) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
}

juce::String TakeView::title() const
{
    const double from = secondsOf (windowStart, engineRate());
    return "TAKES  " + clock (from) + " - " + clock (from + windowSeconds);
}

double TakeView::secondsOf (double samples, double rate) noexcept
{
    // An unusable rate gives 0 instead of a division by zero, so the clock shows 00:00.
    return rate > 0.0 && std::isfinite (rate) ? samples / rate : 0.0;
}

juce::String TakeView::meanText (float value)
{
    char text[32] {};
    // Up to six significant digits without trailing zeros: 2.5 stays 2.5, and 3.0 becomes 3.
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return text;
}

juce::String TakeView::formantText (float semitones)
{
    // Rounded first, so that a small negative value shows as +0.0, not -0.0.
    float rounded = std::round (semitones * 10.0f) / 10.0f;
    // Negative zero compares equal to zero, so -0.04, rounded to -0.0, is replaced here; NaN and
    // infinity also show as +0.0.
    if (rounded == 0.0f || ! std::isfinite (rounded))
        rounded = 0.0f;
    return (rounded >= 0.0f ? "+" : "") + juce::String (rounded, 1);
}

juce::String TakeView::hoverText (int t) const
{
    const auto& curves = takes[juce::jlimit (1, numTakes, t) - 1];
    juce::StringArray lines;
    for (int v = 0; v < voices; ++v)
        lines.add (juce::String (t).paddedLeft ('0', 2) + " D" + juce::String (v + 1) + " TIMING "
                   + meanText (curves.meanTiming[v]) + "MS PITCH " + meanText (curves.meanPitch[v])
                   + "CT FORMANT " + formantText (curves.formant[v]) + "ST");
    return lines.joinIntoString ("\n");
}

TakeView::Span TakeView::capturedSpan() const noexcept
{
    Span span;
    span.last = processor.capture.state().lastSample.load();
    span.first = processor.capture.state().firstSample.load();
    return span;
}

void TakeView::noticeStatus()
{
    auto status = processor.exporter.getStatus();
    if (status != lastStatus)
    {
        // The time is taken only when the text changes, so a repeated status does not extend its
        // stay.
        lastStatus = std::move (status);
        lastStatusTime = juce::Time::getMillisecondCounter();
    }
}

TakeView::StatusLine TakeView::statusLine() const
{
    const auto status = processor.exporter.getStatus();
    // A status that differs from the last one noticed arrived since the last tick: it has no start
    // time yet and counts as fresh.
    const bool fresh = status != lastStatus || juce::Time::getMillisecondCounter() - lastStatusTime < statusShowMs;
    const bool running = exportRunning();
    const bool statusVisible = running || (status.isNotEmpty() && fresh);
    const bool armed = processor.capture.armed.load();
    const auto span = capturedSpan();

    // Coral while REC waits for the song, whatever the line says meanwhile; a hovered
    // card's numbers are read in silver.
    const bool waitingForSong = armed && ! span.captured() && hoverCard <= 0;
    const auto colour = waitingForSong ? Theme::corail : juce::Colour (0xe6b4bdd0);
    // The first text that applies wins: hovered card, message, export status, hint, then the
    // captured span. An export status stays up while the export runs, and afterwards only while
    // fresh.
    if (hoverCard > 0)
        return { hoverText (hoverCard), colour };
    if (message.isNotEmpty())
        return { message, colour };
    if (statusVisible)
        return { exportNote.isEmpty() ? status : status + "\n" + exportNote, colour };
    if (! span.captured())
        return { armed ? "REC: PLAY THE SONG, THEN EXPORT"
                       : "CLICK: PICK  CTRL/CMD-CLICK: MARK\nEXPORT = DOUBLES ALONE: BLEND AND LEAD DO NOT APPLY",
                 colour };

    const double rate = captureRate();
    // Both ends are included, hence the + 1: samples 0 to 479999 at 48000 Hz are exactly 10
    // seconds, where the plain difference would be cut to 00:09.
    auto text = "CAPTURED " + clock (secondsOf ((double) (span.last - span.first + 1), rate))
              + " FROM " + clock (secondsOf ((double) span.first, rate));
    // A full capture hides the mention of gaps: only one suffix is shown.
    if (processor.capture.state().full.load())
        text << " (FULL)";
    else if (processor.capture.state().gaps.load() > 0)
        text << " (GAPS)";
    return { text, colour };
}
