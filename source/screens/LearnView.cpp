/*
 * Polls the processor six times a second and draws the LEARN screen from what the last poll
 * copied, so a paint takes no lock and reads one unchanging set of values. timerCallback stores
 * the state, the progress and shared pointers to the results in members, switches the controls to
 * suit and asks for a repaint when something shown may have changed. paint turns those members
 * into the status line and one of three bodies: the progress bar of a run, an introduction, or the
 * tables of paintResult. The texts and the spacing of the checks come from static functions of
 * their arguments alone.
 */
#include "screens/LearnView.h"

#include "editor/BrocaraLookAndFeel.h"
#include "processor/ParameterIds.h"
#include "screens/ScreenSurface.h"
#include "ui/OpaqueInside.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace
{
using virelune::learn::Check;
using virelune::learn::Result;

const char* const prompt = "PRESS LEARN IN THE HEADER, THEN PLAY A PASSAGE OF THE DRY LEAD VOICE";

juce::String rounded (double value)
{
    // Halves round away from zero: 4.5 gives "5".
    return juce::String ((juce::int64) std::llround (value));
}

juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String textOf (const std::string& text)
{
    // The bytes must be decoded as UTF-8 here: juce::String's plain const char* constructor
    // expects ASCII.
    return juce::String::fromUTF8 (text.c_str());
}

// all_of is true of an empty list, so a result without checks has to be ruled out separately or it
// would count as passed.
bool allChecksMet (const Result& result)
{
    return result.ok && ! result.checks.empty()
        && std::all_of (result.checks.begin(), result.checks.end(), [] (const Check& c) { return c.ok; });
}

// The lock is held just while the pointer is copied. The copy shares ownership, so the result
// stays alive for the caller even if the processor swaps its own pointer afterwards.
std::shared_ptr<const Result> copied (const juce::CriticalSection& lock, const std::shared_ptr<const Result>& source)
{
    const juce::ScopedLock guard (lock);
    return source;
}
} // namespace

LearnView::LearnView (VireluneProcessor& p) : processor (p)
{
    // The items must be in the box before the attachment is made: it selects one from the
    // parameter's value at once, by its place among the items present.
    learnTime.addItemList ({ "10 s", "20 s", "30 s", "60 s" }, 1);
    learnTimeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        processor.apvts, virelune::ids::learnsec, learnTime);
    learnTime.setTooltip ("How long LEARN listens to the playing voice. If a capture exists in the TAKES tab (REC), "
                          "the whole capture is used instead");
    learnTime.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    backButton.getProperties().set (BrocaraLookAndFeel::noLedProperty, true);
    backButton.setTooltip ("Puts Harmonics, S and Dynamics back to the values LEARN computed (every value stays "
                           "adjustable by hand)");
    backButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    backButton.onClick = [this] { processor.applyLearned(); };

    addAndMakeVisible (learnTime);
    addAndMakeVisible (backButton);
    opaqueinside::mark (*this, ScreenSurface::opaqueInset); // filled whole with the screen colour

    startTimerHz (6);
    timerCallback(); // the controls' states right from the first paint
}

LearnView::~LearnView()
{
    // The Timer base is destroyed after this class's members, so the ticks are stopped here, while
    // the members timerCallback uses still exist.
    stopTimer();
}

void LearnView::resized()
{
    // The box ends at 176 and the button at 416, ten short of the status text that paint starts at
    // 426.
    learnTime.setBounds (96, 6, 80, 26);
    backButton.setBounds (186, 6, 230, 26);
}

void LearnView::timerCallback()
{
    // The results, state and progress are read one after another, not as one snapshot. A result
    // that arrives between the reads is caught at the next tick, because its pointer then differs
    // from the one kept; keeping the old result alive also means a new one cannot reuse its
    // address.
    auto nowLearned = copied (processor.resultLock, processor.learnedResult);
    auto nowFailed = copied (processor.resultLock, processor.failedResult);
    const int state = processor.learnState.load();
    const bool idle = state == (int) LearnState::idle;
    learnProgress = processor.learnProgress.load();

    // While LEARN runs the progress moves: repaint on every tick.
    const bool changed = state != lastState || nowLearned != learned || nowFailed != failed || ! idle;
    // Stored only after the comparison above, so the tick on which a run ends still differs from
    // the last state and repaints once more.
    lastState = state;
    learned = std::move (nowLearned);
    failed = std::move (nowFailed);

    // Tests the member, since nowLearned was emptied by the move.
    backButton.setEnabled (learned != nullptr && idle && learned->ok);
    learnTime.setEnabled (idle);

    if (changed)
        repaint();
}

// ---- texts ----

LearnView::Line LearnView::status (LearnState state, float progress, const Result* learnedResult, const Result* failedResult)
{
    // A progress of 0.374 reads "37 %".
    const auto percent = rounded (100.0 * progress) + " %";
    if (state == LearnState::listening)
        return { "LISTENING TO THE VOICE: PLAY THE SONG  " + percent, Theme::texteEcran };
    if (state == LearnState::analysing)
        return { "ANALYSING  " + percent, Theme::texteEcran };

    // A result without a message (an older saved song, a refusal that gave none) shows
    // the prompt rather than a blank line.
    if (failedResult != nullptr && ! failedResult->message.empty())
        return { textOf (failedResult->message), Theme::corail };
    // A failed run takes precedence over an earlier learned result: even when its message is
    // empty, the prompt is shown and not the older message.
    if (failedResult == nullptr && learnedResult != nullptr && ! learnedResult->message.empty())
        return { textOf (learnedResult->message), allChecksMet (*learnedResult) ? Theme::laiton : Theme::corail };
    return { prompt, Theme::texteEcran };
}

juce::String LearnView::vibratoText (double cents)
{
    // The limit is tested before rounding: 4.0 gives "NONE", 4.3 gives "4 ct".
    return cents > 4.0 ? rounded (cents) + " ct" : juce::String ("NONE");
}

std::vector<LearnView::Row> LearnView::rows (const Result& r)
{
    const auto screenText = Theme::texteEcran;
    const auto set = Theme::laiton;
    // Values are drawn 136 right of x and 150 wide, so a row needs 286 before the next column. The
    // breath is shown as a share of 0.03: 0.015 reads "50 %".
    return {
        { 16.0f, 62.0f, "JITTER", fixed (r.jitter, 2) + " %", screenText },
        { 16.0f, 83.0f, "SHIMMER", fixed (r.shimmer, 2) + " dB", screenText },
        { 16.0f, 104.0f, "PURITY", fixed (r.hnr, 1) + " dB", screenText },
        { 16.0f, 125.0f, "VIBRATO", vibratoText (r.vibrato), screenText },
        { 316.0f, 62.0f, "RANGE", rounded (r.pitchLo) + "-" + rounded (r.pitchHi) + " Hz", screenText },
        { 316.0f, 83.0f, "SIBILANTS", r.sibSec > 0.05 ? "+" + rounded (r.sibEx) + " dB" : juce::String ("NONE"), screenText },
        { 316.0f, 104.0f, "DYNAMICS", fixed (r.dynSd, 1) + " dB", screenText },
        { 316.0f, 125.0f, "LEVEL", fixed (r.lufs, 1) + " LUFS", screenText },
        { 636.0f, 62.0f, "HARMONICS", rounded (r.sHarm) + " %", set },
        { 636.0f, 83.0f, "S", fixed (r.sSib, 1) + " dB", set },
        { 636.0f, 104.0f, "DYNAMICS", fixed (r.sDyn, 2) + " dB", set },
        { 636.0f, 125.0f, "PITCH MAX", rounded (r.sPitch) + " ct", set },
        { 636.0f, 146.0f, "BREATH", rounded (100.0 * r.sBreath / 0.03) + " %", set },
    };
}

LearnView::Line LearnView::checkLine (const Check& check)
{
    // Both verdicts are padded to six characters so the values line up in the fixed-width font.
    // The verdict comes from the check itself, not from the rounded figures: 0.704 against a
    // maximum of 0.70 prints as 0.70 and can still say FAIL.
    return { juce::String (check.ok ? "OK    " : "FAIL  ") + fixed (check.value, 2) + " " + textOf (check.unit) + "  ("
                 + (check.isMax ? "max " : "min ") + fixed (check.limit, 2) + ")",
             check.ok ? Theme::laiton : Theme::corail };
}

float LearnView::checkPitch (float height, int checks) noexcept
{
    // At a height of 228, five checks get 160 / 5 = 32 each, while three are held to 40 instead of
    // 53.3. The two lines of a check take 13 + 15 = 28, the least pitch that keeps neighbours
    // apart. Zero checks count as one, to avoid dividing by zero.
    return std::min (40.0f, (height - 62.0f - 6.0f) / (float) std::max (1, checks));
}

// ---- paint ----

void LearnView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    // Never the initial -1, because the constructor runs timerCallback before any paint.
    const auto state = (LearnState) lastState;

    g.fillAll (Theme::ecran);

    g.setFont (Theme::mono (12.0f, true));
    g.setColour (Theme::laiton);
    g.drawText ("LEARN", juce::Rectangle<float> (16.0f, 10.0f, 90.0f, 16.0f), juce::Justification::centredLeft, true);

    const auto line = status (state, learnProgress, learned.get(), failed.get());
    g.setFont (Theme::mono (10.5f, true));
    g.setColour (line.colour);
    // The right edge lies 286 short of the view's, whatever its width.
    g.drawText (line.text, juce::Rectangle<float> (426.0f, 8.0f, w - 712.0f, 22.0f), juce::Justification::centredRight, true);

    if (state != LearnState::idle)
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (16.0f, 48.0f, w - 32.0f, 8.0f, 4.0f);
        g.setColour (Theme::laiton);
        // At least 4 wide, so that a run at zero progress already shows a mark. Progress must stay
        // within 0..1 for the bar to keep to its track.
        g.fillRoundedRectangle (16.0f, 48.0f, std::max (4.0f, (w - 32.0f) * learnProgress), 8.0f, 4.0f);

        g.setFont (Theme::mono (11.0f, false));
        g.setColour (Theme::texteSecondaire);
        g.drawFittedText ("The voice is measured (natural jitter and shimmer, purity, sibilants, pitch range, dynamics), "
                          "then Harmonics, S and Dynamics are set and the result is checked on a render of your own take.",
                          juce::Rectangle<float> (16.0f, 72.0f, w - 32.0f, 60.0f).toNearestInt(),
                          juce::Justification::topLeft, 4, 1.0f);
        return;
    }

    // Only the learned result decides this: after a failed run, the tables of an earlier usable
    // result stay up below the failure message.
    if (learned == nullptr || ! learned->ok)
    {
        g.setFont (Theme::mono (11.0f, false));
        g.setColour (Theme::texteSecondaire);
        g.drawFittedText ("LEARN replaces choosing the sensitive settings by ear: it listens to the lead voice while it "
                          "plays, measures it, sets Harmonics, S and Dynamics, and checks the result. The values are "
                          "saved with the project and stay the same until you run LEARN again. Each of them can still "
                          "be changed by hand.",
                          juce::Rectangle<float> (16.0f, 48.0f, w - 32.0f, 80.0f).toNearestInt(),
                          juce::Justification::topLeft, 5, 1.0f);
        return;
    }

    paintResult (g, *learned);
}

void LearnView::paintResult (juce::Graphics& g, const Result& result)
{
    const auto h = (float) getHeight();
    const auto left = juce::Justification::centredLeft;

    g.setFont (Theme::mono (11.0f, true));
    // The cast picks the overload that takes alpha as 0..255, here about 90 %, and not the one
    // taking a 0..1 float.
    g.setColour (Theme::laiton.withAlpha ((juce::uint8) 0xe6));
    g.drawText ("MEASURED ON THE VOICE", juce::Rectangle<float> (16.0f, 40.0f, 280.0f, 16.0f), left, true);
    g.drawText ("SET", juce::Rectangle<float> (636.0f, 40.0f, 280.0f, 16.0f), left, true);
    g.drawText ("CHECKS", juce::Rectangle<float> (930.0f, 40.0f, 280.0f, 16.0f), left, true);

    for (const auto& row : rows (result))
    {
        g.setFont (Theme::mono (11.0f, false));
        g.setColour (Theme::texteSecondaire);
        g.drawText (row.label, juce::Rectangle<float> (row.x, row.y, 130.0f, 18.0f), left, true);
        g.setFont (Theme::mono (11.0f, true));
        g.setColour (row.colour);
        g.drawText (row.value, juce::Rectangle<float> (row.x + 136.0f, row.y, 150.0f, 18.0f), left, true);
    }

    g.setFont (Theme::mono (10.0f, false));
    g.setColour (Theme::texteSecondaire);
    g.drawFittedText ("Marks on the knobs show the learned values; the arc turns red beyond the advised zone.",
                      { 636, 175, 270, 44 }, juce::Justification::topLeft, 3, 1.0f);
    g.drawFittedText ("A criterion not met stays in red: LEARN never hides it. The coherence limit is provisional.",
                      { 16, 160, 560, 30 }, juce::Justification::topLeft, 2, 1.0f);

    const float pitch = checkPitch (h, (int) result.checks.size());
    for (size_t i = 0; i < result.checks.size(); ++i)
    {
        const auto& check = result.checks[i];
        // With a pitch of 32 the third check starts at 60 + 2 * 32 = 124.
        const float y = 60.0f + (float) i * pitch;
        g.setFont (Theme::mono (10.0f, false));
        g.setColour (Theme::texteSecondaire);
        g.drawText (textOf (check.name), juce::Rectangle<float> (930.0f, y, 340.0f, 13.0f), left, true);
        const auto line = checkLine (check);
        g.setFont (Theme::mono (11.0f, true));
        g.setColour (line.colour);
        g.drawText (line.text, juce::Rectangle<float> (930.0f, y + 13.0f, 340.0f, 15.0f), left, true);
    }
}
