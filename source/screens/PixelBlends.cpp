#include "screens/PixelBlends.h"

#include "engine/VectorClones.h"

#include <cstring>

namespace
{
// `source` (premultiplied) over `target`, in the framework's own arithmetic
// (PixelARGB::blend), without a branch, so that the compiler can take several pixels at
// once.
forcedinline juce::uint32 blended (juce::uint32 source, juce::uint32 target) noexcept
{
    const juce::uint32 keep = 256u - (source >> 24);
    juce::uint32 rb = (source & 0x00ff00ffu) + (((target & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu);
    juce::uint32 ag = ((source >> 8) & 0x00ff00ffu) + ((((target >> 8) & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu);
    // Saturate each channel, as the framework's clamp does.
    rb = (rb | (0x01000100u - ((rb >> 8) & 0x00010001u))) & 0x00ff00ffu;
    ag = (ag | (0x01000100u - ((ag >> 8) & 0x00010001u))) & 0x00ff00ffu;
    return rb | (ag << 8);
}
} // namespace

namespace pixelblends
{

VIRELUNE_VECTOR_CLONES void blendRow (juce::uint8* dst, const juce::uint8* src, int count) noexcept
{
    auto* d = reinterpret_cast<juce::uint32*> (dst);
    const auto* s = reinterpret_cast<const juce::uint32*> (src);
    for (int i = 0; i < count; ++i)
        d[i] = blended (s[i], d[i]);
}

VIRELUNE_VECTOR_CLONES void blendColourRow (juce::uint8* dst, juce::uint32 colour, int count) noexcept
{
    auto* d = reinterpret_cast<juce::uint32*> (dst);
    for (int i = 0; i < count; ++i)
        d[i] = blended (colour, d[i]);
}

void blendSparseRow (juce::uint8* dst, const juce::uint8* src, int count) noexcept
{
    // The groups that hold ink side by side are blended in one call.
    constexpr int run = 8;
    const auto* s = reinterpret_cast<const juce::uint32*> (src);
    const auto blend = [dst, src] (int from, int to) { blendRow (dst + (size_t) from * 4, src + (size_t) from * 4, to - from); };
    int inkFrom = -1; // where the groups with ink met so far begin
    for (int i = 0; i < count; i += run)
    {
        // A whole group as four words of two pixels.
        juce::uint64 any = 0;
        if (i + run <= count)
        {
            juce::uint64 words[run / 2];
            std::memcpy (words, s + i, sizeof (words));
            any = (words[0] | words[1]) | (words[2] | words[3]);
        }
        else
        {
            for (int k = i; k < count; ++k)
                any |= s[k];
        }
        if (any != 0 && inkFrom < 0)
            inkFrom = i;
        else if (any == 0 && inkFrom >= 0)
        {
            blend (inkFrom, i);
            inkFrom = -1;
        }
    }
    if (inkFrom >= 0)
        blend (inkFrom, count);
}

} // namespace pixelblends
