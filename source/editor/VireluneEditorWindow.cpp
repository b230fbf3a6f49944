#include "editor/VireluneEditor.h"

#include "editor/WindowPrefs.h"

#include <algorithm>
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

    // The display holding most of the window (the last of equals), else the main one.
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
    return layout::fitScale (user, designHeight());
}

void VireluneEditor::resized()
{
    if (getWidth() < 1)
        return;

    const double s = getWidth() / (double) designWidth;
    canvas.setTransform (juce::AffineTransform::scale ((float) s));

    if (! initialising)
    {
        if (! programmaticResize && ! takeOwnSizeEcho())
        {
            // Answers come in order: once a size of the user's or the host's is taken,
            // the editor's earlier resizes have been answered.
            ownSizes.fill ({});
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

void VireluneEditor::setOwnSize (double scale)
{
    const juce::Point<int> size (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight() * scale));
    std::rotate (ownSizes.rbegin(), ownSizes.rbegin() + 1, ownSizes.rend());
    ownSizes.front() = { size, juce::Time::getMillisecondCounter() };

    const OwnResize own (programmaticResize);
    setSize (size.x, size.y);
}

// Hosts and window managers answer the editor's resizes late: with the size they
// still had, or with the new one a pixel off after their own rounding. Neither is the
// user's choice. Answers come in the order the resizes were made, so a size that
// matches one the editor set means the ones set before it have been answered and are
// forgotten. The latest size stays open until a size of the user's is taken (so a
// later drag back to it is a choice); the earlier ones for ten seconds at most, which
// a window manager replaying them on a busy machine has been seen to need.
bool VireluneEditor::takeOwnSizeEcho()
{
    constexpr juce::uint32 supersededMs = 10000;
    const auto now = juce::Time::getMillisecondCounter();
    for (size_t i = 0; i < ownSizes.size(); ++i)
    {
        const auto& own = ownSizes[i];
        const bool open = own.ms != 0 && (i == 0 || now - own.ms < supersededMs);
        if (open && std::abs (getWidth() - own.size.x) <= 1 && std::abs (getHeight() - own.size.y) <= 1)
        {
            std::fill (ownSizes.begin() + (std::ptrdiff_t) i + 1, ownSizes.end(), OwnSize {});
            return true;
        }
    }
    return false;
}

void VireluneEditor::resizeToScale (double scale)
{
    setOwnSize (juce::jlimit (smallestScale, largestScale, scale));
}

// The shape of the current mode: its aspect ratio, and 960 to 2400 pixels wide. Set on
// the constrainer itself, which hosts and the corner consult on their next resize: the
// framework's setResizeLimits would also fit the window to the new limits at once, a
// resize of its own in the middle of the editor's.
void VireluneEditor::applyShapeLimits()
{
    const double aspect = designWidth / (double) designHeight();
    auto* limits = getConstrainer();
    limits->setFixedAspectRatio (aspect);
    limits->setSizeLimits (minimumWidth, juce::roundToInt (minimumWidth / aspect), maximumWidth,
                           juce::roundToInt (maximumWidth / aspect));
}

// The first size: the remembered scale, or the screen's with FIT SCREEN, never more
// than fits. A snapshot may ask for up to ten times that. No 0.6 ... 1.5 limit here.
void VireluneEditor::setInitialSize (double wantedScale)
{
    if (! snapshotMode && fit)
        wantedScale = fitScale();
    applyShapeLimits();
    setOwnSize (std::min (wantedScale, fitScale() * (snapshotMode ? 10.0 : 1.0)));
}

void VireluneEditor::sizeHandler()
{
    const int id = sizeBox.getSelectedId();
    if (id < fitScreenId || id > 6)
        return;

    fit = id == fitScreenId;
    resizeToScale (fit ? fitScale() : scalePresets[id - 2]);
    savePending = false; // the choice replaces a pending drag

    if (! snapshotMode)
        windowprefs::savePrefs ({ getWidth() / (double) designWidth, fit, windowprefs::loadPrefs().compact });
}

void VireluneEditor::flushPendingSize()
{
    savePending = false;
    if (! snapshotMode)
        windowprefs::saveResizedScale (scaleToSave);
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

// After a change of mode: the new layout, the new shape, the same width where it
// still fits the screen.
void VireluneEditor::refitWindow()
{
    {
        // New limits may already move the window's edges: that is the editor's own doing too.
        const OwnResize own (programmaticResize);
        const int widthBefore = getWidth();
        layoutAll();
        applyShapeLimits();

        double s = widthBefore / (double) designWidth;
        if (! snapshotMode && (fit || s > fitScale()))
            s = fitScale();
        resizeToScale (s);
    }

    if (savePending)
        flushPendingSize();

    followEqHover();
}

// With the Tweaking panel just opened under the mouse, its EQ & FILTERS plate brings
// up the EQ screen for a while; the next change of mode gives the tab back.
void VireluneEditor::followEqHover()
{
    if (tweakOpen && ! compact && ! eqHoverArea.isEmpty())
    {
        // The canvas's own coordinates are design units: the mapping goes through its
        // scale transform. Only a point on the window itself counts.
        const auto mouse = canvas.getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
        if (canvas.contains (mouse) && eqHoverArea.contains (mouse.roundToInt()))
        {
            if (savedTab >= 0 || screenTabs.current == ScreenTab::eq)
                return;

            savedTab = screenTabs.current;
            screenTabs.current = ScreenTab::eq;
            screenTabs.repaint();
            showScreens();
            return;
        }
    }

    if (savedTab >= 0)
    {
        if (screenTabs.current == ScreenTab::eq)
        {
            screenTabs.current = savedTab;
            screenTabs.repaint();
            showScreens();
        }
        savedTab = -1;
    }
}
