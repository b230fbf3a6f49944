/*
 * Sets the editor's colours and default typeface, and draws its combo boxes, value boxes and panel
 * screws. For a rotary slider the work is split: createSliderTextBox styles the label,
 * getSliderLayout places it beside or under the knob, and drawLabel paints it on each repaint.
 * drawLabel and getLabelFont recognise such a label by its parent, so other labels keep their own
 * font and the framework's drawing. Colours set in the constructor reach controls through their
 * colour ids, while the drawing code here takes its colours from Theme or from constants.
 */
#include "editor/BrocaraLookAndFeel.h"

#include "ui/Theme.h"

BrocaraLookAndFeel::BrocaraLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, Theme::fond);
    setColour (juce::Slider::textBoxTextColourId, Theme::texte);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxHighlightColourId, Theme::laiton.withAlpha ((juce::uint8) 0x66));
    setColour (juce::Label::textColourId, Theme::libelle);
    setColour (juce::TextEditor::textColourId, Theme::texte);
    setColour (juce::TextEditor::backgroundColourId, Theme::fondControle);
    setColour (juce::TextEditor::highlightColourId, Theme::laiton.withAlpha ((juce::uint8) 0x59));
    setColour (juce::CaretComponent::caretColourId, Theme::laiton);
    setColour (juce::ComboBox::textColourId, Theme::laiton);
    setColour (juce::ComboBox::arrowColourId, Theme::laiton);
    setColour (juce::PopupMenu::backgroundColourId, Theme::fond);
    setColour (juce::PopupMenu::textColourId, Theme::texte);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::laiton);
    setColour (juce::PopupMenu::highlightedTextColourId, Theme::fond);
    setColour (juce::TooltipWindow::textColourId, Theme::texte);

    // Fonts that name no typeface of their own resolve to the default sans-serif, so framework
    // text follows this face too.
    setDefaultSansSerifTypeface (Theme::monoTf());
}

BrocaraLookAndFeel::~BrocaraLookAndFeel() = default;

juce::Font BrocaraLookAndFeel::getPopupMenuFont()
{
    return Theme::mono (14.0f, false);
}

void BrocaraLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                       int, int, int, int, juce::ComboBox&)
{
    // The half-pixel inset centres the 1-pixel outline on the pixel grid, which keeps it sharp and
    // inside the component.
    const auto box = juce::Rectangle<float> ((float) width, (float) height).reduced (0.5f);
    g.setColour (Theme::fondControle);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (isButtonDown ? juce::Colour (0xb2f0b548) : Theme::contour);
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    // The arrow hangs from the right edge and ignores the button rectangle passed in: it spans 9.5
    // to 18.5 pixels from that edge.
    const auto x = (float) width - 14.0f;
    const auto y = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (x - 4.5f, y - 2.5f, x + 4.5f, y - 2.5f, x, y + 3.0f);
    g.setColour (Theme::laiton);
    g.fillPath (arrow);
}

juce::Font BrocaraLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Theme::mono (12.0f, true);
}

namespace
{
// A knob's value box is the label the slider owns.
bool isValueBox (const juce::Label& label)
{
    // The test needs the label to be a child of its slider already. The text of a combo box has
    // the combo box as parent, so it does not match.
    return dynamic_cast<const juce::Slider*> (label.getParentComponent()) != nullptr;
}

juce::Font valueBoxFont()
{
    return Theme::mono (11.0f, false);
}
} // namespace

void BrocaraLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (! isValueBox (label))
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    const auto box = label.getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (Theme::fondControle);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (Theme::contour);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    // While typing, the label's text editor draws the text on top of the box.
    if (label.isBeingEdited())
        return;

    g.setColour (Theme::texte);
    g.setFont (getLabelFont (label));
    g.drawText (label.getText(), box, juce::Justification::centred, true);
}

juce::Font BrocaraLookAndFeel::getLabelFont (juce::Label& label)
{
    // The framework's label editor asks for this font as well, so the text does not change face
    // when typing starts.
    return isValueBox (label) ? valueBoxFont() : label.getFont();
}

juce::Label* BrocaraLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* box = juce::LookAndFeel_V4::createSliderTextBox (slider);
    box->setJustificationType (juce::Justification::centred);
    // The label has no parent yet, so isValueBox would not recognise it and the font is set
    // directly. The background and outline are transparent because drawLabel paints the box. The
    // slider takes ownership of the returned label.
    box->setFont (valueBoxFont());
    box->setColour (juce::Label::textColourId, Theme::texte);
    box->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    box->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    box->setColour (juce::Label::textWhenEditingColourId, Theme::texte);
    box->setColour (juce::Label::outlineWhenEditingColourId, Theme::laiton);
    return box;
}

juce::Slider::SliderLayout BrocaraLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (! slider.isRotary())
        return juce::LookAndFeel_V2::getSliderLayout (slider);

    const auto w = slider.getWidth();
    const auto h = slider.getHeight();
    const auto tw = slider.getTextBoxWidth();
    const auto th = slider.getTextBoxHeight();

    juce::Slider::SliderLayout layout;
    switch (slider.getTextBoxPosition())
    {
        case juce::Slider::NoTextBox:
            layout.sliderBounds = slider.getLocalBounds();
            break;

        case juce::Slider::TextBoxRight:
        {
            // The knob gives up the box's width, at most all of it. With w = 100 and tw = 40 the
            // knob is 60 wide and the box starts at 60; with w = 30 the knob has no width and the
            // box, centred on the space, starts at -5.
            const auto t = juce::jmin (w, tw);
            layout.sliderBounds = { 0, 0, w - t, h };
            layout.textBoxBounds = { w - t + (t - tw) / 2, (h - th) / 2, tw, th };
            break;
        }

        // Below (as the knobs have it) and every other place: under the knob, with a
        // 2-pixel gap when there is room for one.
        case juce::Slider::TextBoxLeft:
        case juce::Slider::TextBoxAbove:
        case juce::Slider::TextBoxBelow:
        default:
        {
            // t1 is the height taken from the knob, gap included, and t2 the part of it for the
            // box. With h = 100 and th = 16 the knob is 82 high and the box starts at 84. With h =
            // 10 the knob has no height and the box starts at -3, centred on what is left.
            const auto t1 = juce::jmin (h, th + 2);
            const auto t2 = juce::jmin (t1, th);
            layout.sliderBounds = { 0, 0, w, h - t1 };
            layout.textBoxBounds = { (w - tw) / 2, h - t2 + (t2 - th) / 2, tw, th };
            break;
        }
    }
    return layout;
}

namespace
{
// The framework fills a shadow through an alpha mask, and under a scaling transform the
// cost of that fill grows with the whole target image (tens of milliseconds per screw
// in a window background rendered at twice the size). The shadow is made in a small
// image of its own and drawn as plain pixels, which costs the same at any scale.
void drawShadowFor (juce::Graphics& g, const juce::Path& path, const juce::DropShadow& shadow)
{
    // The image must hold the offset shadow and its blur, or the edges would be cut. A screw at
    // (20, 20) has bounds of 15 to 25 both ways; the offset and a margin of 4 give an 18-pixel
    // square at (11, 12).
    const auto area = (path.getBounds().getSmallestIntegerContainer() + shadow.offset).expanded (shadow.radius + 1);
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        // The inner block ends this context before the image is drawn. Moving the origin lets the
        // path keep the coordinates of the target.
        juce::Graphics local (image);
        local.setOrigin (-area.getPosition());
        shadow.drawForPath (local, path);
    }
    g.drawImageAt (image, area.getX(), area.getY());
}
} // namespace

void BrocaraLookAndFeel::drawScrew (juce::Graphics& g, juce::Point<float> centre, float angle, float)
{
    constexpr float radius = 4.6f;
    juce::Path head;
    head.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);

    drawShadowFor (g, head, juce::DropShadow (juce::Colour (0xb2000000), 3, { 0, 1 }));

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfff6e3b0), centre.y - radius,
                                                       juce::Colour (0xff8f6a2e), centre.y + radius));
    g.fillPath (head);
    g.setColour (juce::Colour (0xff59421c));
    g.strokePath (head, juce::PathStrokeType (0.8f));

    // Unlike pointAt, an angle of 0 gives a horizontal slot. The slot is 6.9 pixels long, inside a
    // head 9.2 wide.
    const juce::Point<float> half { 3.45f * std::cos (angle), 3.45f * std::sin (angle) };
    g.setColour (juce::Colour (0xff3a2a12));
    g.drawLine ({ centre - half, centre + half }, 1.472f);

    // A thin light line just below the slot, drawn after it and partly over it, makes the slot
    // look cut into the metal.
    const juce::Point<float> down { 0.0f, 0.8f };
    g.setColour (juce::Colour (0x80f6e3b0));
    g.drawLine ({ centre - half + down, centre + half + down }, 0.6f);
}
