// The EQ band under the mouse wherever the EQ Low and EQ High knobs leave its edges: it
// is grabbed where it is drawn, and a drag leaves the edges as drawn and heard.
#include "ui/Theme.h"
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"
#include "plugin_support/Pictures.h"
#include "processor/ParameterIds.h"
#include "screens/EqView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace
{
namespace ids = virelune::ids;
using testplugin::valueOf;

// The knobs' edges, and where the screen must draw them: as the engine hears them, the
// high edge at least 1.1 times the low one. `highAfterLowDrag` is the drawn high edge once
// the low one has been dragged down: where it was, unless that lies past what EQ High holds.
struct BandCase
{
    const char* name;
    float low, high;
    float drawnLow, drawnHigh;
    float highAfterLowDrag;
};

const BandCase bandCases[] = {
    { "normal", 3000.0f, 9000.0f, 3000.0f, 9000.0f, 9000.0f },
    { "touching", 3000.0f, 3300.0f, 3000.0f, 3300.0f, 3300.0f },
    { "equal", 3000.0f, 3000.0f, 3000.0f, 3300.0f, 3300.0f },
    { "inverted", 9000.0f, 3000.0f, 9000.0f, 9900.0f, 9900.0f },
    { "inverted across the range", 15000.0f, 100.0f, 15000.0f, 16500.0f, 16500.0f },
    { "both at the bottom", 40.0f, 40.0f, 40.0f, 44.0f, 44.0f },
    { "whole range", 40.0f, 20000.0f, 40.0f, 20000.0f, 20000.0f },
    { "both at the top", 20000.0f, 20000.0f, 20000.0f, 22000.0f, 20000.0f },
};

// The high edge the engine hears for the stored ones.
float heardHigh (VireluneProcessor& processor)
{
    return std::max (1.1f * valueOf (processor, ids::eqlow), valueOf (processor, ids::eqhigh));
}

// The screen at the size the window gives it, its band set by the knobs.
struct BandRig
{
    static constexpr float width = 1302.0f, height = 236.0f;
    static constexpr float pressY = 150.0f; // a row inside the plot, off the 0 dB line

    explicit BandRig (const BandCase& c)
    {
        view.setSize ((int) width, (int) height);
        for (const auto& [id, value] : { std::pair { ids::eqlow, c.low }, { ids::eqhigh, c.high }, { ids::eqgain, 5.0f } })
            testplugin::setValue (processor, id, value);
        view.advance(); // the tick that takes the band
    }

    bool gestureOpen (const char* id) const
    {
        const auto counts = host.of (id);
        return counts.begins == counts.ends + 1;
    }

    VireluneProcessor processor;
    EqView view { processor };
    testplugin::HostLog host { processor };
    testplugin::Mouse mouse { view };
};

void expectNear (float actual, float expected, const char* what)
{
    EXPECT_NEAR (actual, expected, 0.002f * expected) << what;
}

TEST (EqViewBand, IsGrabbedWhereItIsDrawnAndDragsToWhatIsHeard)
{
    const auto geometry = EqView::geometryFor (BandRig::width, BandRig::height);
    constexpr float pressY = BandRig::pressY;
    for (const auto& c : bandCases)
    {
        SCOPED_TRACE (c.name);
        const float lowX = geometry.x (c.drawnLow), highX = geometry.x (c.drawnHigh);
        const float middle = 0.5f * (lowX + highX);

        // The cursor and what a press takes, on each drawn handle and in the band's middle.
        struct Probe
        {
            float x;
            const char* id;
            juce::MouseCursor::StandardCursorType cursor;
        };
        for (const auto& probe : { Probe { lowX, ids::eqlow, juce::MouseCursor::LeftRightResizeCursor },
                                   Probe { highX, ids::eqhigh, juce::MouseCursor::LeftRightResizeCursor },
                                   Probe { middle, ids::eqgain, juce::MouseCursor::UpDownResizeCursor } })
        {
            SCOPED_TRACE (probe.id);
            BandRig rig (c);
            rig.view.mouseMove (rig.mouse.at ({ probe.x, pressY }, {}));
            EXPECT_TRUE (rig.view.getMouseCursor() == juce::MouseCursor (probe.cursor));
            rig.view.mouseDown (rig.mouse.at ({ probe.x, pressY }));
            EXPECT_TRUE (rig.gestureOpen (probe.id));
            rig.view.mouseUp (rig.mouse.at ({ probe.x, pressY }, {}));
        }

        // A double-click in the band's middle resets the gain.
        {
            BandRig rig (c);
            rig.mouse.doubleClick ({ middle, pressY });
            EXPECT_FLOAT_EQ (valueOf (rig.processor, ids::eqgain), 0.0f);
        }

        // The low handle dragged down an octave moves only the low edge.
        {
            BandRig rig (c);
            rig.mouse.drag ({ lowX, pressY }, { geometry.x (0.5f * c.drawnLow), pressY }, 4);
            expectNear (valueOf (rig.processor, ids::eqlow), std::max (40.0f, 0.5f * c.drawnLow), "low after the low drag");
            expectNear (heardHigh (rig.processor), c.highAfterLowDrag, "high after the low drag");
        }

        // The high handle dragged below the low edge stops 1.1 times above it.
        {
            BandRig rig (c);
            rig.mouse.drag ({ highX, pressY }, { geometry.x (0.5f * c.drawnLow), pressY }, 4);
            expectNear (valueOf (rig.processor, ids::eqlow), c.drawnLow, "low after the high drag");
            expectNear (heardHigh (rig.processor), 1.1f * c.drawnLow, "high after the high drag");
        }
    }
}

// With the knobs inverted, the picture has the high handle where the engine puts the
// high edge, and nothing where the knob says.
TEST (EqViewBand, AnInvertedBandIsDrawnWhereItIsHeard)
{
    const auto& inverted = bandCases[3];
    BandRig rig (inverted);
    const auto picture = testplugin::paintPicture (rig.view, "eq-band-inverted", 2.0f);
    const auto geometry = EqView::geometryFor (BandRig::width, BandRig::height);
    const auto handleAt = [&] (float hz)
    {
        // The handle's triangle stands on the plot's bottom.
        const juce::Rectangle<float> tip { geometry.x (hz) - 2.0f, geometry.bottom - 5.0f, 4.0f, 4.0f };
        return picture.count (tip, [] (juce::Colour p) { return testplugin::near (p, Theme::cuivre, 50); });
    };
    EXPECT_GT (handleAt (inverted.drawnLow), 20);
    EXPECT_GT (handleAt (inverted.drawnHigh), 20);
    EXPECT_EQ (handleAt (inverted.high), 0);
}

} // namespace
