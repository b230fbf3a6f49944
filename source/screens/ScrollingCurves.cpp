#include "screens/ScrollingCurves.h"

#include <cmath>

juce::AffineTransform ScrollingCurves::place (const juce::AffineTransform& toDevice) const
{
    return toDevice.followedBy (juce::AffineTransform::translation (carry - 0.5f, 0.0f));
}

int ScrollingCurves::advance (int frames, float step) noexcept
{
    carry += (float) frames * step;
    const int moved = (int) std::floor (carry);
    carry -= (float) moved;
    return moved;
}

CurveImage::Redraw ScrollingCurves::scroll (CurveImage& image, int left, int down, float newestX, float oldestX, float reach)
{
    auto redraw = image.scroll (left, down);
    const auto area = image.getArea();
    redraw.openColumns ((int) std::floor (newestX - (float) area.getX() - reach), area.getWidth() - 1);
    redraw.openColumns (0, (int) std::ceil (oldestX - (float) area.getX() + reach));
    return redraw;
}

void ScrollingCurves::open (CurveImage::Redraw& redraw, const CurveImage& image, float fromX, float toX, float reach)
{
    const auto area = image.getArea();
    redraw.openColumns ((int) std::floor (fromX - (float) area.getX() - reach), (int) std::ceil (toX - (float) area.getX() + reach));
}
