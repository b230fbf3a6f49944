// Strokes and fills with the clip narrowed to their ink paint what they paint without.
#include "plugin_support/Pictures.h"
#include "screens/NarrowClip.h"

#include <gtest/gtest.h>

namespace
{
using testplugin::hexOf;

juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;
    for (const auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    return path;
}

// Curves with gentle and sharp turns, a reversal, a spike and a pen lift.
std::vector<juce::Path> curves()
{
    std::vector<juce::Path> all;
    all.push_back (polyline ({ { 10, 50 }, { 60, 52 }, { 110, 49 }, { 160, 55 }, { 210, 50 } }));
    all.push_back (polyline ({ { 10, 50 }, { 30, 20 }, { 50, 80 }, { 70, 20 }, { 90, 80 }, { 110, 30 } }));
    all.push_back (polyline ({ { 20, 50 }, { 120, 52 }, { 21, 54 } }));
    all.push_back (polyline ({ { 10, 60 }, { 100, 60 }, { 101, 10 }, { 102, 60 }, { 200, 60 } }));
    auto lifted = polyline ({ { 10, 40 }, { 50, 45 } });
    lifted.startNewSubPath (150, 70);
    lifted.lineTo (190, 20);
    all.push_back (lifted);
    return all;
}

// A fill with its clip narrowed to the bounds of its ink, as a stroke is narrowed.
void narrowedFill (juce::Graphics& g, const juce::Path& path)
{
    const juce::Graphics::ScopedSaveState state (g);
    if (g.reduceClipRegion (path.getBounds().expanded (2.0f).getSmallestIntegerContainer()))
        g.fillPath (path);
}
} // namespace

// Every point of the outline the framework strokes lies within the stroke's farthest
// reach of its curve's bounds: a clip narrowed to that cuts nothing off.
TEST (NarrowClip, ReachHoldsTheWholeStroke)
{
    for (const bool mitered : { true, false })
        for (const float width : { 1.4f, 4.0f, 7.7f })
        {
            const juce::PathStrokeType type (width, mitered ? juce::PathStrokeType::mitered : juce::PathStrokeType::curved,
                                             mitered ? juce::PathStrokeType::butt : juce::PathStrokeType::rounded);
            int n = 0;
            for (const auto& curve : curves())
            {
                SCOPED_TRACE (juce::String (mitered ? "mitered " : "round ") + juce::String (width) + " curve " + juce::String (n++));
                juce::Path outline;
                type.createStrokedPath (outline, curve);
                const auto reach = curve.getBounds().expanded (narrowly::farthestReach (type) + 0.01f);
                for (juce::PathFlatteningIterator it (outline); it.next();)
                    ASSERT_TRUE (reach.contains (it.x2, it.y2)) << it.x2 << ", " << it.y2;
            }
        }
}

// A stroke with its clip narrowed paints what it paints without, out to its miters' tips.
TEST (NarrowClip, NarrowedStrokePaintsTheSame)
{
    struct Strokes : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.addTransform (juce::AffineTransform::scale (1.15f));
            const juce::PathStrokeType mitered (4.0f);
            const juce::PathStrokeType round (7.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            g.setColour (juce::Colours::orange.withAlpha ((juce::uint8) 0x90));
            for (const auto& curve : curves())
                narrow ? narrowly::stroke (g, curve, mitered) : g.strokePath (curve, mitered);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
            narrow ? narrowly::stroke (g, curves()[1], round) : g.strokePath (curves()[1], round);
            juce::Path area = curves()[0];
            area.lineTo (210, 90);
            area.lineTo (10, 90);
            area.closeSubPath();
            narrow ? narrowedFill (g, area) : g.fillPath (area);
        }
        bool narrow = false;
    };

    Strokes plain, narrowed;
    narrowed.narrow = true;
    for (auto* c : { &plain, &narrowed })
        c->setSize (260, 110);
    const auto expected = testplugin::paintPicture (plain, "narrow-strokes", 1.0f, juce::Colours::black);
    const auto got = testplugin::paintPicture (narrowed, "narrow-strokes", 1.0f, juce::Colours::black);

    // The spike's tip at (101, 10) and the zigzag's miters, at the scale's device pixels.
    const juce::Point<float> probes[] = { { 101.0f, 2.0f }, { 101.0f, 8.0f }, { 101.0f, 11.0f }, { 30.0f, 12.0f },
                                          { 50.0f, 88.0f }, { 70.0f, 13.0f }, { 120.0f, 52.0f }, { 190.0f, 14.0f },
                                          { 60.0f, 70.0f }, { 12.0f, 50.0f } };
    for (const auto p : probes)
    {
        const auto device = p * 1.15f;
        EXPECT_EQ (hexOf (got.at (device)), hexOf (expected.at (device))) << p.toString();
    }
    EXPECT_NE (hexOf (expected.at (juce::Point<float> (101.0f, 11.0f) * 1.15f)), hexOf (juce::Colours::black)) << "the tip is drawn";
}
