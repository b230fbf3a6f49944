// The screens and the stereo meter cover their insides with opaque colour, so the
// canvas need not copy its background behind them: which area a component promises, that
// each of them keeps the promise, and that the canvas leaves that area to them only
// where its copy does not depend on the clip.
#include "editor/EditorCanvas.h"
#include "editor/StereoMeter.h"
#include "plugin_support/Pictures.h"
#include "screens/EqView.h"
#include "screens/LearnView.h"
#include "screens/PitchView.h"
#include "screens/TakeView.h"
#include "ui/OpaqueInside.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using testplugin::hexOf;

// A component that promises its inside and paints nothing: what the canvas leaves out
// behind it stays as the picture's backdrop.
struct Hollow : public juce::Component
{
    Hollow() { opaqueinside::mark (*this, 4); }
};
} // namespace

TEST (OpaqueInside, TheAreaAComponentPromises)
{
    juce::Component parent, child;
    parent.addAndMakeVisible (child);
    child.setBounds (20, 30, 100, 50);
    EXPECT_TRUE (opaqueinside::areaOf (child).isEmpty()); // not marked

    opaqueinside::mark (child, 4);
    EXPECT_EQ (opaqueinside::areaOf (child), juce::Rectangle<int> (24, 34, 92, 42));

    child.setVisible (false);
    EXPECT_TRUE (opaqueinside::areaOf (child).isEmpty());
    child.setVisible (true);
    child.setAlpha (0.5f);
    EXPECT_TRUE (opaqueinside::areaOf (child).isEmpty());
    child.setAlpha (1.0f);
    child.setTransform (juce::AffineTransform::scale (2.0f));
    EXPECT_TRUE (opaqueinside::areaOf (child).isEmpty());
}

// Each marked component over a black and over a white backdrop: inside its promised
// area, at its edges too, the two pictures agree.
TEST (OpaqueInside, ScreensAndMeterCoverTheirInsides)
{
    VireluneProcessor processor;
    std::unique_ptr<juce::Component> components[] = {
        std::make_unique<PitchView> (processor), std::make_unique<EqView> (processor),
        std::make_unique<TakeView> (processor), std::make_unique<LearnView> (processor),
        std::make_unique<StereoMeter> (processor),
    };
    const char* names[] = { "SCOPE", "EQ", "TAKES", "LEARN", "stereo meter" };
    for (int i = 0; i < 5; ++i)
    {
        auto& c = components[i];
        juce::Component parent;
        parent.addAndMakeVisible (*c);
        c->setBounds (0, 0, i == 4 ? 232 : 1302, 236);
        const auto area = opaqueinside::areaOf (*c).toFloat();
        ASSERT_FALSE (area.isEmpty());

        for (const float scale : { 1.0f, 2.0f })
        {
            const auto onBlack = testplugin::paintPicture (*c, "opaque-inside", scale, juce::Colours::black);
            const auto onWhite = testplugin::paintPicture (*c, "opaque-inside", scale, juce::Colours::white);
            const auto inner = area.reduced (0.25f);
            const juce::Point<float> probes[] = { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(),
                                                  inner.getBottomRight(), inner.getCentre(),
                                                  { inner.getX(), inner.getCentreY() }, { inner.getCentreX(), inner.getY() } };
            for (const auto p : probes)
                EXPECT_EQ (hexOf (onBlack.at (p)), hexOf (onWhite.at (p))) << names[i] << " " << p.toString() << " x" << scale;
        }
    }
}

TEST (OpaqueInside, TheCanvasLeavesAPromisedAreaToItsChild)
{
    EditorCanvas canvas;
    canvas.setSpec (editorlayout::compute ({}).spec);
    canvas.setSize (editorlayout::designWidth, canvas.spec.height);
    Hollow hollow;
    canvas.addAndMakeVisible (hollow);
    const auto plate = canvas.spec.panels[0].area; // over the VARIATION plate
    hollow.setBounds (plate.getX() + 40, plate.getY() + 40, 120, 80);
    const auto centre = hollow.getBounds().toFloat().getCentre();
    const auto margin = hollow.getBounds().toFloat().getTopLeft() + juce::Point<float> (1.5f, 1.5f);

    // Where the background is copied one to one, nothing is painted behind the child
    // but along its margin.
    const auto exact = testplugin::paintPicture (canvas, "canvas-hollow", 1.5f, juce::Colours::magenta);
    EXPECT_EQ (hexOf (exact.at (centre)), hexOf (juce::Colours::black)) << "the opaque canvas's own black";
    EXPECT_NE (hexOf (exact.at (margin)), hexOf (juce::Colours::black));

    // Resampled below full size, the background is drawn behind it all the same.
    const auto resampled = testplugin::paintPicture (canvas, "canvas-hollow", 0.9f, juce::Colours::magenta);
    EXPECT_NE (hexOf (resampled.at (centre)), hexOf (juce::Colours::black));
}

// A frame that repaints two children at once (a screen's tick and the meter's) leaves the
// parent nothing to paint when each piece of its clip lies in one child's opaque part,
// and something as soon as one piece reaches past them; the clip is left as it was.
TEST (OpaqueInside, AClipOfPiecesInSeveralChildren)
{
    juce::Component parent;
    Hollow left, right;
    parent.setSize (400, 200);
    parent.addAndMakeVisible (left);
    parent.addAndMakeVisible (right);
    left.setBounds (10, 10, 100, 100);
    right.setBounds (200, 10, 150, 150); // opaque from (204, 14) to (346, 156)

    struct Case
    {
        const char* name;
        juce::Rectangle<int> a, b;
        bool covered;
    };
    const Case cases[] = {
        { "one piece in each", { 20, 20, 50, 50 }, { 220, 30, 60, 60 }, true },
        { "one piece in the margin", { 20, 20, 50, 50 }, { 202, 30, 60, 60 }, false },
        { "one piece between them", { 20, 20, 50, 50 }, { 150, 30, 20, 20 }, false },
        { "one piece past the bottom", { 20, 20, 50, 50 }, { 220, 140, 20, 20 }, false },
    };
    for (const float scale : { 1.0f, 1.15f, 2.0f })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            SCOPED_TRACE (scale);
            juce::Image image (juce::Image::ARGB, (int) std::ceil (400.0f * scale), (int) std::ceil (200.0f * scale), true,
                               juce::SoftwareImageType());
            juce::Graphics g (image);
            // As the window repaints: the device pixels of each area, rounded out.
            juce::RectangleList<int> device;
            for (const auto& r : { c.a, c.b })
                device.add (r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
            g.reduceClipRegion (device);
            g.addTransform (juce::AffineTransform::scale (scale));
            const auto before = g.getClipBounds();
            EXPECT_EQ (opaqueinside::coveredWhole (g, parent), c.covered);
            EXPECT_EQ (g.getClipBounds(), before);
            EXPECT_FALSE (g.isClipEmpty());
        }
    }
}

// The meter's repaints, the readout's band along its bottom included, lie in its opaque
// part at every size of the window: a frame of the meter alone leaves the canvas out.
TEST (OpaqueInside, TheMetersRepaintsLeaveTheCanvasOut)
{
    VireluneProcessor processor;
    juce::Component parent;
    StereoMeter meter (processor);
    parent.setSize (400, 400);
    parent.addAndMakeVisible (meter);
    meter.setBounds (21, 84, 232, 236); // where the window puts it
    meter.timerCallback();
    ASSERT_FALSE (meter.lastChanges().isEmpty());

    for (const float scale : { 0.8f, 0.9f, 1.0f, 1.15f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        juce::Image image (juce::Image::ARGB, (int) std::ceil (400.0f * scale), (int) std::ceil (400.0f * scale), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        juce::RectangleList<int> device;
        for (const auto& r : meter.lastChanges())
            device.add ((r + meter.getPosition()).toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
        g.reduceClipRegion (device);
        g.addTransform (juce::AffineTransform::scale (scale));
        EXPECT_TRUE (opaqueinside::coveredWhole (g, parent));
    }
}
