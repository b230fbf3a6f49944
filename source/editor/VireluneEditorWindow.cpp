#include "editor/VireluneEditor.h"

#include <cmath>

namespace
{
namespace layout = editorlayout;

using layout::smallestScale;
using layout::largestScale;
constexpr double scalePresets[] = { 0.8, 0.9, 1.0, 1.2, 1.5 }; // the SIZE box's ids 2 to 6
constexpr int fitScreenId = 1;
constexpr int minimumWidth = 960;
constexpr int maximumWidth = 2400;

// Holds programmaticResize true around the editor's own resizes, so resized can tell
// them from the user's.
struct OwnResize
{
    explicit OwnResize (bool& f) : flag (f), before (f) { flag = true; }
    ~OwnResize() { flag = before; }
    bool& flag;
    const bool before;
};
} // namespace

double VireluneEditor::fitScale() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto onScreen = getScreenBounds();

    const juce::Displays::Display* display = nullptr;
    if (! onScreen.isEmpty())
    {
        int bestArea = 0;
        for (const auto& d : displays.displays)
        {
            const auto overlap = d.totalArea.getIntersection (onScreen);
            const int area = overlap.getWidth() * overlap.getHeight();
            if (area > 0 && area >= bestArea)
            {
                bestArea = area;
                display = &d;
            }
        }
    }
    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    const auto user = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1366, 768);
    const double s = std::min ((user.getWidth() - 24) / (double) designWidth, (user.getHeight() - 70) / (double) designHeight());
    return juce::jlimit (smallestScale, largestScale, std::floor (s * 20.0) / 20.0);
}

void VireluneEditor::resized()
{
    if (getWidth() < 1)
        return;

    const double s = getWidth() / (double) designWidth;
    canvas.setTransform (juce::AffineTransform::scale ((float) s));

    if (! initialising)
    {
        if (! programmaticResize)
        {
            fit = false;
            if (! snapshotMode)
            {
                scaleToSave = s;
                savePending = true;
                lastResizeMs = juce::Time::getMillisecondCounter();
            }
        }
        if (layout::isLargeWidth (getWidth()) != canvas.spec.large)
            layoutAll();
    }

    syncSizeBox();
}

// The SIZE box shows FIT SCREEN while the window follows the screen, else the size it
// is at, or nothing.
void VireluneEditor::syncSizeBox()
{
    const double s = getWidth() / (double) designWidth;
    int id = 0;
    if (fit && std::abs (s - fitScale()) < 0.011)
        id = fitScreenId;
    else
        for (int i = 0; i < (int) std::size (scalePresets); ++i)
            if (std::abs (s - scalePresets[i]) < 0.011)
                id = i + 2;

    if (sizeBox.getSelectedId() != id)
        sizeBox.setSelectedId (id, juce::dontSendNotification);
}

void VireluneEditor::resizeToScale (double scale)
{
    const double c = juce::jlimit (smallestScale, largestScale, scale);
    const OwnResize own (programmaticResize);
    setSize (juce::roundToInt (designWidth * c), juce::roundToInt (designHeight() * c));
}

// The shape of the current mode: its aspect ratio, and 960 to 2400 pixels wide.
void VireluneEditor::applyShapeLimits()
{
    const double aspect = designWidth / (double) designHeight();
    setResizeLimits (minimumWidth, juce::roundToInt (minimumWidth / aspect), maximumWidth, juce::roundToInt (maximumWidth / aspect));
    getConstrainer()->setFixedAspectRatio (aspect);
}

void VireluneEditor::setInitialSize (double wantedScale)
{
    applyShapeLimits();
    setSize (juce::roundToInt (designWidth * wantedScale), juce::roundToInt (designHeight() * wantedScale));
}

void VireluneEditor::sizeHandler()
{
    const int id = sizeBox.getSelectedId();
    if (id < fitScreenId || id > 6)
        return;

    fit = id == fitScreenId;
    resizeToScale (fit ? fitScale() : scalePresets[id - 2]);
    savePending = false;
}

void VireluneEditor::compactHandler()
{
    const bool v = compactButton.getToggleState();
    if (v == compact)
        return;

    compact = v;
    compactButton.setToggleState (v, juce::dontSendNotification);
    refitWindow();
    if (! snapshotMode)
        processorRef.setStateProperty ("compact", v);
}

void VireluneEditor::tweakingHandler()
{
    tweakOpen = ! tweakOpen;
    refitWindow();
    if (! snapshotMode)
        processorRef.setStateProperty ("tweakOpen", tweakOpen);
}

// After a change of mode: the new layout, the new shape, the same width where it fits.
void VireluneEditor::refitWindow()
{
    const OwnResize own (programmaticResize);
    const int widthBefore = getWidth();
    layoutAll();
    applyShapeLimits();

    double s = widthBefore / (double) designWidth;
    if (! snapshotMode && (fit || s > fitScale()))
        s = fitScale();
    resizeToScale (s);
}
