/*
 * Turns a window mode into one complete set of rectangles, all in design units. compute hands the
 * mode to a Builder, which fills a single Layout group by group. Whatever a mode leaves out keeps
 * its default empty rectangle or zero diameter, and that is how a hidden component is told apart.
 * Nearly all vertical positions below the header are offsets from panelTop, so COMPACT moves the
 * panels up as a block. The free functions also settle the window's height and the scale that fits
 * a display.
 */
#include "editor/EditorLayout.h"

#include <algorithm>
#include <cmath>

namespace editorlayout
{

int designHeight (bool compact, bool tweakOpen) noexcept
{
    // COMPACT with the Tweaking panel open gives 604 - 260 + 300 = 644. The 260 must equal the
    // difference between the two values of panelTop, or the space below the panels would change
    // with COMPACT.
    return 604 - (compact ? 260 : 0) + (tweakOpen ? 300 : 0);
}

double fitScale (juce::Rectangle<int> userArea, int height) noexcept
{
    // Counted in twentieths from whole numbers, so that a scale of exactly n / 20 is
    // not lost to rounding below it.
    const double twentieths = std::min ((userArea.getWidth() - 24) * 20.0 / designWidth,
                                        (userArea.getHeight() - 70) * 20.0 / height);
    // A user area of 1920 x 1040 and a height of 604 give 23.7 twentieths across and 32.1 down;
    // the smaller is floored to 23, a scale of 1.15. On a very small display the lower limit wins,
    // so the window can then exceed the area.
    return std::max (smallestScale, std::min (largestScale, std::floor (twentieths) / 20.0));
}

int panelTop (bool compact) noexcept
{
    return compact ? 72 : 332;
}

bool isLargeWidth (int windowWidth) noexcept
{
    // width / 1600 >= 0.99, in whole numbers
    return (long long) windowWidth * 100 >= 99LL * designWidth;
}

juce::Rectangle<int> knobBounds (KnobPlace place) noexcept
{
    // A diameter of 96 with a box of 100 takes 114 x 134, while 48 with a box of 76 takes 76 x 86.
    // A knob that is not placed still yields 18 x 38, not an empty rectangle, so check placed()
    // first.
    const int width = std::max (place.boxWidth, place.diameter + 18);
    const int height = place.diameter + 38;
    return { place.centre.x - width / 2, place.centre.y - (place.diameter + 18) / 2, width, height };
}

namespace
{
using R = juce::Rectangle<int>;

// Builds one layout in placing order: the captions land in the Spec in the order the
// canvas draws them.
class Builder
{
public:
    explicit Builder (Mode m) : mode (m), top (panelTop (m.compact))
    {
        layout.spec.height = designHeight (mode.compact, mode.tweakOpen);
        // Only passed on to the painting: no position here depends on it, and range captions are
        // added to the Spec either way.
        layout.spec.large = mode.large;
    }

    Layout build()
    {
        header();
        if (! mode.compact)
            screenBand();
        mainPanels();
        layout.tweakTab = { 14, top + 223, 1572, 30 };
        if (mode.tweakOpen)
            tweakingPanel();
        // A member is not moved out on return by itself, so the move avoids copying the vectors.
        // It leaves the Builder spent: build is for one call.
        return std::move (layout);
    }

private:
    void header()
    {
        layout.learnButton = { 300, 24, 112, 34 };
        layout.presetBar = { 430, 24, 200, 34 };
        if (mode.compact)
        {
            layout.prevTakeButton = { 1060, 26, 32, 34 };
            layout.takeDisplay = { 1096, 24, 72, 38 };
            layout.nextTakeButton = { 1172, 26, 32, 34 };
        }
        layout.compactButton = { 1224, 28, 92, 30 };
        layout.sizeBox = { 1326, 28, 110, 30 };
        layout.bypassButton = { 1448, 24, 126, 38 };
    }

    void screenBand()
    {
        // The meter and the screens below sit 7 units inside these frames, for example 14 + 7 = 21
        // and 246 - 14 = 232. Move a frame and its component together.
        layout.spec.screens = { R (14, 77, 246, 250), R (270, 77, 1316, 250) };
        layout.stereoMeter = { 21, 84, 232, 236 };
        layout.screens = { 277, 84, 1302, 236 };
        layout.screenTabs = { 1307, 91, 260, 22 };
    }

    void panel (const char* title, int x, int y, int w, int h)
    {
        // The order of calls matters, since the background seeds its plates by index. The four
        // main panels take 0 to 3 and the screen frames 4 and 5; with Tweaking open its six panels
        // take 4 to 9 and the frames move to 10 and 11.
        layout.spec.panels.push_back ({ title, { x, y, w, h } });
    }

    void caption (const char* text, int x, int y, int w, bool sensitive = false)
    {
        layout.spec.captions.push_back ({ text, { x, y, w, 12 }, Caption::centred, sensitive, false });
    }

    void rangeCaption (const char* text, int x, int y, int w, int justification = Caption::centred)
    {
        layout.spec.captions.push_back ({ text, { x, y, w, 11 }, justification, false, true });
    }

    void knob (Knob slot, int centreX, int centreY, int diameter, int boxWidth)
    {
        layout.knobs[(size_t) slot] = { { centreX, centreY }, diameter, boxWidth };
    }

    // A small knob of the Tweaking panel under its caption.
    void placeWithCaption (Knob slot, const char* text, int centreX, int y, bool sensitive = false)
    {
        layout.spec.captions.push_back ({ text, { centreX - 48, y + 28, 96, 12 }, Caption::centred, sensitive, false });
        knob (slot, centreX, y + 75, 48, 76);
    }

    void switchAt (Switch slot, int x, int y, int w, int h)
    {
        layout.switches[(size_t) slot] = { x, y, w, h };
    }

    void mainPanels()
    {
        panel ("VARIATION", 14, top + 5, 446, 210);
        panel ("AMOUNT", 470, top + 5, 316, 210);
        panel ("IMAGE", 796, top + 5, 464, 210);
        panel ("OUTPUT", 1270, top + 5, 316, 210);

        // Centres at top + 108, 96 and 84 go with diameters of 96, 72 and 48, so that the bounds
        // of every knob in this row start at top + 51: 108 - (96 + 18) / 2 = 51. A new diameter
        // needs a new centre to stay in line.
        caption ("TIMING", 29, top + 35, 120);
        knob (timingKnob, 89, top + 108, 96, 100);
        rangeCaption ("0 - 80 MS", 21, top + 193, 136);
        caption ("PITCH", 177, top + 35, 120, true);
        knob (pitchKnob, 237, top + 108, 96, 100);
        rangeCaption ("0 - 100 CT", 169, top + 193, 136);
        caption ("FORMANT", 325, top + 35, 120, true);
        knob (formantKnob, 385, top + 108, 96, 100);
        rangeCaption ("UP TO 4 SEMITONES", 317, top + 193, 136);

        caption ("LOOSENESS", 490, top + 35, 120);
        knob (loosenessKnob, 550, top + 96, 72, 84);
        rangeCaption ("STEADY - LOOSE", 485, top + 173, 130);
        caption ("BLEND", 646, top + 35, 120, true);
        knob (mixKnob, 706, top + 96, 72, 84);
        rangeCaption ("AMOUNT OF DOUBLES", 636, top + 173, 140);

        caption ("DOUBLES", 810, top + 35, 120);
        switchAt (voicesSwitch, 810, top + 51, 120, 28);
        caption ("STEREO", 810, top + 99, 200);
        switchAt (stereoSwitch, 810, top + 115, 200, 28);

        // With one double the IMAGE panel makes room for its position.
        const int widthShift = mode.twoDoubles ? 70 : 0;
        // WIDTH is centred on 1156 with two doubles and on 1086 with one, which frees the space
        // around 1196. With two, mainPositionKnob stays unplaced and so hidden.
        caption ("WIDTH", 1036 + widthShift, top + 35, 100);
        knob (widthKnob, 1086 + widthShift, top + 96, 72, 84);
        if (! mode.twoDoubles)
        {
            caption ("POSITION", 1146, top + 35, 100);
            knob (mainPositionKnob, 1196, top + 96, 72, 84);
        }

        caption ("OUTPUT", 1285, top + 35, 90);
        knob (outputKnob, 1330, top + 84, 48, 76);
        layout.leadButton = { 1400, top + 51, 170, 38 };
        layout.monoButton = { 1400, top + 101, 170, 38 };
    }

    void tweakingPanel()
    {
        panel ("DOUBLE CHARACTER", 14, top + 261, 520, 140);
        panel ("DRIVE", 14, top + 411, 300, 140);
        panel ("IMAGE DETAIL", 544, top + 261, 484, 140);
        panel ("MIC LOCKER", 324, top + 411, 700, 140);
        panel ("EQ & FILTERS", 1038, top + 261, 548, 140);
        panel ("LEVELS & MISC", 1034, top + 411, 552, 140);
        // Repeats the area of the EQ & FILTERS panel above; change both together.
        layout.eqHoverArea = { 1038, top + 261, 548, 140 };

        const int rowA = top + 261;
        placeWithCaption (scoopKnob, "SCOOP", 74, rowA);
        placeWithCaption (dynamicsKnob, "DYNAMICS", 174, rowA);
        placeWithCaption (harmonicsKnob, "HARMONICS", 274, rowA, true);
        placeWithCaption (toneKnob, "TONE", 374, rowA);
        placeWithCaption (sibKnob, "S", 474, rowA, true);
        caption ("PAIR MODE", 558, top + 289, 150);
        switchAt (pairmodeSwitch, 558, top + 303, 150, 26);
        caption ("PAN LAW", 558, top + 337, 150);
        switchAt (panlawSwitch, 558, top + 351, 150, 26);
        rangeCaption ("PAIR MODE: PAIR ONLY.", 568, top + 383, 150, Caption::centredLeft);
        // Placed whatever the number of doubles, so with one double and this panel open both it
        // and mainPositionKnob are in the layout.
        placeWithCaption (tweakPositionKnob, "POSITION 1", 814, rowA);
        placeWithCaption (position2Knob, "POSITION 2", 934, rowA);
        placeWithCaption (eqLowKnob, "EQ LOW", 1088, rowA);
        placeWithCaption (eqHighKnob, "EQ HIGH", 1177, rowA);
        placeWithCaption (eqGainKnob, "EQ GAIN", 1266, rowA);
        placeWithCaption (lowCutKnob, "LOW CUT", 1355, rowA);
        placeWithCaption (highCutKnob, "HIGH CUT", 1444, rowA);
        placeWithCaption (resKnob, "RES", 1533, rowA);

        const int rowB = top + 411;
        placeWithCaption (driveKnob, "DRIVE", 74, rowB, true);
        caption ("MODE", 174, top + 439, 100);
        switchAt (drivetypeSwitch, 174, top + 455, 100, 78);
        caption ("DOUBLE 1", 336, top + 439, 190);
        switchAt (mic1Switch, 336, top + 453, 190, 26);
        caption ("DOUBLE 2", 336, top + 487, 190);
        switchAt (mic2Switch, 336, top + 501, 190, 26);
        caption ("SOURCE MIC", 538, top + 439, 190);
        switchAt (sourcemicSwitch, 538, top + 453, 190, 26);
        // Starts where the SOURCE MIC switch ends (453 + 26 = 479) and ends at top + 545, 6 above
        // the panel's lower edge.
        layout.micResponse = { 538, top + 479, 190, 66 };
        placeWithCaption (micDistanceKnob, "DISTANCE", 804, rowB);
        placeWithCaption (micDriveKnob, "MIC DRIVE", 924, rowB, true);
        placeWithCaption (inputKnob, "INPUT", 1094, rowB);
        placeWithCaption (originalKnob, "LEAD LEVEL", 1204, rowB);
        placeWithCaption (doublesKnob, "DOUBLES LEVEL", 1314, rowB);
        caption ("LEARN TIME (S)", 1414, top + 439, 160);
        switchAt (learnsecSwitch, 1414, top + 453, 160, 28);
    }

    Mode mode;
    int top;
    Layout layout;
};
} // namespace

Layout compute (Mode mode)
{
    return Builder (mode).build();
}

} // namespace editorlayout
