// The LEARN screen: its status line, the progress bar, the table of measures and
// checks, and when its controls can be used. The LEARN members of the processor are
// set directly, as the LEARN control leaves them.
#include "plugin_support/Pictures.h"
#include "plugin_support/PlayingVoice.h"
#include "screens/LearnView.h"
#include "support/LearnedResults.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using virelune::learn::Check;
using virelune::learn::Result;
using testplugin::near;

// The size the window gives every screen.
constexpr int width = 1302;
constexpr int height = 236;

// The line status() gives in idle when neither result has a message to show; the table in
// StatusLine expects it four times.
const juce::String prompt = "PRESS LEARN IN THE HEADER, THEN PLAY A PASSAGE OF THE DRY LEAD VOICE";

// Takes the result by value and moves it into the shared object, so the caller's own copy stays
// usable and later edits to it don't reach the processor.
std::shared_ptr<const Result> shared (Result r)
{
    return std::make_shared<const Result> (std::move (r));
}

// Works on a copy: withMessage (allMet, "") leaves allMet's own message as it was, and withMessage
// ({}, ...) gives a default result with only the message set.
Result withMessage (Result r, const char* message)
{
    r.message = message;
    return r;
}

// Replaces both results under one hold of resultLock, so code that takes the same lock never sees
// a new learned result beside an old failed one. A null pointer means there is no result of that
// kind.
void setResults (VireluneProcessor& processor, std::shared_ptr<const Result> learned, std::shared_ptr<const Result> failed)
{
    const juce::ScopedLock guard (processor.resultLock);
    processor.learnedResult = std::move (learned);
    processor.failedResult = std::move (failed);
}

// The view is built on a reference to the processor, so the processor must be declared first: it
// is then constructed before the view and destroyed after it.
struct LearnRig
{
    LearnRig() { view.setSize (width, height); }

    VireluneProcessor processor;
    LearnView view { processor };
};

TEST (LearnView, StatusLine)
{
    auto allMet = testlearn::usableResult();
    // The fixture comes with a check that is not met (PITCH SPREAD, row 3 in the picture test
    // below), so each one has to be set before this result can stand for "all met".
    for (auto& check : allMet.checks)
        check.ok = true;
    allMet.message = "LEARNED: ALL CHECKS MET";
    const auto oneFailed = testlearn::usableResult();
    auto refused = withMessage ({}, "NOT ENOUGH VOICE: PLAY A LONGER PASSAGE");

    // The pointers refer to the local results around this table, which must stay alive and in
    // place while the cases run.
    struct Case
    {
        LearnState state;
        float progress;
        const Result* learned;
        const Result* failed;
        juce::String text;
        juce::Colour colour;
    };
    const Result noMessage;
    const Result learnedNoMessage = withMessage (allMet, "");
    // The state is decided first: the analysing row has a learned result and still shows its
    // progress. In idle a failed result goes before a learned one, even when the failed one's
    // message is empty. Progress is rounded to a whole per cent, so 0.375 reads 38 %.
    const Case cases[] = {
        { LearnState::listening, 0.375f, nullptr, nullptr, "LISTENING TO THE VOICE: PLAY THE SONG  38 %", Theme::texteEcran },
        { LearnState::analysing, 0.5f, &allMet, nullptr, "ANALYSING  50 %", Theme::texteEcran },
        { LearnState::idle, 0.0f, nullptr, nullptr, prompt, Theme::texteEcran },
        { LearnState::idle, 0.0f, &allMet, nullptr, "LEARNED: ALL CHECKS MET", Theme::laiton },
        { LearnState::idle, 0.0f, &oneFailed, nullptr, "SOME CHECKS ARE NOT MET: SEE THE LIST", Theme::corail },
        // A failure after an earlier learned result: the failure, in coral.
        { LearnState::idle, 0.0f, &allMet, &refused, "NOT ENOUGH VOICE: PLAY A LONGER PASSAGE", Theme::corail },
        // Results without a message show the prompt, not a blank line.
        { LearnState::idle, 0.0f, nullptr, &noMessage, prompt, Theme::texteEcran },
        { LearnState::idle, 0.0f, &allMet, &noMessage, prompt, Theme::texteEcran },
        { LearnState::idle, 0.0f, &learnedNoMessage, nullptr, prompt, Theme::texteEcran },
    };
    for (const auto& c : cases)
    {
        const auto line = LearnView::status (c.state, c.progress, c.learned, c.failed);
        EXPECT_EQ (line.text, c.text);
        EXPECT_EQ (line.colour, c.colour) << c.text;
    }
}

TEST (LearnView, MeasuresAndChecksAsText)
{
    // A depth of exactly 4.0 still counts as no vibrato; 4.6 is above the threshold and is rounded
    // to whole cents.
    EXPECT_EQ (LearnView::vibratoText (4.0), "NONE");
    EXPECT_EQ (LearnView::vibratoText (4.6), "5 ct");

    // The fields are name, value, limit, whether the limit is a maximum, whether the check is met,
    // and unit. Here 0.82 is over a maximum of 0.70. The name is not part of the text, and "FAIL"
    // and "OK" are padded to the same width so that the values line up.
    const auto failedCoherence = LearnView::checkLine ({ "COHERENCE", 0.82, 0.70, true, false, "" });
    EXPECT_EQ (failedCoherence.text, "FAIL  0.82   (max 0.70)");
    EXPECT_EQ (failedCoherence.colour, Theme::corail);
    const auto metLoudness = LearnView::checkLine ({ "LOUDNESS", 3.0, 1.0, false, true, "LU" });
    EXPECT_EQ (metLoudness.text, "OK    3.00 LU  (min 1.00)");
    EXPECT_EQ (metLoudness.colour, Theme::laiton);

    // Seven rows of 26 take 182 of the 250 px, which fits under a list starting at y 60. With few
    // rows the pitch stops at 40, and a count of zero must give that too rather than a division by
    // zero.
    EXPECT_FLOAT_EQ (LearnView::checkPitch (250.0f, 7), 26.0f);
    EXPECT_FLOAT_EQ (LearnView::checkPitch (236.0f, 2), 40.0f);
    EXPECT_FLOAT_EQ (LearnView::checkPitch (236.0f, 0), 40.0f);

    auto r = testlearn::usableResult();
    r.sibSec = 0.05; // not above the threshold
    // Joining the rows into one string checks their order as well as their text. The order matters
    // because DYNAMICS appears twice, once as a measure and once as a set value.
    juce::StringArray values;
    for (const auto& row : LearnView::rows (r))
        values.add (row.label + "=" + row.value);
    EXPECT_EQ (values.joinIntoString (", "),
               "JITTER=0.83 %, SHIMMER=0.41 dB, PURITY=17.9 dB, VIBRATO=23 ct, RANGE=143-312 Hz, SIBILANTS=NONE, "
               "DYNAMICS=3.3 dB, LEVEL=-19.7 LUFS, HARMONICS=35 %, S=4.0 dB, DYNAMICS=2.25 dB, PITCH MAX=14 ct, "
               "BREATH=150 %");
}

TEST (LearnView, ProgressBarWhileListening)
{
    LearnRig rig;
    rig.processor.learnState.store ((int) LearnState::listening);
    rig.processor.learnProgress.store (0.375f);
    // Calling the timer's callback directly makes the view copy the processor's state now, without
    // a running message loop.
    rig.view.timerCallback();
    const auto picture = testplugin::paintPicture (rig.view, "learn-listening", 2.0f);

    // Brass to 16 + 0.375 x 1270 = 492.25, black after it.
    EXPECT_TRUE (near (picture.at (480.0f, 52.0f), Theme::laiton, 10)) << testplugin::hexOf (picture.at (480.0f, 52.0f));
    // The probes at 480 and 505 each stay about 12 px from the bar's end, clear of its blended
    // edge; the one at 1270 is near the end of the track at 1286.
    EXPECT_TRUE (near (picture.at (505.0f, 52.0f), juce::Colours::black, 10));
    EXPECT_TRUE (near (picture.at (1270.0f, 52.0f), juce::Colours::black, 10));
    // The status line is drawn right-aligned, ending before x 1016.
    const auto isStatusText = [] (juce::Colour p) { return near (p, Theme::texteEcran, 40); };
    EXPECT_GT (picture.count ({ 900.0f, 8.0f, 116.0f, 22.0f }, isStatusText), 20);
    EXPECT_EQ (picture.count ({ 1017.0f, 8.0f, 100.0f, 22.0f }, isStatusText), 0);

    // A paint draws what the last tick copied: the bar moves at the next tick.
    const auto paint = [&rig] { return rig.view.createComponentSnapshot (rig.view.getLocalBounds(), true, 1.0f); };
    const auto everywhere = [] (int, int) { return true; };
    const auto ticked = paint();
    rig.processor.learnProgress.store (0.75f);
    // Storing a new progress alone must not change a pixel; a paint that read the processor
    // directly would fail here.
    EXPECT_EQ (testplugin::differenceOf (ticked, paint(), everywhere).most, 0);
    rig.view.timerCallback();
    EXPECT_GT (testplugin::differenceOf (ticked, paint(), everywhere).most, 0);
}

TEST (LearnView, ControlsFollowTheStateAndTheResult)
{
    struct Case
    {
        LearnState state;
        bool hasLearned, learnedOk;
        bool backEnabled, timeEnabled;
    };
    // The back button needs both the idle state and a learned result that is ok; the learn time
    // needs only the idle state.
    const Case cases[] = {
        { LearnState::idle, false, false, false, true },
        { LearnState::idle, true, true, true, true },
        { LearnState::idle, true, false, false, true },
        { LearnState::listening, true, true, false, false },
        { LearnState::analysing, true, true, false, false },
    };
    // One rig serves all the cases, so each tick must also undo what the case before it enabled or
    // disabled.
    LearnRig rig;
    for (const auto& c : cases)
    {
        auto result = testlearn::usableResult();
        result.ok = c.learnedOk;
        setResults (rig.processor, c.hasLearned ? shared (result) : nullptr, nullptr);
        rig.processor.learnState.store ((int) c.state);
        rig.view.timerCallback();
        EXPECT_EQ (rig.view.backButton.isEnabled(), c.backEnabled) << (int) c.state << c.hasLearned << c.learnedOk;
        EXPECT_EQ (rig.view.learnTime.isEnabled(), c.timeEnabled);
        EXPECT_EQ (rig.view.lastState, (int) c.state);
        // Comparing addresses shows that the view shares the processor's result instead of holding
        // a copy of it.
        EXPECT_EQ (rig.view.learned.get(), c.hasLearned ? rig.processor.learnedResult.get() : nullptr);
    }

    // The learn time is the parameter "learnsec".
    EXPECT_EQ (rig.view.learnTime.getNumItems(), 4);
    // No case sets the parameter, so this is the text of its default value.
    EXPECT_EQ (rig.view.learnTime.getText(), "20 s");
    EXPECT_EQ (rig.view.learnTime.getBounds(), juce::Rectangle<int> (96, 6, 80, 26));
    EXPECT_EQ (rig.view.backButton.getBounds(), juce::Rectangle<int> (186, 6, 230, 26));
}

TEST (LearnView, PictureOfALearnedResultWithAFailedCheck)
{
    LearnRig rig;
    auto result = testlearn::usableResult();
    // The fixture has six checks, so this one becomes row 6, the last.
    result.checks.push_back ({ "COHERENCE", 0.82, 0.70, true, false, "" });
    setResults (rig.processor, shared (result), nullptr);
    rig.view.timerCallback();
    const auto picture = testplugin::paintPicture (rig.view, "learn-result", 2.0f);

    // Seven checks: 26 px a row from y 60; the failed ones' lines in coral, the others brass.
    const float pitch = LearnView::checkPitch ((float) height, 7);
    // A strip over the second line of a check's row, 13 px below the row's top: for row 0 it
    // covers y 73 to 88. The pitch comes from checkPitch, so the strips follow the view's own
    // spacing.
    const auto rowLine = [pitch] (int i) { return juce::Rectangle<float> (930.0f, 60.0f + (float) i * pitch + 13.0f, 200.0f, 15.0f); };
    const auto isCoral = [] (juce::Colour p) { return near (p, Theme::corail, 40); };
    const auto isBrass = [] (juce::Colour p) { return near (p, Theme::laiton, 40); };
    EXPECT_GT (picture.count (rowLine (3), isCoral), 20); // PITCH SPREAD
    EXPECT_GT (picture.count (rowLine (6), isCoral), 20); // COHERENCE
    // Row 0 is met, so it must hold no coral at all; this also shows that the strips don't catch a
    // neighbouring row's text.
    EXPECT_EQ (picture.count (rowLine (0), isCoral), 0);
    EXPECT_GT (picture.count (rowLine (0), isBrass), 20);
    // The set values in brass, the measures in the screen's text colour.
    EXPECT_GT (picture.count ({ 772.0f, 62.0f, 150.0f, 18.0f }, isBrass), 20);
    EXPECT_GT (picture.count ({ 152.0f, 62.0f, 150.0f, 18.0f }, [] (juce::Colour p) { return near (p, Theme::texteEcran, 40); }), 20);
}

TEST (LearnView, PictureWithAVoicePlaying)
{
    testplugin::ProcessorRig rig;
    testplugin::VoicePlayer (rig).play (testplugin::VoicePlayer::phraseSeconds);
    LearnView view (*rig.processor);
    view.setSize (width, height);
    view.timerCallback();
    // Playing a voice without LEARN leaves no learned result, so there is nothing for the button
    // to act on.
    EXPECT_FALSE (view.backButton.isEnabled());
    const auto picture = testplugin::paintPicture (view, "learn-voice", 2.0f);
    // The introduction, in the secondary text colour, under the controls.
    EXPECT_GT (picture.count ({ 16.0f, 48.0f, 600.0f, 40.0f }, [] (juce::Colour p) { return near (p, Theme::texteSecondaire, 40); }), 100);
}

} // namespace
