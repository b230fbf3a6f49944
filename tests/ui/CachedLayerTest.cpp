// A layer kept as an image of device pixels must paint what drawing it paints: at the
// scales of the window, at places between device pixels, along its rounded outline,
// and over whatever lies under it. And it is drawn again only when it must be.
#include "plugin_support/Pictures.h"
#include "ui/CachedLayer.h"

#include <gtest/gtest.h>

namespace
{
using testplugin::hexOf;

constexpr float corner = 6.0f;

// A rounded plate with both gradients of a screen's background and a thin ring drawn on
// it, drawn live or through a cached layer.
class Plate : public juce::Component
{
public:
    explicit Plate (bool cachedToUse) : cached (cachedToUse) {}

    void paint (juce::Graphics& g) override
    {
        if (cached)
            layer.paint (g, *this, [this] (juce::Graphics& l) { draw (l); });
        else
            draw (g);
    }

    void draw (juce::Graphics& g)
    {
        ++draws;
        const auto w = (float) getWidth(), h = (float) getHeight();
        juce::Path shape;
        shape.addRoundedRectangle (0.0f, 0.0f, w, h, corner);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a1124), 0.0f, 0.0f, juce::Colour (0xff050914), 0.0f, h, false));
        g.fillPath (shape);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x40f0b548), w / 2.0f, 0.0f, juce::Colour (0x00f0b548),
                                                 w / 2.0f, 0.8f * h, true));
        g.fillPath (shape);
        g.setColour (juce::Colour (0x996f7b99));
        g.drawEllipse (20.0f, 10.0f, 60.0f, 40.0f, 1.3f);
    }

    CachedLayer layer { corner };
    bool cached;
    int draws = 0;
};

// Plates on a scaled parent over a striped backdrop, as the window holds its screens:
// at a place whose device position falls between pixels at most scales.
struct Scene : public juce::Component
{
    Scene (float parentScale, bool cached) : plate (cached)
    {
        setSize (400, 200);
        addAndMakeVisible (parent);
        parent.setBounds (0, 0, 400, 200);
        parent.setTransform (juce::AffineTransform::scale (parentScale));
        parent.addAndMakeVisible (plate);
        plate.setBounds (37, 23, 131, 67);
    }

    void paint (juce::Graphics& g) override
    {
        for (int x = 0; x < getWidth(); x += 4)
        {
            g.setColour (x % 8 == 0 ? juce::Colours::darkorange : juce::Colours::teal);
            g.fillRect (x, 0, 4, getHeight());
        }
    }

    juce::Component parent;
    Plate plate;
};

// Points of the plate in its own units: its centre and inside, the ring, its edges
// between device pixels, and its rounded corners.
const juce::Point<float> probes[] = {
    { 65.5f, 33.5f }, { 5.0f, 5.0f }, { 125.9f, 61.9f }, { 50.0f, 10.2f }, { 80.0f, 30.0f },
    { 0.2f, 30.0f }, { 130.8f, 30.0f }, { 60.0f, 0.3f }, { 60.0f, 66.7f },
    { 0.6f, 0.6f }, { 1.2f, 2.0f }, { 2.0f, 1.2f }, { 130.4f, 0.6f }, { 0.6f, 66.4f }, { 129.8f, 65.8f },
};

juce::Colour at (const testplugin::Picture& picture, const Scene& scene, juce::Point<float> p)
{
    return picture.at (scene.getLocalPoint (&scene.plate, p));
}
} // namespace

TEST (CachedLayer, PaintsWhatTheDrawingPaints)
{
    for (const float parentScale : { 1.0f, 1.15f, 1.5f, 0.85f })
        for (const float pictureScale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (parentScale) + " x " + juce::String (pictureScale));
            Scene live (parentScale, false), cached (parentScale, true);
            const auto expected = testplugin::paintPicture (live, "cached-layer-live", pictureScale);
            const auto first = testplugin::paintPicture (cached, "cached-layer-first", pictureScale);
            ASSERT_TRUE (cached.plate.layer.isCached());
            const auto second = testplugin::paintPicture (cached, "cached-layer", pictureScale);
            for (const auto p : probes)
            {
                EXPECT_EQ (hexOf (at (first, cached, p)), hexOf (at (expected, live, p))) << p.toString();
                EXPECT_EQ (hexOf (at (second, cached, p)), hexOf (at (expected, live, p))) << p.toString();
            }
        }
}

TEST (CachedLayer, DrawsTheLayersAgainOnlyWhenTheyChange)
{
    Scene scene (1.15f, true);
    auto& plate = scene.plate;
    const auto paint = [&] { testplugin::paintPicture (scene, "cached-layer", 1.0f); };

    // The first paint renders the image and draws the band along the outline; later
    // paints only the band.
    paint();
    EXPECT_EQ (plate.draws, 2);
    paint();
    EXPECT_EQ (plate.draws, 3);

    // Another size, another place between device pixels, another scale, or new layers.
    plate.setSize (120, 60);
    paint();
    EXPECT_EQ (plate.draws, 5);
    plate.setTopLeftPosition (38, 23);
    paint();
    EXPECT_EQ (plate.draws, 7);
    testplugin::paintPicture (scene, "cached-layer", 2.0f);
    EXPECT_EQ (plate.draws, 9);
    plate.layer.invalidate();
    EXPECT_FALSE (plate.layer.isCached());
    testplugin::paintPicture (scene, "cached-layer", 2.0f);
    EXPECT_EQ (plate.draws, 11);

    // Too small for a band and an inside: drawn live.
    plate.setSize (10, 60);
    paint();
    EXPECT_EQ (plate.draws, 12);
}
