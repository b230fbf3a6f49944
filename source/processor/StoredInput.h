#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

// A stored state is outside input: a host hands back whatever its project file holds.
// These readers accept only what the plug-in itself writes and never trust a number,
// a length or a nesting depth they did not check.
namespace virelune::stored
{

// The state's XML nests three deep (VIRELUNE, Learned, Check) and carries at most a
// few kilobytes; the bounds leave ample room and keep a hostile blob from driving the
// framework's recursive parser into the stack or its attribute lists into quadratic work.
inline constexpr int maxXmlDepth = 8;
inline constexpr int maxXmlAttributes = 64;
inline constexpr std::size_t maxXmlBytes = std::size_t { 1 } << 20;

// True when text is valid UTF-8 holding one element in the plain form the framework
// writes: an optional <?xml ...?> header, elements with quoted attributes, the five
// named entities and numeric character references, whitespace between elements, and
// nothing else (no DTD, comments, processing instructions, CDATA or text).
bool isPlainXml (std::string_view text) noexcept;

// The XML element of a state blob (magic "VC2!", a 32-bit little-endian length, the
// text, a zero byte), or null when the blob is malformed in any way.
std::unique_ptr<juce::XmlElement> xmlFromStateBlob (const void* data, int sizeInBytes);

// A number written as text: optional surrounding whitespace, an optional sign, the
// digits, nothing else. "nan" and "inf" read as themselves; anything else gives none.
std::optional<double> readNumber (std::string_view text) noexcept;

// A stored property as a number: numeric values as they are, text through readNumber.
std::optional<double> storedNumber (const juce::var& value);

// A stored flag: a number (non-zero is true), or the text "true"/"false".
std::optional<bool> storedFlag (const juce::var& value);

} // namespace virelune::stored
