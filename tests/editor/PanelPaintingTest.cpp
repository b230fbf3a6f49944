// What the canvas paints behind the window's controls: the cached background at its
// render scale, the same plates in every editor, and the live texts over them.
#include "editor/EditorCanvas.h"
#include "editor/PanelPainting.h"
#include "editor/PlatePainting.h"
#include "plugin_support/EditorRig.h"
#include "plugin_support/Pictures.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace layout = editorlayout;
using testplugin::EditorRig;
using testplugin::hexOf;
using testplugin::near;

// A canvas on its own with the layout of `mode`, at its design size.
struct CanvasRig
{
    explicit CanvasRig (layout::Mode mode)
    {
        canvas.setSpec (layout::compute (mode).spec);
        canvas.setSize (layout::designWidth, canvas.spec.height);
    }
    EditorCanvas canvas;
};

const layout::Caption& captionNamed (const layout::Spec& spec, const juce::String& text)
{
    for (const auto& caption : spec.captions)
        if (caption.text == text)
            return caption;
    static const layout::Caption none;
    ADD_FAILURE() << "no caption " << text;
    return none;
}

// Pixels of an area (in design units) where the live layer drew over the cached
// background: the picture and the background image at the same scale differ there.
int liveInk (const testplugin::Picture& picture, const juce::Image& background, juce::Rectangle<float> area)
{
    const auto pixels = (area * picture.scale).getSmallestIntegerContainer().getIntersection (background.getBounds());
    int n = 0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            n += near (picture.image.getPixelAt (x, y), background.getPixelAt (x, y), 8) ? 0 : 1;
    return n;
}

bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (PanelPainting, BackgroundRenderedAtTheDisplaysDensityOnceperLayout)
{
    EXPECT_FLOAT_EQ (panels::renderScale (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (panels::renderScale (1.5f), 1.5f);
    EXPECT_FLOAT_EQ (panels::renderScale (3.0f), 2.0f);
    EXPECT_FLOAT_EQ (panels::renderScale (std::nanf ("")), 1.0f);

    CanvasRig rig ({});
    auto& canvas = rig.canvas;
    const struct { float scale; int width, height; } cases[] = { { 1.5f, 2400, 906 }, { 3.0f, 3200, 1208 },
                                                                 { 0.5f, 1600, 604 }, { 1.0f, 1600, 604 } };
    for (const auto& c : cases)
    {
        testplugin::paintPicture (canvas, "canvas-scale", c.scale);
        EXPECT_EQ (canvas.background.getWidth(), c.width) << c.scale;
        EXPECT_EQ (canvas.background.getHeight(), c.height) << c.scale;
        EXPECT_FALSE (canvas.backgroundStale);
    }

    // Another paint at the same density reuses the image; a new layout renders anew.
    const auto* rendered = canvas.background.getPixelData();
    testplugin::paintPicture (canvas, "canvas-scale", 1.02f);
    EXPECT_EQ (canvas.background.getPixelData(), rendered);
    canvas.setSpec (layout::compute ({}).spec);
    EXPECT_TRUE (canvas.backgroundStale);
    testplugin::paintPicture (canvas, "canvas-scale", 1.0f);
    EXPECT_NE (canvas.background.getPixelData(), rendered);
}

TEST (PanelPainting, EveryEditorPaintsTheSamePlates)
{
    EditorRig first, second;
    testplugin::paintPicture (*first.editor, "panels-first-editor", 1.0f);
    testplugin::paintPicture (*second.editor, "panels-second-editor", 1.0f);
    const auto& a = first.editor->canvas.background;
    const auto& b = second.editor->canvas.background;
    ASSERT_EQ (a.getBounds(), b.getBounds());
    EXPECT_TRUE (sameArea (a, b, a.getBounds()));

    // The header bar's gradient, under the live texts: about rgb(31, 46, 77) at (300, 20).
    const auto bar = a.getPixelAt (300, 20);
    EXPECT_TRUE (near (bar, juce::Colour (31, 46, 77), 3)) << hexOf (bar);
}

// Each plate is brushed from its own seed, by its place in the drawing order: the
// main plates take 11, 17, 23 and 29 in both modes, the Tweaking plates 35 to 65.
TEST (PanelPainting, PlatesTakeTheirSeedsFromTheirPlace)
{
    const struct { const char* name; layout::Mode mode; int panel; int seed; } cases[] = {
        { "VARIATION", {}, 0, 11 },
        { "VARIATION compact", { true, false, true, true }, 0, 11 },
        { "OUTPUT", {}, 3, 29 },
        { "OUTPUT compact", { true, false, true, true }, 3, 29 },
        { "DOUBLE CHARACTER", { false, true, true, true }, 4, 35 },
        { "LEVELS & MISC", { false, true, true, true }, 9, 65 },
    };
    for (const auto& c : cases)
    {
        CanvasRig rig (c.mode);
        auto& canvas = rig.canvas;
        testplugin::paintPicture (canvas, "canvas-plates", 1.0f);
        const auto area = canvas.spec.panels[(size_t) c.panel].area;

        juce::Image alone (juce::Image::ARGB, canvas.background.getWidth(), canvas.background.getHeight(), true);
        {
            juce::Graphics g (alone);
            plates::brushedPlate (g, area.toFloat(), c.seed, true);
        }
        // Inside the plate, clear of its edges, its screws and its neighbours' shadows.
        const auto inside = area.reduced (24);
        EXPECT_TRUE (sameArea (canvas.background, alone, inside)) << c.name;
        {
            juce::Graphics g (alone);
            plates::brushedPlate (g, area.toFloat(), c.seed + 6, true);
        }
        EXPECT_FALSE (sameArea (canvas.background, alone, inside)) << c.name;
    }

    CanvasRig compact ({ true, false, true, true });
    EXPECT_TRUE (compact.canvas.spec.screens.empty());
}

TEST (PanelPainting, RangeCaptionsOnlyAtFullSizeAndMarkersOnSensitiveCaptions)
{
    for (const bool large : { true, false })
    {
        CanvasRig rig ({ false, false, true, large });
        const auto picture = testplugin::paintPicture (rig.canvas, large ? "canvas-large" : "canvas-below-full-size", 2.0f);
        const auto& spec = rig.canvas.spec;
        const auto& background = rig.canvas.background;
        for (const auto& caption : spec.captions)
            if (caption.largeOnly)
            {
                EXPECT_EQ (liveInk (picture, background, caption.area.toFloat()) > 10, large) << caption.text;
            }

        // PITCH is sensitive: its triangle spans 13 to 4 units left of the centred
        // text, on the caption's middle; TIMING has none.
        const auto& pitch = captionNamed (spec, "PITCH");
        const auto m = panels::markerOrigin (pitch);
        const float textLeft = pitch.area.toFloat().getCentreX()
                             - std::ceil (Theme::textWidth (Theme::mono (10.0f, true), "PITCH")) * 0.5f;
        EXPECT_FLOAT_EQ (m.x, textLeft - 13.0f);
        EXPECT_FLOAT_EQ (m.y + 4.5f, pitch.area.toFloat().getCentreY());
        const auto coral = [] (juce::Colour c) { return near (c, Theme::corail, 30); };
        EXPECT_GT (picture.count ({ m.x, m.y, 9.0f, 9.0f }, coral), 40);
        EXPECT_EQ (picture.count ({ m.x + 10.0f, m.y, 3.0f, 9.0f }, coral), 0);
        // Its exclamation mark is dark.
        EXPECT_LT (picture.at (m.x + 4.55f, m.y + 4.5f).getBrightness(), 0.2f) << hexOf (picture.at (m.x + 4.55f, m.y + 4.5f));

        const auto& timing = captionNamed (spec, "TIMING");
        const auto t = panels::markerOrigin (timing);
        EXPECT_EQ (picture.count ({ t.x, t.y, 9.0f, 9.0f }, coral), 0);
    }
}

// The window 1583 pixels wide is below 0.99 of full size: its layout asks for no range
// captions, which the canvas then leaves out (above).
TEST (PanelPainting, TheWindowBelowFullSizeAsksForNoRangeCaptions)
{
    EditorRig rig ([] (VireluneProcessor& p) { p.setStateProperty ("snapScale", 1583.0 / 1600.0); });
    auto& e = *rig.editor;
    ASSERT_EQ (e.getWidth(), 1583);
    EXPECT_FALSE (e.canvas.spec.large);
    testplugin::paintPicture (e, "editor-1583-wide", 1.0f);
}

TEST (PanelPainting, HeaderTitlesAndRules)
{
    const struct { const char* version; const char* shortened; } versions[] = {
        { "2.0.0", "2.0" }, { " 3.1.4 ", "3.1" }, { "1.5", "1.5" }, { " 7 ", "7" }, { "", "" },
    };
    for (const auto& v : versions)
        EXPECT_EQ (panels::shortVersion (v.version), v.shortened) << v.version;
    EXPECT_EQ (panels::subtitle (JucePlugin_VersionString), juce::String::fromUTF8 ("ARTIFICIAL SECOND TAKE  \xc2\xb7  V2.0"));

    CanvasRig rig ({});
    const auto picture = testplugin::paintPicture (rig.canvas, "canvas-header", 2.0f);

    // The badge: a brass outline around a dark face.
    EXPECT_TRUE (near (picture.at (28.9f, 43.0f), Theme::laiton, 30)) << hexOf (picture.at (28.9f, 43.0f));
    EXPECT_TRUE (near (picture.at (31.0f, 31.0f), juce::Colour (0xff0b1226), 6)) << hexOf (picture.at (31.0f, 31.0f));
    // The title in gold, lighter at its top than at its foot.
    const auto gold = [] (juce::Colour c) { return c.getRed() > 150 && c.getRed() > c.getBlue() + 60; };
    EXPECT_GT (picture.count ({ 600.0f, 20.0f, 400.0f, 28.0f }, gold), 400);

    // The panel title's rules stop 8 units short of the text on both sides.
    const auto& panel = rig.canvas.spec.panels[0];
    const auto span = panels::titleSpan (panel);
    const float y = (float) panel.area.getY() + 15.0f;
    const auto& background = rig.canvas.background;
    EXPECT_GT (liveInk (picture, background, { (float) panel.area.getX() + 40.0f, y - 0.5f, 60.0f, 1.0f }), 100);
    EXPECT_EQ (liveInk (picture, background, { span.getStart() - 7.5f, y - 0.5f, 7.0f, 1.0f }), 0);
    EXPECT_EQ (liveInk (picture, background, { span.getEnd() + 0.5f, y - 0.5f, 7.0f, 1.0f }), 0);
    EXPECT_GT (liveInk (picture, background, { span.getEnd() + 9.0f, y - 0.5f, 7.0f, 1.0f }), 14);
}
