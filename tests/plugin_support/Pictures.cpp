/*
 * Renders components and drawings into opaque images, saves each as a PNG and reads pixels back
 * for tests. Both paint functions lay down an opaque backdrop, draw over it and pass the image to
 * one helper that writes the file and returns the Picture. Its probes multiply component
 * coordinates by the scale to find pixels, so tests need not know the image's size. The colour
 * comparisons measure differences in red, green and blue.
 */
#include "plugin_support/Pictures.h"

#include "editor/BrocaraLookAndFeel.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace testplugin
{

juce::Colour Picture::at (float x, float y) const
{
    // Rounding down picks the pixel that contains the point: at scale 2, x = 10.3 becomes 20.6 and
    // so column 20. Points outside the image are clamped to its edge, so x equal to the full width
    // reads the last column.
    const auto px = juce::jlimit (0, image.getWidth() - 1, (int) std::floor (x * scale));
    const auto py = juce::jlimit (0, image.getHeight() - 1, (int) std::floor (y * scale));
    return image.getPixelAt (px, py);
}

int Picture::count (juce::Rectangle<float> area, const std::function<bool (juce::Colour)>& test) const
{
    // Pixels the area only partly covers are included: at scale 2, x from 1.25 to 3 becomes 2.5 to
    // 6 and takes columns 2 to 5. Parts outside the image are cut off, so an area wholly outside
    // counts 0.
    const auto pixels = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    int n = 0;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++n;
    return n;
}

int Picture::countNot (juce::Rectangle<float> area, juce::Colour colour, int tolerance) const
{
    return count (area, [colour, tolerance] (juce::Colour c) { return ! near (c, colour, tolerance); });
}

std::pair<float, int> Picture::rowsInColumn (float x, float top, float bottom,
                                             const std::function<bool (juce::Colour)>& test) const
{
    float sum = 0.0f;
    int n = 0;
    const int column = juce::jlimit (0, image.getWidth() - 1, (int) std::floor (x * scale));
    for (int row = std::max (0, (int) (top * scale)); row < std::min (image.getHeight(), (int) (bottom * scale)); ++row)
        if (test (image.getPixelAt (column, row)))
        {
            // Half a row is added to measure at the pixel's centre: at scale 2, rows 20 and 21
            // give 10.25 and 10.75, and their mean is 10.5.
            sum += ((float) row + 0.5f) / scale;
            ++n;
        }
    return { n > 0 ? sum / (float) n : -1.0f, n };
}

juce::File pictureFolder()
{
   #ifdef VIRELUNE_PICTURE_DIR
    const juce::File folder (VIRELUNE_PICTURE_DIR);
   #else
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ui-pictures");
   #endif
    folder.createDirectory();
    return folder;
}

namespace
{
Picture written (juce::Image image, float scale, const juce::String& name)
{
    Picture picture;
    picture.image = std::move (image);
    picture.scale = scale;
    picture.file = pictureFolder().getChildFile (name + ".png");
    // A FileOutputStream on an existing file appends to it, so the picture of an earlier run has
    // to go first.
    picture.file.deleteFile();
    juce::FileOutputStream out (picture.file);
    // When the file cannot be opened the Picture is still returned, and its probes work because
    // they read the image in memory.
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (picture.image, out);
    return picture;
}
} // namespace

Picture paintDrawing (const juce::String& name, int width, int height, float scale,
                      const std::function<void (juce::Graphics&)>& draw, juce::Colour backdrop)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true);
    {
        juce::Graphics g (image);
        g.fillAll (backdrop.withAlpha (1.0f));
        // From here on `draw` works in units: a width of 100 at scale 2 fills the image's 200
        // columns.
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
    }
    return written (std::move (image), scale, name);
}

Picture paintPicture (juce::Component& component, const juce::String& name, float scale, juce::Colour backdrop)
{
    // Installing the look-and-feel makes sliders build their value boxes with it.
    std::unique_ptr<BrocaraLookAndFeel> look;
    // The lookup climbs through the parents and ends at the default, so getting the default means
    // that none of them has set its own.
    if (&component.getLookAndFeel() == &juce::LookAndFeel::getDefaultLookAndFeel())
    {
        look = std::make_unique<BrocaraLookAndFeel>();
        component.setLookAndFeel (look.get());
    }

    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    // `look` is destroyed when this function returns, and the component must have let go of it by
    // then.
    if (look != nullptr)
        component.setLookAndFeel (nullptr);

    juce::Image image (juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (backdrop.withAlpha (1.0f));
        g.drawImageAt (snapshot, 0, 0);
    }
    return written (std::move (image), scale, name);
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

juce::Colour nearest (juce::Colour seen, std::initializer_list<juce::Colour> candidates)
{
    const auto distance = [seen] (juce::Colour c)
    {
        return std::abs ((int) seen.getRed() - (int) c.getRed()) + std::abs ((int) seen.getGreen() - (int) c.getGreen())
             + std::abs ((int) seen.getBlue() - (int) c.getBlue());
    };
    // The list must hold at least one colour. On a tie the strict comparison below keeps the
    // earlier candidate.
    auto best = *candidates.begin();
    for (const auto c : candidates)
        if (distance (c) < distance (best))
            best = c;
    return best;
}

juce::Colour over (juce::Colour colour, juce::Colour under)
{
    return under.withAlpha (1.0f).overlaidWith (colour);
}

std::string hexOf (juce::Colour c)
{
    return c.toDisplayString (true).toLowerCase().toStdString();
}

Difference differenceOf (const juce::Image& a, const juce::Image& b, const std::function<bool (int, int)>& counts)
{
    Difference d;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    // Only the area both images share is compared, so a difference in size does not show in the
    // result.
    for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            // Equality is tested first, so `counts` is called only for pixels that differ.
            if (p == q || ! counts (x, y))
                continue;
            const int most = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()) });
            // The first pixel in row order keeps its place among equal differences. Pixels that
            // differ only in alpha give 0 and change nothing.
            if (most > d.most)
                d = { most, { x, y } };
        }
    return d;
}

} // namespace testplugin
