// Where the EQ screen's curves land on its pixels, at scale 1 and 2: the doubles' line
// and the top edge of the area under it, the lead's line and the response on 0 dB.
#include "plugin_support/Pictures.h"
#include "screens/EqView.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using testplugin::near;

constexpr int width = 1302;
constexpr int height = 236;


float warmth (juce::Colour c)
{
    return (float) c.getRed() - (float) c.getBlue();
}
} // namespace

TEST (EqViewCurves, FlatSpectraLandOnTheirLevels)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        VireluneProcessor processor;
        EqView view (processor);
        view.setSize (width, height);
        // The displays settle on -40 dB (doubles) and -60 dB (lead) at every band once
        // the tilt is taken out of what the engine publishes.
        auto& engine = processor.doubler;
        for (int tick = 0; tick < 30; ++tick)
        {
            for (int k = 0; k < EqView::bandCount; ++k)
            {
                engine.doublesSpectrum[k].store (-40.0f - EqView::tiltDb (k));
                engine.leadSpectrum[k].store (-60.0f - EqView::tiltDb (k));
            }
            engine.spectrumCount.publish (tick + 1);
            view.refresh (tick * 33.3);
        }
        const auto picture = testplugin::paintPicture (view, "eq-curves-flat", scale);

        const auto geo = EqView::geometryFor ((float) width, (float) height);
        const float doublesY = geo.spectrumY (-40.0f), leadY = geo.spectrumY (-60.0f);
        for (const float x : { 300.0f, 640.0f, 1000.0f })
        {
            SCOPED_TRACE (x);
            // Brass where the line covers most of a pixel (the scanlines darken every third row).
            const auto doubles = picture.rowsInColumn (x, 8.0f, geo.centreY - 4.0f,
                                              [] (juce::Colour p) { return p.getRed() > 150 && warmth (p) > 90.0f; });
            EXPECT_NEAR (doubles.first, doublesY, 0.6f);
            EXPECT_LE ((float) doubles.second, 2.5f * scale);

            // The area under the line is brass-tinted down to the bottom, above it not.
            EXPECT_GT (warmth (picture.at (x, doublesY + 4.0f)), warmth (picture.at (x, doublesY - 4.0f)) + 8.0f);
            EXPECT_GT (warmth (picture.at (x, geo.bottom - 3.0f)), warmth (picture.at (x, doublesY - 4.0f)));

            const auto lead = picture.rowsInColumn (x, leadY - 8.0f, leadY + 8.0f,
                                           [] (juce::Colour p) { return p.getBrightness() > 0.45f; });
            EXPECT_NEAR (lead.first, leadY, 0.6f);
            EXPECT_GT (lead.second, 0);

            const auto response = picture.rowsInColumn (x, geo.centreY - 8.0f, geo.centreY + 8.0f,
                                               [] (juce::Colour p) { return near (p, juce::Colour (0xffeb715d), 40); });
            EXPECT_NEAR (response.first, geo.centreY, 0.6f);
        }
    }
}
