/*
 * Paints metal plates and background specks from seeded pseudo-random draws, so the same seed and
 * size give the same picture. In brushedPlate the streaks and then the spots draw from one
 * generator, so adding, removing or reordering a draw changes everything painted after it. The
 * screws have a generator of their own and keep their angles when the texture code changes.
 * nextSpeck instead advances a generator owned by its caller.
 */
#include "editor/PlatePainting.h"

#include "editor/BrocaraLookAndFeel.h"
#include "ui/Theme.h"

#include <cmath>

namespace plates
{

std::uint64_t Random::next() noexcept
{
    state = state * 0x5DEECE66Dull + 11u; // wraps modulo 2^64
    return state;
}

float Random::unit (std::uint64_t s) noexcept
{
    // The low 16 bits are dropped because the low bits of a generator modulo a power of two repeat
    // after short cycles. The cap is needed since the largest quotients round up to 1.0 as a
    // float.
    const auto bits = (std::uint32_t) (s >> 16);
    return std::min ((float) ((double) bits / 4294967296.0), 0.9999999f);
}

juce::Colour withAlphaFraction (juce::Colour colour, float alpha) noexcept
{
    // Written as a negation so that NaN also ends up transparent instead of reaching the integer
    // conversion.
    if (! (alpha > 0.0f))
        return colour.withAlpha ((juce::uint8) 0);
    if (alpha >= 1.0f)
        return colour.withAlpha ((juce::uint8) 255);
    return colour.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f));
}

Speck nextSpeck (Random& random, float width, float height) noexcept
{
    // Four draws per speck, each in its own statement to fix their order: colour, alpha, x, y. The
    // alpha lies between 0.02 and 0.05.
    const auto a = random.next();
    const auto b = random.next();
    const auto colour = Random::bit46 (a) ? juce::Colours::white : juce::Colours::black;
    const float x = random.nextUnit() * width;
    const float y = random.nextUnit() * height;
    return { { x, y }, withAlphaFraction (colour, Random::unit (b) * 0.03f + 0.02f) };
}

namespace
{
// The plate's streaks: one per row of design units, of random shade and length.
void streaks (juce::Graphics& g, juce::Rectangle<float> area, Random& random)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    for (float row = y; row < y + h; row += 1.0f)
    {
        // One draw sets both colour and strength: the further from 0.5, the stronger the streak,
        // from 0.015 up to 0.04. Seed 11 first draws about 0.001, so its top streak is black at
        // about 0.04.
        const float shade = random.nextUnit();
        g.setColour (withAlphaFraction (shade > 0.5f ? juce::Colours::white : juce::Colours::black,
                                        std::abs (shade - 0.5f) * 0.05f + 0.015f));
        const float start = x + random.nextUnit() * w * 0.3f;
        // A streak starts in the first 30% of the width and is 40 to 100% of it long, so it may
        // pass the right edge, where the caller's clip cuts it.
        const float end = start + (random.nextUnit() * 0.6f + 0.4f) * w;
        if (end > start)
            g.fillRect (juce::Rectangle<float> (start, (float) (int) row, end - start, 1.0f));
    }
}

// Rust spots that start on an edge and creep a little inwards.
void spots (juce::Graphics& g, juce::Rectangle<float> area, Random& random)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    for (int i = 0; i < 260; ++i)
    {
        // Both branches below take one more draw, so a spot uses seven whichever edge it starts
        // on.
        const auto s1 = random.next();
        const auto s2 = random.next();
        const bool topOrBottom = ! Random::bit46 (s1);
        float px, py;
        if (topOrBottom)
        {
            px = x + Random::unit (s2) * w;
            py = Random::bit46 (random.next()) ? y : y + h;
        }
        else
        {
            px = Random::bit46 (s2) ? x : x + w;
            py = y + random.nextUnit() * h;
        }

        // The power crowds the spots towards the edge: a draw of 0.5 gives about 3 units, not 7,
        // and the limit is 14.
        const float inwards = std::pow (random.nextUnit(), 2.2f) * 14.0f;
        if (topOrBottom)
            py += py < y + h * 0.5f ? inwards : -inwards;
        else
            px += px < x + w * 0.5f ? inwards : -inwards;

        const float radius = random.nextUnit() * 2.4f + 0.6f;
        const juce::Colour rust (random.nextUnit() < 0.6f ? 0xff9c2f1fu : 0xffc9702fu);
        g.setColour (withAlphaFraction (rust, random.nextUnit() * 0.22f + 0.1f));
        g.fillEllipse (px - radius, py - radius, 2.0f * radius, 2.0f * radius);
    }
}
} // namespace

void brushedPlate (juce::Graphics& g, juce::Rectangle<float> area, int seed, bool screws)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Drawn before the clip is set, as the shadow has to reach outside the plate.
    juce::DropShadow (juce::Colour (0xcc050a19), 14, { 0, 6 }).drawForRectangle (g, area.toNearestInt());

    {
        // Confines the clip to this block; the bevel and outline below are drawn without it.
        const juce::Graphics::ScopedSaveState clip (g);
        juce::Path shape;
        shape.addRoundedRectangle (area, 8.0f);
        g.reduceClipRegion (shape);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e3956), x, y, juce::Colour (0xff1c2640), x, y + h, false));
        g.fillRect (area);

        Random random ((std::uint64_t) (std::int64_t) seed);
        streaks (g, area, random);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x12ffffff), x + 0.3f * w, y,
                                                 juce::Colour (0x00ffffff), x + 0.75f * w, y + h, false));
        g.fillRect (area);

        spots (g, area, random);
    }

    g.setColour (juce::Colour (0x29ffffff));
    g.drawLine (x + 8.0f, y + 1.0f, x + w - 8.0f, y + 1.0f, 1.0f);
    g.setColour (Theme::ombrePortee);
    g.drawLine (x + 8.0f, y + h - 1.0f, x + w - 8.0f, y + h - 1.0f, 1.2f);
    g.setColour (Theme::laiton.withAlpha ((juce::uint8) 0x59));
    // Inset by half the stroke so the outline stays within the plate; the limits at zero keep a
    // tiny plate from getting a negative size.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), 8.0f, 1.0f);

    if (screws)
    {
        // Widened before multiplying so a large seed cannot overflow an int. Seed 11 gives 346.
        Random turns ((std::uint64_t) ((std::int64_t) seed * 31 + 5));
        const juce::Point<float> corners[] = { { x + 11.0f, y + 11.0f }, { x + w - 11.0f, y + 11.0f },
                                               { x + 11.0f, y + h - 11.0f }, { x + w - 11.0f, y + h - 11.0f } };
        for (const auto centre : corners)
            BrocaraLookAndFeel::drawScrew (g, centre, turns.nextUnit() * juce::MathConstants<float>::pi, 0.0f);
    }
}

} // namespace plates
