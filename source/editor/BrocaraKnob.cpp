// The rotary knob: ticks, a band with the value arc, a brass or steel cap with its
// pointer, and the mark of the value LEARN computed.
#include "editor/BrocaraLookAndFeel.h"

#include "ui/Theme.h"

#include <cmath>

namespace
{
// An arc of `radius` between two knob angles, stroked `thickness` wide with flat ends.
void bandArc (juce::Graphics& g, juce::Point<float> centre, float radius, float angleA, float angleB,
              float thickness, juce::Colour colour)
{
    // Equal angles leave nothing to stroke, as when a knob whose range spans zero stands at its
    // middle.
    if (std::abs (angleB - angleA) < 0.0001f)
        return;

    juce::Path arc;
    // The value arc can run anticlockwise from its zero, so the angles are sorted here and callers
    // may pass them in either order.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                       juce::jmin (angleA, angleB), juce::jmax (angleA, angleB), true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void drawTicks (juce::Graphics& g, const BrocaraLookAndFeel::KnobGeometry& k, float startAngle, float endAngle)
{
    // R - 3.25 is the middle of a tick, which runs from R - 5 to R - 1.5. The floor of 1.2 holds
    // until R passes about 39.4: at R = 30 the product is only 0.89.
    const auto thickness = juce::jmax (1.2f, (k.radius - 3.25f) * 0.0332f);
    g.setColour (juce::Colour (k.ticks == 11 ? 0xff9fa9c2 : 0xff8d97b0));
    for (int i = 0; i < k.ticks; ++i)
    {
        // Dividing by one less than the count puts the first and last ticks on the end angles.
        // knobGeometry gives 6 or 11 ticks, so the divisor is never zero.
        const auto angle = startAngle + (float) i * (endAngle - startAngle) / (float) (k.ticks - 1);
        g.drawLine ({ BrocaraLookAndFeel::pointAt (k.centre, angle, k.radius - 5.0f),
                      BrocaraLookAndFeel::pointAt (k.centre, angle, k.radius - 1.5f) },
                    thickness);
    }
}

// The value arc starts at the middle of a range that spans zero, else at its start.
juce::Colour valueArcColour (const juce::Slider& slider)
{
    // An unset property reads as void, so a limit of 0 still counts as one. The margin absorbs
    // rounding: with a limit of 20, a value of 20 keeps the fill colour and 20.5 turns coral.
    const auto& limit = slider.getProperties()[BrocaraLookAndFeel::limitProperty];
    if (! limit.isVoid() && slider.getValue() > (double) limit + 0.000001)
        return Theme::corail;
    return slider.findColour (juce::Slider::rotarySliderFillColourId);
}

void drawCap (juce::Graphics& g, const BrocaraLookAndFeel::KnobGeometry& k, bool brass)
{
    const auto r = k.capRadius;
    juce::Path cap;
    cap.addEllipse (k.centre.x - r, k.centre.y - r, 2.0f * r, 2.0f * r);
    juce::DropShadow (juce::Colour (0x8c000000), 5, { 0, 2 }).drawForPath (g, cap);

    const juce::Point<float> light { k.centre.x - 0.32f * r, k.centre.y - 0.44f * r };
    // The gradient is radial and its second point only sets its reach, 1.95 r from the light. The
    // farthest point of the cap is about 1.54 r away, so the last colour is never fully reached.
    juce::ColourGradient fill (juce::Colour (brass ? 0xfff8e3ab : 0xff46557e), light,
                               juce::Colour (brass ? 0xff9e6f22 : 0xff101a33), light.translated (1.95f * r, 0.0f),
                               true);
    fill.addColour (brass ? 0.58 : 0.62, brass ? Theme::laiton : juce::Colour (0xff1f2c4b));
    g.setGradientFill (fill);
    g.fillPath (cap);

    juce::Path highlight;
    highlight.addCentredArc (k.centre.x, k.centre.y, r - 0.8f, r - 0.8f, 0.0f, -1.2f, 1.2f, true);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.strokePath (highlight, juce::PathStrokeType (1.0f));
}

void drawLearnMark (juce::Graphics& g, const BrocaraLookAndFeel::KnobGeometry& k, float angle)
{
    const auto outer = k.radius + 8.0f;
    // Dividing by the radius turns 4 pixels into an angle, so the base stays about 8 pixels wide
    // at any knob size. The tip points inwards, just outside the ticks.
    const auto spread = 4.0f / outer;
    juce::Path mark;
    mark.startNewSubPath (BrocaraLookAndFeel::pointAt (k.centre, angle, k.radius + 2.0f));
    mark.lineTo (BrocaraLookAndFeel::pointAt (k.centre, angle + spread, outer));
    mark.lineTo (BrocaraLookAndFeel::pointAt (k.centre, angle - spread, outer));
    mark.closeSubPath();

    // The stroke goes first: the fill then covers its inner half and leaves a thin rim.
    g.setColour (Theme::ombrePortee);
    g.strokePath (mark, juce::PathStrokeType (1.6f));
    g.setColour (Theme::laiton);
    g.fillPath (mark);
}
} // namespace

juce::Point<float> BrocaraLookAndFeel::pointAt (juce::Point<float> centre, float angle, float radius) noexcept
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

BrocaraLookAndFeel::KnobGeometry BrocaraLookAndFeel::knobGeometry (int x, int y, int width, int height) noexcept
{
    KnobGeometry k;
    // The 18 pixels leave 9 on either side, room for the LEARN mark, whose base lies at R + 8. A
    // 78-pixel square gives D = 60, R = 30, 11 ticks, a gap of 7 + 2 = 9, a band of 5 and a cap
    // radius of 16. A side under 18 gives a negative diameter, so callers must test drawn() first.
    k.diameter = (float) (juce::jmin (width, height) - 18);
    k.radius = k.diameter / 2.0f;
    k.centre = { (float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f };
    k.ticks = k.diameter >= 60.0f ? 11 : 6;
    k.bandGap = (float) (juce::jmin (juce::roundToInt (0.11f * k.diameter), 7) + 2);
    k.bandWidth = (float) juce::jmax (juce::roundToInt (0.085f * k.diameter), 4);
    k.capRadius = k.radius - k.bandGap - k.bandWidth;
    return k;
}

void BrocaraLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float startAngle, float endAngle, juce::Slider& slider)
{
    const auto k = knobGeometry (x, y, width, height);
    if (! k.drawn())
        return;

    const auto& properties = slider.getProperties();
    const bool brass = properties[knobStyleProperty].toString() == "brass";
    const auto valueAngle = startAngle + sliderPos * (endAngle - startAngle);

    // Drawn into a layer so that overlapping parts do not show through each other.
    const bool dimmed = ! slider.isEnabled();
    if (dimmed)
        g.beginTransparencyLayer (0.5f);

    drawTicks (g, k, startAngle, endAngle);

    bandArc (g, k.centre, k.bandRadius(), startAngle, endAngle, k.bandWidth, Theme::piste);
    const bool spansZero = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
    // This takes zero to lie halfway along the travel, as in a linear range of -12 to 12. There a
    // value of 6 has position 0.75, and the arc fills the third quarter.
    const auto zeroAngle = spansZero ? (startAngle + endAngle) / 2.0f : startAngle;
    bandArc (g, k.centre, k.bandRadius(), zeroAngle, valueAngle, k.bandWidth, valueArcColour (slider));

    drawCap (g, k, brass);

    const auto pointerStart = k.capRadius - 3.0f;
    // The length scales with the knob: at D = 60 the pointer runs from radius 13 in to radius 1.
    const auto pointerEnd = pointerStart - (float) juce::roundToInt (0.2f * k.diameter);
    g.setColour (brass ? juce::Colour (0xff241c0e) : Theme::texte);
    g.drawLine ({ pointAt (k.centre, valueAngle, pointerStart), pointAt (k.centre, valueAngle, pointerEnd) }, 2.0f);

    const auto& learned = properties[learnValueProperty];
    // The slider's own mapping, skew included, puts the mark where the pointer would stand at that
    // value.
    if (! learned.isVoid())
        drawLearnMark (g, k, startAngle + (endAngle - startAngle) * (float) slider.valueToProportionOfLength ((double) learned));

    if (dimmed)
        g.endTransparencyLayer();
}
