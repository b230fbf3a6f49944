// Where a stroke leaves ink, slice by slice: always around all of the outline the
// framework strokes (miters included), and what a screen repaints when the ink moved.
#include "plugin_support/Pictures.h"
#include "screens/InkColumns.h"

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
} // namespace

// Every point of the outline the framework strokes lies in the ink of its slice.
TEST (InkColumns, HoldsTheWholeStroke)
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
                InkColumns ink (0.0f, 220.0f, 5);
                ink.addStroke (curve, width, mitered);
                juce::Path outline;
                type.createStrokedPath (outline, curve);
                const auto reach = curve.getBounds().expanded (InkColumns::farthestReach (type) + 0.01f);
                for (juce::PathFlatteningIterator it (outline); it.next();)
                {
                    const juce::Point<float> p (it.x2, it.y2);
                    const int slice = juce::jlimit (0, 4, (int) std::floor (p.x / 44.0f));
                    EXPECT_TRUE (ink.slices()[(size_t) slice].expanded (0.01f).contains (p)) << p.toString();
                    EXPECT_TRUE (reach.contains (p)) << p.toString();
                }
            }
        }
}

TEST (InkColumns, WhatToRepaintWhenTheInkMoved)
{
    InkColumns before (0.0f, 300.0f, 3), now (0.0f, 300.0f, 3);
    before.addStroke (polyline ({ { 10, 20 }, { 90, 20 } }), 2.0f, false); // the first slice only
    now.addStroke (polyline ({ { 10, 60 }, { 90, 60 }, { 150, 62 } }), 2.0f, false); // the first two

    const auto area = now.changedSince (before, 1.0f);
    // The first slice from the old line to the new, what lies between them too.
    EXPECT_TRUE (area.containsRectangle ({ 10, 18, 80, 45 }));
    EXPECT_TRUE (area.containsRectangle ({ 101, 58, 49, 5 }));
    // Nothing where neither had ink.
    EXPECT_FALSE (area.intersectsRectangle ({ 110, 10, 40, 40 }));
    EXPECT_FALSE (area.intersectsRectangle ({ 200, 0, 100, 100 }));
    EXPECT_TRUE (now.changedSince (now, 1.0f).containsRectangle ({ 10, 59, 140, 3 }));
    EXPECT_TRUE (InkColumns (0.0f, 300.0f, 3).changedSince (InkColumns (0.0f, 300.0f, 3), 1.0f).isEmpty());
}

// A stroke with its clip narrowed paints what it paints without, out to its miters' tips.
TEST (InkColumns, NarrowedStrokePaintsTheSame)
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
            narrow ? narrowly::fill (g, area) : g.fillPath (area);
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
