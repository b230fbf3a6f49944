// The TAKES screen: where its cards and buttons are, what its texts say, what a click
// does, and what it draws.
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/Pictures.h"
#include "plugin_support/TakeScreenRig.h"
#include "screens/PitchView.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using testplugin::hexOf;
using testplugin::near;
using testplugin::over;
using testplugin::TakeScreenRig;

constexpr float w = (float) TakeScreenRig::width;
constexpr float h = (float) TakeScreenRig::height;
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

// Sends a whole click through the rig's Mouse helper. Points are in the view's own coordinates, so
// the areas that TakeView's static functions return can be passed straight in.
void press (TakeView& view, juce::Point<float> p, juce::ModifierKeys mods = leftButton)
{
    testplugin::Mouse { view }.click (p, mods);
}

// Calls mouseMove directly with no button held, so no real pointer is needed and the view's
// hoverCard is up to date as soon as this returns.
void hover (TakeView& view, juce::Point<float> p)
{
    view.mouseMove (testplugin::Mouse { view }.at (p, {}));
}

void leave (TakeView& view)
{
    view.mouseExit (testplugin::Mouse { view }.at ({}, {}));
}

int currentTake (VireluneProcessor& processor)
{
    return (int) testplugin::valueOf (processor, virelune::ids::take);
}

// Every drift at zero: every take alike, every curve on its centre line.
void flatten (TakeScreenRig& s)
{
    s.rig.set (virelune::ids::timing, 0.0f);
    s.rig.set (virelune::ids::pitch, 0.0f);
    s.rig.set (virelune::ids::formant, 0.0f);
    // Recomputes here so that the caller finds the takes already matching the three zeros. A
    // picture needs view.update() as well, because painting uses what the last tick copied.
    s.view.recompute();
}
} // namespace

TEST (TakeViewGeometry, CardsAndButtonsSitWhereTheWindowsScreenPutsThem)
{
    // The column step is one card plus a gap of 4, so a card is 212.333 - 4 = 208.333 wide. Column
    // six starts at 14 + 5 * 212.333 = 1075.667. Rows step by 77 + 4 = 81, which puts the second
    // one at 109.
    const float cw = TakeView::columnStep (w);
    EXPECT_NEAR (cw, 212.333f, 0.001f);
    EXPECT_FLOAT_EQ (TakeView::cardHeight (h), 77.0f);

    const struct { int take; float x, y; } cards[] = { { 1, 14.0f, 28.0f }, { 6, 1075.667f, 28.0f },
                                                       { 7, 14.0f, 109.0f }, { 12, 1075.667f, 109.0f } };
    for (const auto& c : cards)
    {
        const auto area = TakeView::cardArea (c.take, w, h);
        EXPECT_NEAR (area.getX(), c.x, 0.001f) << "take " << c.take;
        EXPECT_FLOAT_EQ (area.getY(), c.y) << "take " << c.take;
        EXPECT_NEAR (area.getWidth(), 208.333f, 0.001f);
        EXPECT_FLOAT_EQ (area.getHeight(), 77.0f);
    }

    // Cards hold their left and top edges but not their right and bottom ones.
    const float firstRight = 14.0f + cw - 4.0f;
    // The probes sit on the edges or just beside them, and 0 means no card. Row one covers 28 up
    // to but not including 105, so y 105 misses, and row two ends the same way at 186. The x at 14
    // + cw is the first point of card 2, after the gap of 4.
    const struct { float x, y; int card; } hits[] = {
        { 100.0f, 109.0f, 7 }, { 14.0f, 28.0f, 1 }, { firstRight - 0.01f, 28.0f, 1 }, { firstRight, 28.0f, 0 },
        { 14.0f + cw, 28.0f, 2 }, { 100.0f, 105.0f, 0 }, { 100.0f, 186.0f, 0 }, { 13.9f, 50.0f, 0 },
        { 1075.667f + 208.0f, 185.9f, 12 },
    };
    for (const auto& hit : hits)
        EXPECT_EQ (TakeView::cardAt ({ hit.x, hit.y }, w, h), hit.card) << hit.x << ", " << hit.y;

    EXPECT_EQ (TakeView::recArea (h), juce::Rectangle<float> (14.0f, 200.0f, 100.0f, 26.0f));
    EXPECT_EQ (TakeView::clearArea (h), juce::Rectangle<float> (120.0f, 200.0f, 72.0f, 26.0f));
    EXPECT_EQ (TakeView::exportArea (h), juce::Rectangle<float> (198.0f, 200.0f, 104.0f, 26.0f));
}

TEST (TakeViewTexts, ClockCountsWholeSecondsInSixtyFourBits)
{
    // Seconds are cut, not rounded: 59.999 stays at 00:59. Minutes never roll over into hours, so
    // 3725 s is 62:05. For 1.0e12 s the minutes are 16666666666, more than 32 bits hold, with 40 s
    // left over. Negative, NaN and infinite times read as 00:00.
    const struct { double seconds; const char* text; } cases[] = {
        { 75.9, "01:15" }, { 6000.0, "100:00" }, { 0.0, "00:00" }, { 59.999, "00:59" }, { 3725.0, "62:05" },
        { 1.0e12, "16666666666:40" }, { -3.0, "00:00" }, { std::nan (""), "00:00" }, { HUGE_VAL, "00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TakeView::clock (c.seconds), c.text) << c.seconds;

    // 96000 samples at 48 kHz are 2 s. A rate of zero must give 0 and not the infinity a plain
    // division would produce.
    EXPECT_DOUBLE_EQ (TakeView::secondsOf (96000.0, 48000.0), 2.0);
    EXPECT_DOUBLE_EQ (TakeView::secondsOf (96000.0, 0.0), 0.0);
}

TEST (TakeViewTexts, NumbersOfTheHoverLine)
{
    // The sign is chosen after rounding to one decimal: -0.04 rounds to zero and must not show as
    // "-0.0", while -0.06 rounds to -0.1 and keeps its minus. NaN reads as zero.
    const struct { float value; const char* text; } formants[] = {
        { 0.0f, "+0.0" }, { -0.0f, "+0.0" }, { -0.04f, "+0.0" }, { 0.04f, "+0.0" }, { -0.06f, "-0.1" },
        { 0.26f, "+0.3" }, { -1.34f, "-1.3" }, { 4.0f, "+4.0" }, { std::nanf (""), "+0.0" },
    };
    for (const auto& f : formants)
        EXPECT_EQ (TakeView::formantText (f.value), f.text) << f.value;

    // Means carry six significant digits with trailing zeros dropped, so 7.835123 becomes 7.83512
    // and 12.5 stays as it is.
    EXPECT_EQ (TakeView::meanText (7.835123f), "7.83512");
    EXPECT_EQ (TakeView::meanText (0.0f), "0");
    EXPECT_EQ (TakeView::meanText (12.5f), "12.5");
}

TEST (TakeViewTexts, TitleShowsTheTenSecondsThatHoldThePlayPosition)
{
    TakeScreenRig s;
    EXPECT_EQ (s.view.title(), "TAKES  00:00 - 00:10");

    std::vector<float> silence (512, 0.0f);
    // The play position reaches the view by way of a processed block, so the play head is moved
    // first, then one silent block runs, then the view recomputes. 95 s falls in the stretch from
    // 90 to 100 s, hence 01:30 - 01:40.
    s.rig.playHead.timeInSamples = 95 * 48000;
    s.rig.process (silence.data(), 512);
    s.view.recompute();
    EXPECT_DOUBLE_EQ (s.view.windowStart, 90.0 * 48000.0);
    EXPECT_EQ (s.view.title(), "TAKES  01:30 - 01:40");
}

TEST (TakeViewTexts, HoverLinesOnePerDouble)
{
    TakeScreenRig s;
    flatten (s);
    // A voices value of 0 means one double and 1 means two, so this half expects a single line and
    // the next half a line for D1 and another for D2.
    s.rig.set (virelune::ids::voices, 0.0f);
    s.view.recompute();
    // The point lies inside card 1, which spans x 14 to 222.333 and y 28 to 105.
    hover (s.view, { 20.0f, 40.0f });
    ASSERT_EQ (s.view.hoverCard, 1);
    EXPECT_EQ (s.view.statusLine().text, "01 D1 TIMING 0MS PITCH 0CT FORMANT +0.0ST");

    s.rig.set (virelune::ids::voices, 1.0f);
    s.rig.set (virelune::ids::timing, 30.0f);
    s.view.recompute();
    // hoverText takes the take number directly, so take 12 can be read while the pointer still
    // rests on card 1.
    const auto lines = juce::StringArray::fromLines (s.view.hoverText (12));
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].startsWith ("12 D1 TIMING ")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("12 D2 TIMING ")) << lines[1];
    EXPECT_FALSE (lines[0].contains ("TIMING 0MS"));

    // The means are those of the curves.
    const auto& curves = s.view.takes[11];
    // Takes count from 1 but the array from 0, so index 11 is take 12. The mean is of absolute
    // values: with signed ones, offsets of +10 and -10 would cancel to 0 and hide the drift.
    double sum = 0.0;
    for (float v : curves.timing[0])
        sum += std::abs (v);
    EXPECT_NEAR (curves.meanTiming[0], sum / TakeView::points, 1.0e-4);
    EXPECT_LE (curves.meanTiming[0], 30.0f);

    leave (s.view);
    EXPECT_EQ (s.view.hoverCard, 0);
}

TEST (TakeViewTexts, StatusLineFollowsTheCapture)
{
    TakeScreenRig s;
    auto& capture = s.processor.capture;
    // The capture starts 3.2 s in and lasts 61.5 s, which whole seconds show as 00:03 and 01:01.
    // The last sample is inclusive, hence the first + span - 1 below.
    const auto first = (std::int64_t) (3.2 * 48000.0);
    const auto span = (std::int64_t) (61.5 * 48000.0);

    // An empty capture has its first sample at the largest integer and its last at -1. Arming
    // changes the text only while the capture is empty, and when it is both full and has gaps,
    // FULL is the one shown.
    const struct
    {
        const char* name;
        std::int64_t first, last;
        bool armed, full;
        int gaps;
        const char* text;
        bool coral;
    } cases[] = {
        { "empty", std::numeric_limits<std::int64_t>::max(), -1, false, false, 0,
          "CLICK: PICK  CTRL/CMD-CLICK: MARK\nEXPORT = DOUBLES ALONE: BLEND AND LEAD DO NOT APPLY", false },
        { "empty, armed", std::numeric_limits<std::int64_t>::max(), -1, true, false, 0, "REC: PLAY THE SONG, THEN EXPORT", true },
        { "captured", first, first + span - 1, true, false, 0, "CAPTURED 01:01 FROM 00:03", false },
        { "gaps", first, first + span - 1, false, false, 3, "CAPTURED 01:01 FROM 00:03 (GAPS)", false },
        { "full and gaps", first, first + span - 1, false, true, 3, "CAPTURED 01:01 FROM 00:03 (FULL)", false },
        // A clear seen half-way: the last sample still set, the first already reset.
        { "torn by a clear", std::numeric_limits<std::int64_t>::max(), 5000, false, false, 0,
          "CLICK: PICK  CTRL/CMD-CLICK: MARK\nEXPORT = DOUBLES ALONE: BLEND AND LEAD DO NOT APPLY", false },
        { "past an hour", 0, 6000 * 48000 - 1, false, false, 0, "CAPTURED 100:00 FROM 00:00", false },
    };
    for (const auto& c : cases)
    {
        capture.state().firstSample.store (c.first);
        capture.state().lastSample.store (c.last);
        capture.armed.store (c.armed);
        capture.state().full.store (c.full);
        capture.state().gaps.store (c.gaps);
        const auto line = s.view.statusLine();
        EXPECT_EQ (line.text, c.text) << c.name;
        EXPECT_EQ (line.colour == Theme::corail, c.coral) << c.name;
    }

    // A capture rate of 0 reads as no time rather than as infinity.
    capture.state().sampleRate.store (0.0);
    capture.state().firstSample.store (first);
    capture.state().lastSample.store (first + span - 1);
    capture.state().full.store (false);
    capture.state().gaps.store (0);
    EXPECT_EQ (s.view.statusLine().text, "CAPTURED 00:00 FROM 00:00");
    capture.state().firstSample.store (std::numeric_limits<std::int64_t>::max());
    capture.state().lastSample.store (-1);
}

// A tick repaints the screen only when what it shows changed: the takes with the song's
// ten seconds or a setting, the current take, the marks, REC and the status line.
TEST (TakeViewTexts, ATickRepaintsOnlyWhatChanged)
{
    TakeScreenRig s;
    s.view.recompute();
    // shownNow() gathers what the screen depends on into one comparable value. Recomputing with
    // nothing changed must give an equal value, or an idle screen would repaint at each tick.
    const auto quiet = s.view.shownNow();
    s.view.recompute();
    EXPECT_TRUE (s.view.shownNow() == quiet);

    // Each undo must restore exactly the state that `quiet` was taken in, because the next case
    // compares with it again. The values put back, take 1 and timing 18, are therefore the rig's
    // starting ones and must follow them if they change.
    const struct
    {
        const char* name;
        std::function<void()> change, undo;
    } cases[] = {
        { "another take", [&] { testplugin::setValue (s.processor, virelune::ids::take, 5.0f); },
          [&] { testplugin::setValue (s.processor, virelune::ids::take, 1.0f); } },
        { "a mark", [&] { s.processor.markedTakes.store (4); }, [&] { s.processor.markedTakes.store (0); } },
        { "REC armed", [&] { s.processor.capture.armed.store (true); }, [&] { s.processor.capture.armed.store (false); } },
        { "more drift", [&] { s.rig.set (virelune::ids::timing, 40.0f); }, [&] { s.rig.set (virelune::ids::timing, 18.0f); } },
        { "the next ten seconds", [&] { std::vector<float> silence (512, 0.0f);
                                        // 12 s lies in the stretch from 10 to 20 s, so the window
                                        // moves on by one. Going back to sample 0 returns it to
                                        // the first.
                                        s.rig.playHead.timeInSamples = 12 * 48000;
                                        s.rig.process (silence.data(), 512); },
          [&] { std::vector<float> silence (512, 0.0f);
                s.rig.playHead.timeInSamples = 0;
                s.rig.process (silence.data(), 512); } },
    };
    for (const auto& c : cases)
    {
        c.change();
        s.view.recompute();
        EXPECT_FALSE (s.view.shownNow() == quiet) << c.name;
        c.undo();
        s.view.recompute();
        EXPECT_TRUE (s.view.shownNow() == quiet) << c.name;
    }

    // A capture growing by a second shows in the status line.
    auto& capture = s.processor.capture;
    // Samples 0 to 143999 are exactly 3 s. Ending at 144100 makes about 3.002 s, which still reads
    // 00:03, so nothing may change. Ending at 191999 reaches 4 s, and the text moves.
    capture.state().firstSample.store (0);
    capture.state().lastSample.store (48000 * 3 - 1);
    const auto three = s.view.shownNow();
    capture.state().lastSample.store (48000 * 3 + 100);
    EXPECT_TRUE (s.view.shownNow() == three);
    capture.state().lastSample.store (48000 * 4 - 1);
    EXPECT_FALSE (s.view.shownNow() == three);
    capture.state().firstSample.store (std::numeric_limits<std::int64_t>::max());
    capture.state().lastSample.store (-1);
}

TEST (TakeViewTexts, TakesAlikeOnlyWithoutDrift)
{
    // Each drift is held against its own limit: timing and pitch must stay under 0.5 and formant
    // under 2. The limit itself already counts as drift, and small values do not add up, since 0.4
    // ms with 0.3 ct is still alike.
    const struct { float formant, timing, pitch; bool alike; } cases[] = {
        { 0.0f, 0.4f, 0.3f, true }, { 0.0f, 0.5f, 0.3f, false }, { 0.0f, 0.0f, 0.5f, false },
        { 1.9f, 0.0f, 0.0f, true }, { 2.0f, 0.0f, 0.0f, false },
    };
    TakeScreenRig s;
    for (const auto& c : cases)
    {
        s.rig.set (virelune::ids::formant, c.formant);
        s.rig.set (virelune::ids::timing, c.timing);
        s.rig.set (virelune::ids::pitch, c.pitch);
        s.view.recompute();
        EXPECT_EQ (s.view.takesAlike, c.alike) << c.formant << " % " << c.timing << " ms " << c.pitch << " ct";
    }

    // The advice is wrapped inside its box, whole.
    const auto box = TakeView::alikeBox (w, h);
    EXPECT_NEAR (box.getX(), 14.0f + 2.0f * TakeView::columnStep (w) + 30.0f, 0.01f);
    EXPECT_FLOAT_EQ (box.getY(), 42.0f);
    auto glyphs = TakeView::alikeText (w, h);
    juce::String shown;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        shown << glyph.getCharacter();
        // Only visible glyphs have to lie in the box, since a space left at the end of a wrapped
        // line may hang outside it.
        if (! glyph.isWhitespace())
        {
            EXPECT_TRUE (box.contains (glyph.getBounds())) << glyph.getBounds().toString();
        }
    }
    // Wrapping can change the spaces, so both sides are compared without them. Any letter lost by
    // text that was cut short still shows up here.
    EXPECT_EQ (shown.removeCharacters (" "), juce::String (TakeView::alikeAdvice).removeCharacters (" "));
}

TEST (TakeViewClicks, CardsPickOrMark)
{
    TakeScreenRig s;
    // Marks are a bit mask in which take n owns bit n - 1, so take 3 is 1 << 2 and take 9 is 1 <<
    // 8.
    auto& marks = s.processor.markedTakes;
    const auto centreOf = [] (int take) { return TakeView::cardArea (take, w, h).getCentre(); };

    // A right click marks without picking: the current take stays at 1. A plain left click does
    // the reverse, and a Ctrl-click toggles the mark like the right button.
    press (s.view, centreOf (3), rightButton);
    EXPECT_EQ (marks.load(), 1 << 2);
    EXPECT_EQ (currentTake (s.processor), 1);

    press (s.view, centreOf (3));
    EXPECT_EQ (currentTake (s.processor), 3);
    EXPECT_EQ (marks.load(), 1 << 2) << "a pick keeps the mark";

    press (s.view, centreOf (9), leftButton.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (marks.load(), (1 << 2) | (1 << 8));
    // Take 3 is already marked, so this second toggle clears its bit and leaves only that of take
    // 9.
    press (s.view, centreOf (3), leftButton.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (marks.load(), 1 << 8);
    EXPECT_EQ (currentTake (s.processor), 3);

    // Between the cards nothing happens, and the message goes.
    s.view.message = "CANNOT USE THAT FOLDER";
    // y 106 falls in the gap between the rows, which runs from 105 to 109. Even a click that hits
    // no card clears the message.
    press (s.view, { 100.0f, 106.0f });
    EXPECT_EQ (marks.load(), 1 << 8);
    EXPECT_EQ (currentTake (s.processor), 3);
    EXPECT_TRUE (s.view.message.isEmpty());
}

TEST (TakeViewClicks, MarksChooseWhatExportWrites)
{
    // Marked takes come out in ascending order whatever the current take is. With no mark the
    // current take is exported, held to at most 12, so 40 gives 12. Bit 12 would be a thirteenth
    // take: it is ignored and the current take is used.
    EXPECT_EQ (TakeView::takesToExport ((1 << 8) | (1 << 1), 7), (std::vector<std::int32_t> { 2, 9 }));
    EXPECT_EQ (TakeView::takesToExport (0, 7), (std::vector<std::int32_t> { 7 }));
    EXPECT_EQ (TakeView::takesToExport (0, 40), (std::vector<std::int32_t> { 12 }));
    EXPECT_EQ (TakeView::takesToExport (1 << 12, 5), (std::vector<std::int32_t> { 5 })) << "only 12 takes";

    TakeScreenRig s;
    // Gives the text of the menu's first entry, or an empty string if that entry is not a section
    // header, so a missing header fails the comparison below. The menu is kept in a local because
    // the iterator walks over it.
    const auto header = [&s]
    {
        const auto menu = s.view.exportMenu();
        juce::PopupMenu::MenuItemIterator items (menu);
        return items.next() && items.getItem().isSectionHeader ? items.getItem().text : juce::String();
    };
    s.processor.markedTakes.store ((1 << 1) | (1 << 8));
    EXPECT_EQ (header(), "EXPORT 2 MARKED TAKES");
    s.processor.markedTakes.store (1 << 4);
    EXPECT_EQ (header(), "EXPORT 1 MARKED TAKE");
    s.processor.markedTakes.store (0);
    EXPECT_EQ (header(), "EXPORT CURRENT TAKE");

    juce::StringArray items;
    const auto menu = s.view.exportMenu();
    // Each entry is joined as its id, a space and its text, so the check pins the ids and their
    // order along with the wording.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSectionHeader)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (items.joinIntoString ("|"), "1 Mix of the doubles (one stereo file per take)|"
                                           "2 Each double separately (one file per double)|3 Mix + each double");
}

TEST (TakeViewClicks, RecStartsTheCaptureThreadOnceAndClearEmptiesTheCapture)
{
    TakeScreenRig s;
    auto& capture = s.processor.capture;
    const auto rec = TakeView::recArea (h).getCentre();

    press (s.view, rec);
    ASSERT_TRUE (capture.armed.load());
    ASSERT_TRUE (capture.isThreadRunning());
    // The thread id is kept to tell a thread that kept running from one stopped and started again:
    // after disarming and arming once more it must be the same.
    const auto thread = capture.getThreadId();
    press (s.view, rec);
    EXPECT_FALSE (capture.armed.load());
    EXPECT_TRUE (capture.isThreadRunning()) << "disarming never stops it";
    press (s.view, rec);
    EXPECT_TRUE (capture.armed.load());
    EXPECT_EQ (capture.getThreadId(), thread);

    // Nothing captured: CLEAR and EXPORT do nothing, and no menu opens.
    press (s.view, TakeView::exportArea (h).getCentre());
    // dismissAllActiveMenus() returns true if a menu was open, so false proves that the click on
    // EXPORT opened none. REC is armed here, but no sample has been captured.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // The assertion makes sure that there is something to clear. Without it the check on
    // lastSample could pass on a capture that was empty all along.
    ASSERT_TRUE (s.capture (1.0, 1.0));
    press (s.view, TakeView::clearArea (h).getCentre());
    EXPECT_LT (capture.state().lastSample.load(), 0);
    EXPECT_TRUE (capture.armed.load()) << "CLEAR keeps REC armed";
}

namespace
{
testplugin::Picture paintScreen (TakeView& view, const juce::String& name)
{
    return testplugin::paintPicture (view, name, 2.0f, Theme::ecran);
}

// A bright pixel of about the hue of `colour`: the curves' colours blend with the dark
// screen at their edges, which keeps the ratios of their channels.
bool isHue (juce::Colour c, juce::Colour colour)
{
    // Dark pixels are refused because their ratios are coarse, and this also keeps the division by
    // the pixel's red away from zero. For example, (220, 150, 80) dimmed to (132, 90, 48) keeps
    // green/red at 0.68 and blue/red at 0.36, so it still matches.
    if (c.getRed() < 110)
        return false;
    const auto ratio = [] (int a, int b) { return (float) a / (float) b; };
    return std::abs (ratio (c.getGreen(), c.getRed()) - ratio (colour.getGreen(), colour.getRed())) < 0.06f
        && std::abs (ratio (c.getBlue(), c.getRed()) - ratio (colour.getBlue(), colour.getRed())) < 0.08f;
}

bool copper (juce::Colour c)
{
    return isHue (c, PitchView::voiceColour (1));
}
} // namespace

TEST (TakeViewPicture, CardsButtonsAndLamp)
{
    TakeScreenRig s;
    s.rig.set (virelune::ids::voices, 0.0f);
    s.rig.set (virelune::ids::take, 4.0f);
    // Take 4 is both current and marked, take 9 only marked, and take 5 neither, so the outline
    // and the tick can be told apart below.
    s.processor.markedTakes.store ((1 << 3) | (1 << 8));
    s.view.update();
    const auto picture = paintScreen (s.view, "takes-screen");

    // The lamp of REC, off: the coral darkened, under the glare (white at 0x0d fading
    // from the top left corner). Probed below the scan line at y 213.
    const juce::Point<float> lamp { 26.5f, 214.5f };
    const float glareEnd = 0.4f * w;
    // Projects the lamp onto the glare's line from the top left corner to (0.4 w, h): 0 at the
    // corner, 1 at the far end. The white's alpha falls from 13/255 to nothing along it, so
    // half-way it would be about 0.025.
    const float along = (lamp.x * glareEnd + lamp.y * h) / (glareEnd * glareEnd + h * h);
    const auto underGlare = [&] (juce::Colour c) { return over (juce::Colours::white.withAlpha (0x0d / 255.0f * (1.0f - along)), c); };
    EXPECT_TRUE (near (picture.at (lamp), underGlare (juce::Colour (0xff421811)), 2)) << hexOf (picture.at (lamp));

    // The current card is brass, the others grey glass: a point of the card clear of
    // its curves, where the glare is about the same.
    const auto inCard = [] (int take) { return TakeView::cardArea (take, w, h).getPosition() + juce::Point<float> (3.0f, 44.0f); };
    // Red minus blue measures how warm a pixel is, which the white glare hardly alters. Cards 3
    // and 4 are neighbours, so the glare on them differs little.
    const auto current = picture.at (inCard (4)), other = picture.at (inCard (3));
    EXPECT_GT ((int) current.getRed() - (int) current.getBlue(), (int) other.getRed() - (int) other.getBlue() + 8)
        << hexOf (current) << " " << hexOf (other);
    // Its outline is brass, 1.8 px.
    const auto edge = picture.at (TakeView::cardArea (4, w, h).getCentreX(), TakeView::cardArea (4, w, h).getBottom() - 0.5f);
    EXPECT_EQ (testplugin::nearest (edge, { Theme::laiton, Theme::grille, Theme::ecran }), Theme::laiton) << hexOf (edge);

    // The marked cards carry the coral tick, the others none.
    const auto tickArea = [] (int take)
    {
        const auto card = TakeView::cardArea (take, w, h);
        return juce::Rectangle<float> (card.getRight() - 18.0f, card.getY() + 3.0f, 13.0f, 10.0f);
    };
    const auto coral = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 120 && c.getBlue() < 100; };
    EXPECT_GT (picture.count (tickArea (4), coral), 10);
    EXPECT_GT (picture.count (tickArea (9), coral), 10);
    EXPECT_EQ (picture.count (tickArea (5), coral), 0);

    // One double: the curves of double 1 only, brass, and no copper anywhere on the cards.
    const auto brass = [] (juce::Colour c) { return isHue (c, PitchView::voiceColour (0)); };
    // Cards 1 and 12 are opposite corners of the grid, so their union covers all twelve. Copper is
    // the colour of the second double, which must leave no pixel there.
    const auto cards = TakeView::cardArea (1, w, h).getUnion (TakeView::cardArea (12, w, h));
    EXPECT_GT (picture.count (cards, brass), 1000);
    EXPECT_EQ (picture.count (cards, copper), 0);

    s.processor.capture.armed.store (true);
    s.view.update();
    const auto armed = paintScreen (s.view, "takes-screen-armed");
    EXPECT_TRUE (near (armed.at (lamp), underGlare (Theme::corail), 2)) << hexOf (armed.at (lamp));
}

TEST (TakeViewPicture, TwoDoublesHoverAndTheAlikeOverlay)
{
    TakeScreenRig s;
    s.rig.set (virelune::ids::voices, 1.0f);
    s.rig.set (virelune::ids::timing, 40.0f);
    s.view.update();
    // The hover comes after update() and is painted with no further tick, so the gesture itself
    // has to copy what the paint shows.
    hover (s.view, TakeView::cardArea (5, w, h).getCentre());
    const auto hovered = paintScreen (s.view, "takes-screen-hover");
    EXPECT_GT (hovered.count (TakeView::cardArea (5, w, h), copper), 40);
    // The two hover lines fill the status line.
    const juce::Rectangle<float> statusArea (316.0f, 198.0f, 976.0f, 30.0f);
    const auto ink = [] (juce::Colour c) { return c.getBrightness() > 0.5f; };
    // The status area is 30 high. Its upper and lower 15 are counted apart, so that one long line
    // could not pass for two.
    EXPECT_GT (hovered.count (statusArea.withHeight (15.0f), ink), 100);
    EXPECT_GT (hovered.count (statusArea.withTrimmedTop (15.0f), ink), 100);

    // With no drift the overlay appears, and leaving the card takes away its hover lines. Both
    // come before update(), which copies them for the next paint.
    flatten (s);
    leave (s.view);
    s.view.update();
    const auto alike = paintScreen (s.view, "takes-screen-alike");
    const auto box = TakeView::alikeBox (w, h);
    const auto laitonInk = [] (juce::Colour c) { return near (c, Theme::laiton, 60) && c.getRed() > 150; };
    EXPECT_GT (alike.count (box, laitonInk), 200);
    // The dark box: black at 0x8c over the screen.
    const auto corner = alike.at (box.getX() + 4.0f, box.getBottom() - 8.0f);
    EXPECT_LT (corner.getBrightness(), 0.06f) << hexOf (corner);
}

// A paint draws what the last tick or gesture copied, never the live state: what changed
// since shows at the next tick.
TEST (TakeViewPicture, APaintDrawsWhatTheLastTickCopied)
{
    TakeScreenRig s;
    s.view.update();
    const auto paint = [&s] { return s.view.createComponentSnapshot (s.view.getLocalBounds(), true, 1.0f); };
    const auto everywhere = [] (int, int) { return true; };
    const auto before = paint();
    s.processor.capture.armed.store (true);
    s.processor.markedTakes.store (1 << 4);
    testplugin::setValue (s.processor, virelune::ids::take, 6.0f);
    s.rig.set (virelune::ids::timing, 40.0f);
    // Four things have changed but no tick has come, so not one pixel may differ. The same
    // comparison after update() must find a difference, which shows that these changes are visible
    // at all.
    EXPECT_EQ (testplugin::differenceOf (before, paint(), everywhere).most, 0);
    s.view.update();
    EXPECT_GT (testplugin::differenceOf (before, paint(), everywhere).most, 0);
    s.processor.capture.armed.store (false);
}

// While REC waits for the song (armed, nothing captured) the status line is coral,
// whatever it says; a hovered card's numbers, a capture or REC off bring back silver.
TEST (TakeViewPicture, StatusLineIsCoralWhileRecWaitsForTheSong)
{
    TakeScreenRig s;
    s.rig.set (virelune::ids::voices, 0.0f);
    s.view.recompute();
    auto& capture = s.processor.capture;
    const char* const refusal = "NOTHING CAPTURED: ARM REC, PLAY THE SONG, THEN EXPORT"; // EXPORT with nothing captured

    // Coral needs REC armed, nothing captured and no hovered card, all together. Each silver case
    // breaks one of these, and the refusal text appears on both sides to show that the words do
    // not decide the colour.
    const struct
    {
        const char* name;
        bool armed, captured;
        const char* message;
        int hoveredCard;
        bool coral;
    } cases[] = {
        { "waiting", true, false, "", 0, true },
        { "waiting-refusal", true, false, refusal, 0, true },
        { "waiting-card-hovered", true, false, "", 5, false },
        { "captured", true, true, "", 0, false },
        { "not-armed-refusal", false, false, refusal, 0, false },
    };
    const juce::Rectangle<float> statusArea (316.0f, 198.0f, 976.0f, 30.0f);
    const auto coral = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 120 && c.getBlue() < 100; };
    // Silver is bright with more blue than red, while coral needs red above 150 and blue below
    // 100, so no pixel counts as both.
    const auto silver = [] (juce::Colour c) { return c.getBrightness() > 0.5f && c.getBlue() > c.getRed() + 8; };
    for (const auto& c : cases)
    {
        capture.armed.store (c.armed);
        capture.state().firstSample.store (c.captured ? 0 : std::numeric_limits<std::int64_t>::max());
        capture.state().lastSample.store (c.captured ? 48000 * 5 - 1 : -1);
        // The message is set before the pointer moves, so the assertion on the text below also
        // shows that leaving a card does not clear it, unlike a click.
        s.view.message = c.message;
        // The view is shared by the cases, so a case without a hover must leave the card
        // explicitly, or card 5 from an earlier case would stay hovered.
        if (c.hoveredCard > 0)
            hover (s.view, TakeView::cardArea (c.hoveredCard, w, h).getCentre());
        else
            leave (s.view);
        ASSERT_EQ (s.view.hoverCard, c.hoveredCard) << c.name;
        if (c.message[0] != 0)
        {
            ASSERT_EQ (s.view.statusLine().text, c.message) << c.name;
        }

        s.view.update();
        const auto picture = paintScreen (s.view, juce::String ("takes-status-") + c.name);
        const int coralInk = picture.count (statusArea, coral), silverInk = picture.count (statusArea, silver);
        // Both inks are counted, so a line drawn partly in each colour fails whichever one is
        // expected.
        if (c.coral)
        {
            EXPECT_GT (coralInk, 150) << c.name;
            EXPECT_EQ (silverInk, 0) << c.name;
        }
        else
        {
            EXPECT_EQ (coralInk, 0) << c.name;
            EXPECT_GT (silverInk, 150) << c.name;
        }
    }
    capture.armed.store (false);
    capture.state().firstSample.store (std::numeric_limits<std::int64_t>::max());
    capture.state().lastSample.store (-1);
}
