/*
 * Makes an image declared RGB whose pixels are stored four bytes apart. The pixel store hands out
 * windows onto one block of memory, and a request that may write to it also announces changed
 * data.
 */
#include "screens/OpaqueImage.h"

#include <algorithm>
#include <cstring>

namespace
{
class OpaquePixels final : public juce::ImagePixelData
{
public:
    OpaquePixels (int w, int h)
        : juce::ImagePixelData (juce::Image::RGB, w, h),
          lineStride (pixelStride * std::max (1, w))
    {
        // A width or height of zero still gets one pixel of memory, and the zeroed block is what
        // makes a new image black.
        pixels.allocate ((size_t) lineStride * (size_t) std::max (1, h), true);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels + offset;
        // The bytes left from pixel (x, y) to the end of the block: at width 10, pixel (3, 2)
        // starts at 2 * 40 + 3 * 4 = 92.
        bitmap.size = (size_t) height * (size_t) lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override
    {
        auto* copy = new OpaquePixels (width, height);
        // The stride depends on the width alone, so both blocks have the same layout and one copy
        // moves every row.
        std::memcpy (copy->pixels, pixels, (size_t) lineStride * (size_t) std::max (1, height));
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    static constexpr int pixelStride = 4;
    const int lineStride;
    juce::HeapBlock<juce::uint8> pixels;
};
} // namespace

juce::Image makeOpaqueImage (int width, int height)
{
    return juce::Image (juce::ImagePixelData::Ptr (new OpaquePixels (width, height)));
}
