#include "screens/PitchScreen.h"

#include "ui/Theme.h"

#include <cmath>

using namespace pitchscreen;

namespace
{
const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const char* const whiteKeys = "101011010101"; // by pitch class

int pitchClass (int midi) noexcept
{
    return ((midi % 12) + 12) % 12;
}

// The semitone line of a pitch class: C strongest, the white keys fainter, the black
// keys faintest.
juce::Colour semitoneColour (int pitchClassOfLine) noexcept
{
    return juce::Colour (pitchClassOfLine == 0 ? 0xe62a3656 : whiteKeys[pitchClassOfLine] == '1' ? 0x592a3656 : 0x262a3656);
}

// Calls `visit` with each note whose semitone line the pitch panel shows at `median`.
template <typename Visit>
void forEachSemitone (float median, Visit&& visit)
{
    const float low = median - semitonesShown / 2.0f;
    for (int m = (int) std::ceil (low); m <= (int) (low + semitonesShown); ++m)
        visit (m);
}

// C, E and G carry a label, in a box beside their line at y.
bool labelled (int midi) noexcept
{
    const int c = pitchClass (midi);
    return c == 0 || c == 4 || c == 7;
}

juce::Rectangle<float> labelBox (float y) noexcept
{
    return { 10.0f, y - 6.0f, 30.0f, 12.0f };
}
} // namespace

float PitchView::pitchY (float midi, float median, juce::Rectangle<float> panel) noexcept
{
    const float low = median - semitonesShown / 2.0f;
    return panel.getBottom() - (midi - low) * panel.getHeight() / semitonesShown;
}

juce::String PitchView::noteLabel (int midi)
{
    const int octave = (midi - pitchClass (midi)) / 12 - 1;
    return juce::String (noteNames[pitchClass (midi)]) + juce::String (octave);
}

// The boxes of the note labels at a median: those paintAxis draws there.
juce::Rectangle<float> PitchView::labelsArea (float median) const
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    juce::Rectangle<float> area;
    forEachSemitone (median, [&] (int m)
    {
        if (! labelled (m))
            return;
        const auto box = labelBox (pitchY ((float) m, median, layout.pitch));
        area = area.isEmpty() ? box : area.getUnion (box);
    });
    return area;
}

// The semitone lines (when asked: in the picture they are lines of their own) and the
// labels of C, E and G, at the median drawn.
void PitchView::paintAxis (juce::Graphics& g, bool linesToo)
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    g.setFont (Theme::mono (10.0f, false));
    forEachSemitone (medianDrawn, [&] (int m)
    {
        const int c = pitchClass (m);
        const float y = pitchY ((float) m, medianDrawn, layout.pitch);
        if (linesToo && layout.plotWidth > 0.0f)
        {
            g.setColour (semitoneColour (c));
            g.fillRect (juce::Rectangle<float> (plotLeft, (float) (int) y, layout.plotWidth, 1.0f));
        }
        if (labelled (m))
        {
            g.setColour (c == 0 ? juce::Colour (0xe6f0b548) : Theme::texteFaible);
            g.drawText (noteLabel (m), labelBox (y), juce::Justification::centredRight, true);
        }
    });
}

// The horizontal lines of the pitch axis at the median drawn, each a 1-unit row of the
// screen as the framework fills it (its edge rows shaded by the part they cover); and
// when the median drawn moved from `medianBefore`, the note labels beside them.
juce::RectangleList<int> PitchView::placeAxis (float medianBefore)
{
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    const auto& t = keptPicture.getTransform();
    std::vector<juce::PixelARGB> rows ((size_t) std::max (0, keptPicture.getPicture().getHeight()), juce::PixelARGB (0, 0, 0, 0));
    forEachSemitone (medianDrawn, [&] (int m)
    {
        if (! (layout.plotWidth > 0.0f))
            return;
        const float y = (float) (int) pitchY ((float) m, medianDrawn, layout.pitch);
        const auto colour = semitoneColour (pitchClass (m));
        const float top = juce::Point<float> (0.0f, y).transformedBy (t).y;
        const float bottom = juce::Point<float> (0.0f, y + 1.0f).transformedBy (t).y;
        for (int row = std::max (0, (int) std::floor (top)); row < std::min ((int) rows.size(), (int) std::ceil (bottom)); ++row)
        {
            const float covered = std::min ((float) row + 1.0f, bottom) - std::max ((float) row, top);
            if (covered > 0.0f)
                rows[(size_t) row].blend (colour.withMultipliedAlpha (std::min (1.0f, covered)).getPixelARGB());
        }
    });
    const int first = juce::roundToInt (juce::Point<float> (plotLeft, 0.0f).transformedBy (t).x);
    const int last = juce::roundToInt (juce::Point<float> (layout.right, 0.0f).transformedBy (t).x) - 1;
    auto repaints = keptPicture.setLines (first, last, rows);

    if (medianBefore != medianDrawn)
    {
        const auto labels = labelsArea (medianBefore).getUnion (labelsArea (medianDrawn)).expanded (1.0f);
        keptPicture.renderUnder ([this] (juce::Graphics& g) { paintUnder (g, false); }, keptPicture.toDevice (labels));
        repaints.add (labels.getSmallestIntegerContainer());
    }
    return repaints;
}
