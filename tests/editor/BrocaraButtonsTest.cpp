// Text buttons as the look-and-feel draws them: the face, the outline, the LED and
// the text for each combination of properties and toggle state.
#include "editor/BrocaraLookAndFeel.h"
#include "plugin_support/Pictures.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using testplugin::hexOf;
using testplugin::near;
using testplugin::over;
using Look = BrocaraLookAndFeel;

constexpr float scale = 4.0f;
const juce::Colour faceBottom { 0xff080e1d };

// The editor's header buttons are about this size.
constexpr int width = 120;
constexpr int height = 30;
const juce::Point<float> ledCentre { 14.5f, 15.0f };
const juce::Point<float> ledProbe { 16.0f, 16.5f };   // inside the disc, clear of its highlight
const juce::Point<float> topEdge { 60.0f, 0.6f };     // on the outline

struct Properties
{
    bool lit = false, noled = false;
    juce::var led, arrow;
};

std::unique_ptr<juce::TextButton> makeButton (const juce::String& text, const Properties& p, bool on, int w = width)
{
    auto button = std::make_unique<juce::TextButton> (text);
    auto& properties = button->getProperties();
    if (p.lit)
        properties.set (Look::litProperty, true);
    if (p.noled)
        properties.set (Look::noLedProperty, true);
    if (! p.led.isVoid())
        properties.set (Look::ledProperty, p.led);
    if (! p.arrow.isVoid())
        properties.set (Look::arrowProperty, p.arrow);
    button->setToggleState (on, juce::dontSendNotification);
    button->setSize (w, height);
    return button;
}

// The dark face's vertical gradient, or the lit one, at a height of the button.
juce::Colour faceAt (float y, juce::Colour top, juce::Colour bottom)
{
    return top.interpolatedWith (bottom, (y - 0.5f) / ((float) height - 1.0f));
}

// Horizontal middle of the pixels of `area` that satisfy `ink`, in units.
float inkMiddle (const testplugin::Picture& picture, juce::Rectangle<float> area, const std::function<bool (juce::Colour)>& ink)
{
    const auto pixels = (area * picture.scale).toNearestInt();
    int first = -1, last = -1;
    for (int x = pixels.getX(); x < pixels.getRight(); ++x)
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            if (ink (picture.image.getPixelAt (x, y)))
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return first < 0 ? -1.0f : ((float) first + (float) last + 1.0f) / 2.0f / picture.scale;
}

TEST (BrocaraButtons, FaceOutlineLedAndTextFollowTheProperties)
{
    const auto litFace = [] (float y) { return faceAt (y, juce::Colour (0xfff6d48a), Theme::laiton); };
    const auto darkFace = [] (float y) { return faceAt (y, Theme::fondControle, faceBottom); };

    struct Case
    {
        const char* name;
        Properties properties;
        bool on;
        juce::Colour outline, atLed, text;
    };
    const juce::var coralLed ((juce::int64) Theme::corail.getARGB());
    const Case cases[] = {
        // Without "led" the LED is brass: dimmed while off, lit with a glow while on.
        { "plain-off", {}, false, Theme::contour, juce::Colour (0xff463515), Theme::libelle },
        { "plain-on", {}, true, over (juce::Colour (0xccf0b548), Theme::fondControle), Theme::laiton, Theme::texte },
        { "led-coral-off", { false, false, coralLed, {} }, false, Theme::contour, juce::Colour (0xff441911), Theme::libelle },
        { "led-coral-on", { false, false, coralLed, {} }, true, over (juce::Colour (0xcce8553d), Theme::fondControle), Theme::corail, Theme::texte },
        // Lit: a brass face with a dark text and no LED while on, a plain face without LED while off.
        { "lit-on", { true, false, {}, {} }, true, juce::Colour (0xffab8133), litFace (ledProbe.y), juce::Colour (0xff2a2113) },
        { "lit-off", { true, false, {}, {} }, false, Theme::contour, darkFace (ledProbe.y), Theme::libelle },
        { "noled-on", { false, true, {}, {} }, true, over (juce::Colour (0xccf0b548), Theme::fondControle), darkFace (ledProbe.y), Theme::texte },
    };

    for (const auto& c : cases)
    {
        auto button = makeButton ("BYPASS", c.properties, c.on);
        const auto picture = testplugin::paintPicture (*button, juce::String ("button-") + c.name, scale);

        EXPECT_TRUE (near (picture.at (topEdge), c.outline, 4)) << c.name << " outline " << hexOf (picture.at (topEdge));
        EXPECT_TRUE (near (picture.at (ledProbe), c.atLed, 4)) << c.name << " LED " << hexOf (picture.at (ledProbe));
        EXPECT_GT (picture.count ({ 24.0f, 4.0f, 92.0f, 22.0f }, [&c] (juce::Colour p) { return near (p, c.text, 12); }), 20)
            << c.name << " text";

        // The LED's room is kept only for an LED.
        const bool hasLed = ! c.properties.lit && ! c.properties.noled;
        const auto middle = inkMiddle (picture, { 22.0f, 4.0f, 94.0f, 22.0f }, [&c] (juce::Colour p) { return near (p, c.text, 60); });
        EXPECT_NEAR (middle, hasLed ? 70.0f : 60.0f, 1.5f) << c.name;
    }
}

TEST (BrocaraButtons, LitLedGlowsAroundItsDisc)
{
    auto off = makeButton ("BYPASS", {}, false);
    auto on = makeButton ("BYPASS", {}, true);
    const auto dark = testplugin::paintPicture (*off, "button-led-off", scale);
    const auto lit = testplugin::paintPicture (*on, "button-led-on", scale);

    // Beyond the disc, within the glow's radius of 12, and fading towards its edge.
    const auto near7 = ledCentre.translated (0.0f, 7.0f);
    const auto near10 = ledCentre.translated (0.0f, 10.0f);
    EXPECT_GT ((int) lit.at (near7).getRed() - (int) dark.at (near7).getRed(), 15);
    EXPECT_GT ((int) lit.at (near7).getRed(), (int) lit.at (near10).getRed());
    const auto far = ledCentre.translated (14.0f, 0.0f);
    EXPECT_TRUE (near (lit.at (far), dark.at (far), 2));
}

// Hover is a state a snapshot cannot reach: the look-and-feel is called directly.
TEST (BrocaraButtons, HoverBrightensFaceAndOutline)
{
    Look look;
    auto button = makeButton ("BYPASS", {}, false);
    const auto picture = testplugin::paintDrawing ("button-hovered", width, height, scale, [&] (juce::Graphics& g)
    {
        look.drawButtonBackground (g, *button, juce::Colours::red, true, false);
        look.drawButtonText (g, *button, true, false);
    });
    EXPECT_TRUE (near (picture.at (topEdge), juce::Colour (0xff6a758f), 4)) << hexOf (picture.at (topEdge));
    const auto face = picture.at (100.0f, 2.0f);
    EXPECT_TRUE (near (face, faceAt (2.0f, juce::Colour (0xff1a2744), faceBottom), 4)) << hexOf (face);
}

// Arrows draw a triangle in place of the text, and no LED, whatever the text.
TEST (BrocaraButtons, ArrowReplacesTextAndLed)
{
    Look look;
    struct Case { int direction; float inside, outside; };
    for (const auto& c : { Case { 1, 18.5f, 14.0f }, Case { -1, 21.5f, 26.0f } })
    {
        Properties properties;
        properties.noled = true;
        properties.arrow = c.direction;
        auto button = makeButton ("NEXT TAKE", properties, true, 40);
        const auto name = juce::String ("button-arrow-") + (c.direction > 0 ? "next" : "previous");
        const auto picture = testplugin::paintPicture (*button, name, scale);

        EXPECT_TRUE (near (picture.at (c.inside, 15.0f), Theme::libelle, 4)) << name << " " << hexOf (picture.at (c.inside, 15.0f));
        EXPECT_FALSE (near (picture.at (c.outside, 15.0f), Theme::libelle, 60)) << name;
        // Nothing light outside the triangle: no text, no LED; an untoggled outline.
        const auto light = [] (juce::Colour p) { return p.getBrightness() > 0.5f; };
        EXPECT_EQ (picture.count ({ 0.0f, 0.0f, 14.0f, 30.0f }, light) + picture.count ({ 26.0f, 0.0f, 14.0f, 30.0f }, light), 0)
            << name;
        EXPECT_TRUE (near (picture.at (20.0f, 0.6f), Theme::contour, 4)) << name;

        const auto pressed = testplugin::paintDrawing (name + "-pressed", 40, height, scale, [&] (juce::Graphics& g)
        {
            look.drawButtonBackground (g, *button, {}, false, true);
            look.drawButtonText (g, *button, false, true);
        });
        EXPECT_TRUE (near (pressed.at (c.inside, 15.0f), Theme::laiton, 4)) << name;
    }
}

} // namespace
