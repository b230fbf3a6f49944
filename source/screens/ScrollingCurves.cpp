#include "screens/ScrollingCurves.h"

#include <algorithm>
#include <cmath>

juce::AffineTransform ScrollingCurves::place (const juce::AffineTransform& toDevice) const
{
    return toDevice.followedBy (juce::AffineTransform::translation (carry - 0.5f, 0.0f));
}

int ScrollingCurves::move (int frames, int newFrames, float step, float reach)
{
    carry += (float) newFrames * step;
    const int moved = (int) std::floor (carry);
    carry -= (float) moved;

    // Only the frames near the columns drawn again are needed: those whose strokes reach
    // into them, and a stretch beyond, so that no end of a curve cut short there (with
    // its round cap) shows.
    lastFrame = frames;
    margin = (int) std::ceil (2.0f * reach / std::max (0.01f, step)) + 2;
    flags.assign ((size_t) frames + 1, 0);
    flag (0, newFrames + margin);
    flag (frames - margin, frames);
    return moved;
}

void ScrollingCurves::flag (int from, int to)
{
    for (int n = std::max (0, from); n <= std::min (lastFrame, to); ++n)
        flags[(size_t) n] = 1;
}

CurveImage::Redraw ScrollingCurves::scroll (CurveImage& image, int left, int down, float newestX, float oldestX, float reach)
{
    auto redraw = image.scroll (left, down);
    const auto area = image.getArea();
    redraw.openColumns ((int) std::floor (newestX - (float) area.getX() - reach), area.getWidth() - 1);
    redraw.openColumns (0, (int) std::ceil (oldestX - (float) area.getX() + reach));
    return redraw;
}

void ScrollingCurves::openAround (CurveImage::Redraw& redraw, const CurveImage& image, int frame, float fromX, float toX,
                                  float reach)
{
    flag (frame - margin, frame + margin);
    const auto area = image.getArea();
    redraw.openColumns ((int) std::floor (fromX - (float) area.getX() - reach), (int) std::ceil (toX - (float) area.getX() + reach));
}
