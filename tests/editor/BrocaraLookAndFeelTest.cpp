// The look-and-feel's colours and fonts, combo boxes, knob value boxes, the slider
// layout and the panel screw.
#include "editor/BrocaraLookAndFeel.h"
#include "plugin_support/Pictures.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using testplugin::hexOf;
using testplugin::near;
using Look = BrocaraLookAndFeel;


// Asks a BrocaraLookAndFeel directly for colours, fonts and slider layouts, and paints its
// drawings into pictures whose pixels are compared with the theme. Probe points are in the units
// of the drawn component, so 0.6 from an edge falls inside the first pixel row. Single probes
// check flat areas with a small tolerance, while text is checked by counting pixels near its
// colour, which does not depend on the exact shape of the glyphs. Objects a picture depends on,
// such as the look and the knob, have to outlive the painting.
TEST (BrocaraLookAndFeel, SetsItsColoursAndTheDefaultTypeface)
{
    Look look;
    struct Case { int id; juce::uint32 argb; };
    // Values are ARGB with alpha first: 0x66 is 102 of 255, or 40 % opaque, and 0x59 is about 35
    // %. The slider's own outline and background are fully transparent because drawLabel paints
    // the value box.
    for (const auto& c : { Case { juce::ResizableWindow::backgroundColourId, 0xff14213d },
                           Case { juce::Slider::textBoxTextColourId, 0xfff4efe4 },
                           Case { juce::Slider::textBoxOutlineColourId, 0x00000000 },
                           Case { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
                           Case { juce::Slider::textBoxHighlightColourId, 0x66f0b548 },
                           Case { juce::Label::textColourId, 0xffcfc8b8 },
                           Case { juce::TextEditor::textColourId, 0xfff4efe4 },
                           Case { juce::TextEditor::backgroundColourId, 0xff0b1326 },
                           Case { juce::TextEditor::highlightColourId, 0x59f0b548 },
                           Case { juce::CaretComponent::caretColourId, 0xfff0b548 },
                           Case { juce::ComboBox::textColourId, 0xfff0b548 },
                           Case { juce::ComboBox::arrowColourId, 0xfff0b548 },
                           Case { juce::PopupMenu::backgroundColourId, 0xff14213d },
                           Case { juce::PopupMenu::textColourId, 0xfff4efe4 },
                           Case { juce::PopupMenu::highlightedBackgroundColourId, 0xfff0b548 },
                           Case { juce::PopupMenu::highlightedTextColourId, 0xff14213d },
                           Case { juce::TooltipWindow::textColourId, 0xfff4efe4 } })
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    // Text in the default font is set in IBM Plex Mono.
    const auto typeface = look.getTypefaceForFont (juce::Font (12.0f));
    ASSERT_NE (typeface, nullptr);
    // Comparing pointers requires the very same shared typeface object, not just a font with an
    // equal name.
    EXPECT_EQ (typeface.get(), Theme::monoTf().get());

    juce::ComboBox box;
    EXPECT_EQ (look.getPopupMenuFont().getTypefacePtr().get(), Theme::monoTf().get());
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_EQ (look.getComboBoxFont (box).getTypefacePtr().get(), Theme::monoBoldTf().get());
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 12.0f);
}

TEST (BrocaraLookAndFeel, ComboBoxHasABrassArrowAndText)
{
    juce::ComboBox box;
    box.addItem ("FIT SCREEN", 1);
    box.addItem ("100%", 4);
    // Selection goes by item id, not by position, so 4 picks "100%", the second item.
    box.setSelectedId (4, juce::dontSendNotification);
    box.setSize (160, 28);
    const auto picture = testplugin::paintPicture (box, "combo-box", 4.0f);

    EXPECT_TRUE (near (picture.at (146.0f, 13.0f), Theme::laiton, 4)) << hexOf (picture.at (146.0f, 13.0f));  // the arrow
    EXPECT_TRUE (near (picture.at (80.0f, 0.6f), Theme::contour, 4));                                          // the outline
    EXPECT_TRUE (near (picture.at (138.0f, 22.0f), Theme::fondControle, 2));                                     // the face
    // The counted area ends at x = 131, left of the arrow probed at x = 146, so brass pixels found
    // here come from the text and not from the arrow.
    EXPECT_GT (picture.count ({ 1.0f, 1.0f, 130.0f, 26.0f }, [] (juce::Colour c) { return near (c, Theme::laiton, 12); }), 20);
}

// Returns the first child that is a label, or null when the slider has none. The slider owns the
// label, so the pointer must not be kept beyond the slider.
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// A knob's value box: a dark rounded box with the value in cream; while it is edited
// only the box, under the text editor.
TEST (BrocaraLookAndFeel, ValueBoxDrawsItsBoxAndText)
{
    // Declared before the knob so that it is destroyed after it, even when an ASSERT leaves the
    // test early.
    Look look;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setLookAndFeel (&look);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 18);
    // The step of 0.1 gives the displayed value one decimal.
    knob.setRange (0.0, 100.0, 0.1);
    knob.setValue (12.5, juce::dontSendNotification);
    knob.setColour (juce::Slider::rotarySliderFillColourId, Theme::laiton);
    knob.setSize (90, 110);
    // Looked up after the look and the text box style are set, since JUCE's slider rebuilds its
    // label when either changes and an earlier pointer would dangle.
    auto* box = valueBoxOf (knob);
    ASSERT_NE (box, nullptr);
    // Centred and flush with the bottom: x = (90 - 80) / 2 = 5 and y = 110 - 18 = 92.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (5, 92, 80, 18));
    EXPECT_EQ (look.getLabelFont (*box).getTypefacePtr().get(), Theme::monoTf().get());
    EXPECT_FLOAT_EQ (look.getLabelFont (*box).getHeight(), 11.0f);

    const auto whole = testplugin::paintPicture (knob, "knob-with-value-box", 4.0f);
    // Three pixels inside the box's left edge at mid-height (92 + 9 = 101), beside the centred
    // text.
    EXPECT_TRUE (near (whole.at (8.0f, 101.0f), Theme::fondControle, 2)) << hexOf (whole.at (8.0f, 101.0f));
    EXPECT_TRUE (near (whole.at (45.0f, 92.6f), Theme::contour, 4)) << hexOf (whole.at (45.0f, 92.6f));
    const auto creamText = [] (juce::Colour c) { return near (c, Theme::texte, 12); };
    EXPECT_GT (whole.count ({ 5.0f, 92.0f, 80.0f, 18.0f }, creamText), 20);

    // Calls drawLabel alone, without painting the label's children. An open text editor is such a
    // child, so its text cannot show up in the second picture.
    const auto drawBox = [&look, box] (juce::Graphics& g) { look.drawLabel (g, *box); };
    const auto shown = testplugin::paintDrawing ("value-box", 80, 18, 4.0f, drawBox);
    box->showEditor();
    ASSERT_TRUE (box->isBeingEdited());
    const auto editing = testplugin::paintDrawing ("value-box-editing", 80, 18, 4.0f, drawBox);
    // True discards what the editor holds, so the knob's value is not touched.
    box->hideEditor (true);
    EXPECT_GT (shown.count ({ 0.0f, 0.0f, 80.0f, 18.0f }, creamText), 20);
    EXPECT_EQ (editing.count ({ 0.0f, 0.0f, 80.0f, 18.0f }, creamText), 0);
    // The middle of the 80 by 18 box, where the value would be drawn, shows the plain face.
    EXPECT_TRUE (near (editing.at (40.0f, 9.0f), Theme::fondControle, 2));

    knob.setLookAndFeel (nullptr);
}

// Other labels keep their own font and the framework's drawing.
TEST (BrocaraLookAndFeel, OtherLabelsKeepTheirFont)
{
    Look look;
    juce::Label label ({}, "SIZE");
    label.setFont (juce::Font (17.0f));
    // A label that belongs to no slider reports the 17 it was given, not the 11 of a knob's value
    // box.
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 17.0f);
}

// With the box below, the box is centred and the slider gets what is left above it less 2 pixels:
// for 90 by 110 and a box of 84 by 18, x = (90 - 84) / 2 = 3, y = 110 - 18 = 92 and the slider is
// 110 - 18 - 2 = 90 high. On the right there is no gap: 100 - 60 leaves 40 for the slider. The
// slider's size never goes below zero, but the box keeps its size and may stick out, as at x = (50
// - 60) / 2 = -5.
TEST (BrocaraLookAndFeel, RotarySliderLayoutLeavesRoomForTheValueBox)
{
    Look look;
    using R = juce::Rectangle<int>;
    struct Case
    {
        int width, height;
        juce::Slider::TextEntryBoxPosition position;
        // The size asked for; every case expects the box back at this size, except the one without
        // a text box.
        int boxWidth, boxHeight;
        R slider, box;
    };
    for (const auto& c : { // Below, as the knobs have it: a 2-pixel gap above the box.
                           Case { 90, 110, juce::Slider::TextBoxBelow, 84, 18, { 0, 0, 90, 90 }, { 3, 92, 84, 18 } },
                           Case { 76, 86, juce::Slider::TextBoxBelow, 76, 18, { 0, 0, 76, 66 }, { 0, 68, 76, 18 } },
                           // Too short for the gap, then for the box (halves rounded toward zero).
                           Case { 50, 19, juce::Slider::TextBoxBelow, 40, 18, { 0, 0, 50, 0 }, { 5, 1, 40, 18 } },
                           Case { 50, 15, juce::Slider::TextBoxBelow, 41, 18, { 0, 0, 50, 0 }, { 4, -1, 41, 18 } },
                           // Above and left are laid out as below.
                           Case { 90, 110, juce::Slider::TextBoxAbove, 84, 18, { 0, 0, 90, 90 }, { 3, 92, 84, 18 } },
                           Case { 90, 110, juce::Slider::TextBoxLeft, 84, 18, { 0, 0, 90, 90 }, { 3, 92, 84, 18 } },
                           Case { 100, 40, juce::Slider::TextBoxRight, 60, 18, { 0, 0, 40, 40 }, { 40, 11, 60, 18 } },
                           Case { 50, 41, juce::Slider::TextBoxRight, 60, 18, { 0, 0, 0, 41 }, { -5, 11, 60, 18 } },
                           Case { 90, 110, juce::Slider::NoTextBox, 84, 18, { 0, 0, 90, 110 }, {} } })
    {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, c.position);
        slider.setTextBoxStyle (c.position, false, c.boxWidth, c.boxHeight);
        slider.setSize (c.width, c.height);
        const auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, c.slider) << c.width << "x" << c.height << " position " << (int) c.position;
        EXPECT_EQ (layout.textBoxBounds, c.box) << c.width << "x" << c.height << " position " << (int) c.position;
    }

    // Linear sliders keep the framework's layout.
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);
    linear.setSize (200, 40);
    // The expected layout is taken from a plain LookAndFeel_V4 instead of fixed numbers, so the
    // comparison holds whatever the framework computes.
    juce::LookAndFeel_V4 framework;
    const auto ours = look.getSliderLayout (linear);
    const auto theirs = framework.getSliderLayout (linear);
    EXPECT_EQ (ours.sliderBounds, theirs.sliderBounds);
    EXPECT_EQ (ours.textBoxBounds, theirs.textBoxBounds);
}

// The slot lies along the screw's own angle (x = cos, y = sin). Probes on the slot keep
// clear of its highlight, which runs 0.8 below it.
TEST (BrocaraLookAndFeel, ScrewSlotFollowsItsAngle)
{
    const juce::Colour slot { 0xff3a2a12 };
    struct Case { const char* name; float angle; juce::Point<float> onSlot, offSlot; };
    // Each pair of probes lies on the slot and well off it. At 45 degrees the slot passes through
    // (10 + 1.6, 10 + 1.6), and (11.6, 8.4) is that point mirrored across the horizontal. Since y
    // grows downwards, a positive angle turns the slot clockwise.
    for (const auto& c : { Case { "screw-horizontal", 0.0f, { 12.5f, 10.0f }, { 10.0f, 12.5f } },
                           Case { "screw-vertical", juce::MathConstants<float>::halfPi, { 10.55f, 8.0f }, { 7.5f, 10.0f } },
                           Case { "screw-diagonal", juce::MathConstants<float>::pi / 4.0f, { 11.6f, 11.6f }, { 11.6f, 8.4f } } })
    {
        const auto picture = testplugin::paintDrawing (c.name, 20, 20, 8.0f, [&c] (juce::Graphics& g)
        {
            Look::drawScrew (g, { 10.0f, 10.0f }, c.angle, 0.0f);
        });
        EXPECT_TRUE (near (picture.at (c.onSlot), slot, 6)) << c.name << " " << hexOf (picture.at (c.onSlot));
        // The slot's brightest channel is 0x3a, a brightness of about 0.23, so anything above 0.4
        // is clearly the head and not the slot.
        EXPECT_GT (picture.at (c.offSlot).getBrightness(), 0.4f) << c.name << " " << hexOf (picture.at (c.offSlot));
        // The head: light at the top, dark brass at the bottom.
        EXPECT_GT (picture.at (10.0f + 0.0f, 6.0f).getBrightness(), picture.at (10.0f, 14.0f).getBrightness()) << c.name;
    }
}

} // namespace
