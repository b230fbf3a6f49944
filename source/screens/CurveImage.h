#pragma once

#include "screens/ColumnRows.h"
#include "screens/CurveGeometry.h"
#include "screens/CurveShading.h"
#include "screens/OpenColumns.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

// An image of device pixels that curves are drawn into: strokes of a given width and the
// area between a curve and a horizontal line, antialiased by the share of each pixel they
// cover (exactly across rows, at a few samples across each column). Transparent where
// they leave no ink, premultiplied, for composing one to one over the device's pixels.
// A screen that draws such curves on every tick pays a few operations per pixel they
// touch, where the framework's path renderer would build an outline and an edge table
// over every row of the clip.
//
// A tick that moves the curves draws again only what moved: it opens a Redraw, which
// clears what it opens and keeps the strokes and fills to it while it lasts. The image
// keeps track of the rows it changed, for the picture composed of it to follow.
class CurveImage
{
public:
    using Curve = curves::Curve;
    using Joints = curves::Joints;

    // The device pixels the image covers; the ink is cleared.
    void setArea (juce::Rectangle<int> deviceArea);
    juce::Rectangle<int> getArea() const noexcept { return area; }

    // Clears all the ink.
    void clear();

    // Strokes `curve` `width` wide in `colour`, over what was drawn before, sampling each
    // column at `samples` points (curves::samplesPerPixel, or glowSamplesPerPixel).
    void stroke (const Curve& curve, float width, Joints joints, juce::Colour colour,
                 int samples = curves::samplesPerPixel);

    // Fills between `curve` and the row `baseline`, from its first point's x to its last's,
    // in the colour that `colours` (a vertical gradient, in device pixels) has at each row.
    void fill (const Curve& curve, float baseline, const juce::ColourGradient& colours);

    // A part of the image drawn again: while it lasts, strokes and fills draw only in
    // what it opened, whose ink it cleared; when it ends, all of the image is open again.
    class [[nodiscard]] Redraw
    {
    public:
        ~Redraw()
        {
            if (image != nullptr)
                image->open.openAll();
        }
        Redraw (Redraw&& other) noexcept : image (std::exchange (other.image, nullptr)) {}
        Redraw& operator= (Redraw&&) = delete;

        // Opens the columns of the area from `first` to `last` (those inside it), whole.
        void openColumns (int first, int last);

    private:
        friend class CurveImage;
        explicit Redraw (CurveImage& owner) noexcept : image (&owner) {}
        CurveImage* image;
    };

    // Moves the ink `left` columns to the left and `down` rows down (up when negative):
    // what leaves the image is gone, what it uncovers is empty. What the move uncovered
    // is then drawn through the Redraw returned, which opens nothing yet (or all of the
    // image, when the move left nothing of it).
    Redraw scroll (int left, int down);

    // For curves that move in every column: opens, in each column, the rows from the top
    // to the bottom of what the curve given to the last call reached, with a mitered
    // stroke `width` wide, and of what `curve` reaches with it. Opens all of the image
    // when the ink was cleared since that call.
    Redraw redrawMoved (const Curve& curve, float width);

    // The image's pixel of the area's column and row.
    juce::PixelARGB pixel (int column, int row) const;

    // Blends the image's pixels over `target`'s (an image from the device's origin) in
    // the device pixels `part` (those the image covers).
    void blendOver (const juce::Image::BitmapData& target, juce::Rectangle<int> part) const;

    // The rows of each of the area's columns whose pixels changed since the last call,
    // for a picture composed of this image to follow; forgets them.
    const ColumnRows& changes() const noexcept { return changed; }
    void forgetChanges();

private:
    struct Piece
    {
        float left = 0.0f, right = 0.0f; // x extent
        curves::Sides polygon;           // no sides: a disc
        curves::Point centre;
        float radius = 0.0f;
        int stretch = 0;                 // of the pen down it belongs to
    };

    // Column c of the area is column physical (c) of the image: the image keeps its
    // columns in a ring, so that moving the ink sideways costs only the columns it empties.
    int physical (int column) const noexcept
    {
        const int c = column + firstPhysical;
        return c < columnCount ? c : c - columnCount;
    }

    void addPieces (const Curve& curve, float halfWidth, Joints joints);
    // Columns first to last: what each sample of a column covers, as coverage, in the
    // colour of each row. `hullsAt` gives a column's samples as single intervals, or
    // returns false where they may cover several apart; `spansAt` then gives each
    // sample's pieces, to be joined.
    template <typename HullsAt, typename SpansAt>
    void rasterise (juce::Image::BitmapData& data, int firstColumn, int lastColumn, int samples,
                    const std::vector<juce::PixelARGB>& rowColours, HullsAt&& hullsAt, SpansAt&& spansAt);
    void blendColumn (juce::Image::BitmapData& data, int column, int top, int bottom,
                      const std::vector<juce::PixelARGB>& rowColours);
    void blendHulls (juce::Image::BitmapData& data, int column, const curves::Hulls& hulls, int samples, int top,
                     int bottom, const std::vector<juce::PixelARGB>& rowColours);

    // Moves the ink (a part of it stays in the image).
    void move (int left, int down);
    // Opens a column's rows top to bottom in the redraw and clears the ink of all the rows
    // open there (those it opened before stay open).
    void reopen (const juce::Image::BitmapData& data, int column, int top, int bottom);
    void clearInk (const juce::Image::BitmapData& data, int column, int top, int bottom);
    // Rows top to bottom of a column now hold ink.
    void inked (int column, int top, int bottom) noexcept
    {
        ink.add (column, top, bottom);
        changed.add (column, top, bottom);
    }

    juce::Image image;
    juce::Rectangle<int> area;
    int firstPhysical = 0; // the image column of the area's first column
    int columnCount = 0;   // the image's width
    OpenColumns open;
    ColumnRows ink, changed;
    // What redrawMoved's last curve reached, per column (in device rows), and whether
    // the ink drawn since holds it.
    std::vector<curves::Span> drawnReach, nextReach;
    bool reachKept = false;

    // Scratch, kept between calls.
    std::vector<Piece> pieces;
    std::vector<char> monotone;   // per stretch: its x never goes back
    std::vector<int> bucketStart, bucket, fillScratch;
    std::vector<curves::Point> lineScratch;
    std::vector<curves::Span> spans;
    std::vector<float> coverage;
    std::vector<juce::PixelARGB> colours;
};
