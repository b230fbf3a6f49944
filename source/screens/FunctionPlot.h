#pragma once

#include <juce_graphics/juce_graphics.h>

#include <climits>
#include <vector>

// Curves that are functions of x (a value per frame or per band, with gaps), drawn
// straight into an image of device pixels: strokes of a given width and the area between
// a curve and a horizontal line, antialiased by the share of each pixel they cover. A
// screen that redraws such curves on every tick pays a few operations per pixel they
// touch, where the framework's path renderer would build an outline and an edge table
// over every row of the clip.
//
// Coverage is exact across rows and sampled at a few points across each column: a curve
// is cut by vertical lines, and along each line the covered part is an interval (or a few,
// merged). All coordinates are in device pixels of the context the image is drawn into.
namespace functionplot
{

using Point = juce::Point<float>;

// The covered part of a vertical line: rows from top to bottom (top > bottom: none).
struct Span
{
    float top = 1.0f, bottom = 0.0f;
    bool isEmpty() const noexcept { return ! (top <= bottom); }
};

// The rows from the top of either span to the bottom of either (either, when the other
// is empty).
Span joined (Span a, Span b) noexcept;

// The sides of a convex polygon of up to four corners, as lines over x, for finding
// where vertical lines cross it.
struct Sides
{
    struct Side
    {
        float left, right, y, slope; // y at left, and per unit of x
    };
    Side sides[4];
    int count = 0;
    float left = 0.0f, right = 0.0f; // x extent
};
Sides sidesOf (const Point* corners, int count) noexcept;
Span spanOf (const Sides& polygon, float x) noexcept;

// Where the line x = `x` crosses a convex polygon.
Span polygonSpan (const Point* corners, int count, float x) noexcept;

// Where it crosses a disc.
Span discSpan (Point centre, float radius, float x) noexcept;

// The rectangle a segment covers with flat ends, `halfWidth` to each side.
void segmentCorners (Point a, Point b, float halfWidth, Point (&corners)[4]) noexcept;

// The wedge that fills the outside of a joint at `b` between a->b and b->c: mitered, up
// to the tip, or a bevel when the tip would reach more than three widths past the end
// of a->b's side; else a bevel. Returns its number of corners (0 when the line goes
// straight on).
int joinCorners (Point a, Point b, Point c, float halfWidth, bool mitered, Point (&corners)[4]) noexcept;

// How far a round joint at `b` bulges past the bevel between the two sides.
float roundBulge (Point a, Point b, Point c, float halfWidth) noexcept;

// Adds `weight` times the part of each pixel row [r, r + 1) that `span` covers to
// rows[r], for rows 0 .. rowCount - 1.
void addCoverage (Span span, float weight, float* rows, int rowCount) noexcept;

enum class Joints
{
    round,   // round joints and round ends
    mitered  // mitered joints (bevelled past the limit) and flat ends
};

// A curve in device pixels, left to right; a point whose y is not a number lifts the pen.
using Curve = std::vector<Point>;

// Widens each column's span of `columns` (columns a pixel wide from x `left`) to hold the
// rows a stroke of `curve` (flat ends) can shade in it: each segment's rectangle and each
// joint's wedge, to their bounding boxes and a pixel more.
void addStrokeReach (const Curve& curve, float halfWidth, bool mitered, float left, std::vector<Span>& columns);

// The curve as a path: a sub-path for each stretch of the pen down.
juce::Path pathOf (const Curve& curve);

// Samples across each column: four for lines; two are enough for a faint, wide glow,
// whose edges differ between them by less than a shade.
constexpr int samplesPerPixel = 4;
constexpr int glowSamplesPerPixel = 2;

} // namespace functionplot

// An image of device pixels that curves are drawn into: transparent where they leave no
// ink, premultiplied, for composing one to one over the device's pixels.
class FunctionPlot
{
public:
    using Curve = functionplot::Curve;
    using Joints = functionplot::Joints;

    // The device pixels the image covers; the ink is cleared.
    void setArea (juce::Rectangle<int> deviceArea);
    juce::Rectangle<int> getArea() const noexcept { return area; }

    // Clears the ink drawn since the last clear.
    void clear();

    // Moves the ink `left` columns to the left and `down` rows down (up when negative):
    // what leaves the image is gone, what it uncovers is empty.
    void scroll (int left, int down = 0);

    // Clears the ink of the columns first to last (of the image), and keeps the next
    // strokes and fills to them, and to the columns of earlier calls, until allColumns():
    // to draw parts of the curves again.
    void redrawColumns (int first, int last);
    // The same for the rows top to bottom of one column: the rest of it keeps its ink, so
    // the next strokes and fills must draw there what they drew before.
    void redrawRows (int column, int top, int bottom);
    // The same for every column of the area at once: the rows each span reaches (device
    // pixels, rounded out), none where it is empty.
    void redrawRows (const std::vector<functionplot::Span>& rows);
    void allColumns() noexcept;

    // Strokes `curve` `width` wide in `colour`, over what was drawn before, sampling each
    // column at `samples` points.
    void stroke (const Curve& curve, float width, Joints joints, juce::Colour colour,
                 int samples = functionplot::samplesPerPixel);

    // Fills between `curve` and the row `baseline`, from its first point's x to its last's,
    // in the colour that `colours` (a vertical gradient, in device pixels) has at each row.
    void fill (const Curve& curve, float baseline, const juce::ColourGradient& colours);

    // The image keeps its columns in a ring, so that moving the ink sideways costs only
    // the columns it empties: column c of the area is column physical (c) of the image.
    const juce::Image& getImage() const noexcept { return image; }
    int physical (int column) const noexcept
    {
        const int c = column + firstPhysical;
        return c < columnCount ? c : c - columnCount;
    }
    // The pixel of the area's column and row.
    juce::PixelARGB pixel (int column, int row) const;

    // The rows of each column whose pixels changed since the last forgetChanges(), in
    // image rows (top > bottom: none), for a picture built of this image to follow.
    int changedTop (int column) const noexcept { return changeTop[(size_t) column]; }
    int changedBottom (int column) const noexcept { return changeBottom[(size_t) column]; }
    void forgetChanges();

private:
    struct Piece
    {
        float left = 0.0f, right = 0.0f;  // x extent
        functionplot::Sides polygon;      // no sides: a disc
        functionplot::Point centre;
        float radius = 0.0f;
        int stretch = 0;                  // of the pen down it belongs to
    };

    // What one column's samples cover when each covers a single interval: from the top of
    // the highest piece to the bottom of the lowest (top > bottom: none).
    static constexpr int mostSamples = 8;
    struct Hulls
    {
        float top[mostSamples], bottom[mostSamples];
    };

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
    void blendHulls (juce::Image::BitmapData& data, int column, const Hulls& hulls, int samples, int top, int bottom,
                     const std::vector<juce::PixelARGB>& rowColours);

    void reopen (juce::Image::BitmapData& data, int column, int top, int bottom);
    // Rows top to bottom of a column now hold ink.
    void inked (int column, int top, int bottom) noexcept;
    // The first column from `column` on that is drawn into (the image's width: none).
    int nextDrawnInto (int column)
    {
        return ! someColumns || column >= columnCount || chosen[(size_t) column] != 0 ? column : nextChosen (column);
    }
    int nextChosen (int column);
    void countChosen();
    // Whether any column drawn into lies from x `left` to x `right`.
    bool drawsBetween (float left, float right);
    void changed (int column, int top, int bottom) noexcept;

    juce::Image image;
    juce::Rectangle<int> area;
    int firstPhysical = 0; // the image column of the area's first column
    int columnCount = 0;   // the image's width
    // The columns drawn into: all, or those chosen, which lie from columnsFrom to columnsTo.
    bool someColumns = false;
    std::vector<char> chosen;
    std::vector<int> chosenBefore; // chosen columns left of each column, and in all
    bool chosenCounted = false;
    int columnsFrom = 0, columnsTo = INT_MAX;
    std::vector<int> windowTop, windowBottom; // the rows drawn into, per column chosen
    std::vector<int> inkTop, inkBottom;       // rows with ink, per column
    std::vector<int> changeTop, changeBottom; // rows changed, per column

    // Scratch, kept between calls.
    std::vector<Piece> pieces;
    std::vector<char> monotone;   // per stretch: its x never goes back
    std::vector<int> bucketStart, bucket, fillScratch;
    std::vector<functionplot::Point> lineScratch;
    std::vector<functionplot::Span> spans;
    std::vector<float> coverage;
    std::vector<juce::PixelARGB> colours;
};
