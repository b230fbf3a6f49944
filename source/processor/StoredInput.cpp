/*
 * Checks stored state before the framework parses it, and reads stored values as numbers or flags.
 * A blob passes through xmlFromStateBlob, which checks its header and length, then isPlainXml,
 * which demands valid UTF-8 and a narrow form of XML, and only then reaches the recursive parser.
 * The scanner moves a single position forward through the text and stops at the first thing it
 * does not accept. Input that fails gives a null pointer or nullopt, so callers choose their own
 * fallback.
 */
#include "processor/StoredInput.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace virelune::stored
{
namespace
{
bool isSpace (char c) noexcept
{
    // The four space characters of XML, tested directly so that the locale plays no part.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A subset of the characters the framework's parser takes for names: any name that
// passes here is read by it as the same name.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isValidUtf8 (std::string_view s) noexcept
{
    // The smallest code that needs two, three or four bytes, indexed by extra - 1. A smaller code
    // was written too long: C0 AF decodes to 0x2F, below 0x80, and is refused.
    static constexpr std::uint32_t smallest[] = { 0x80, 0x800, 0x10000 };
    std::size_t i = 0;

    while (i < s.size())
    {
        const auto c = (unsigned char) s[i];
        if (c < 0x80)
        {
            if (c == 0)
                return false;
            ++i;
            continue;
        }

        int extra = 0;
        std::uint32_t code = 0;
        // The top bits of the first byte tell how many bytes follow, and its low bits start the
        // code. E2 82 AC starts at 0x2, goes to 0x82 and ends at 0x20AC.
        if ((c & 0xe0) == 0xc0)
            extra = 1, code = c & 0x1fu;
        else if ((c & 0xf0) == 0xe0)
            extra = 2, code = c & 0x0fu;
        else if ((c & 0xf8) == 0xf0)
            extra = 3, code = c & 0x07u;
        else
            return false;

        // The last byte of the sequence must still lie inside the text, so a sequence cut off at
        // the end fails before it is read.
        if (i + (std::size_t) extra >= s.size())
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto b = (unsigned char) s[i + (std::size_t) k];
            if ((b & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (b & 0x3fu);
        }

        // Surrogates are halves of UTF-16 pairs and no characters of their own, so they are
        // refused too.
        if (code < smallest[extra - 1] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}

// Walks the text once with an explicit stack of open elements, so a hostile nesting
// costs nothing here and is refused before the recursive parser sees it.
class PlainXmlScanner
{
public:
    // The text is viewed, not copied, so it must outlive the scanner. Nothing resets the position,
    // so one object serves one scan.
    explicit PlainXmlScanner (std::string_view textToScan) noexcept : s (textToScan) {}

    // Accepts an optional declaration and one root element with nothing but space between tags;
    // text content, comments and a doctype fail. In <a><b/></a> the depth goes to 1, stays there
    // for b and returns to 0, where the scan ends.
    bool scan() noexcept
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            const auto end = s.find ("?>", i);
            if (end == std::string_view::npos)
                return false;
            i = end + 2;
            skipSpace();
        }

        int depth = 0;
        for (;;)
        {
            if (peek() != '<')
                return false;
            ++i;

            if (peek() == '/')
            {
                ++i;
                const auto name = readName();
                // The depth is tested before the stack is read, since a closing tag with nothing
                // open would index below its start.
                if (name.empty() || depth == 0 || name != open[(std::size_t) depth - 1])
                    return false;
                skipSpace();
                if (peek() != '>')
                    return false;
                ++i;
                --depth;
            }
            else
            {
                const auto name = readName();
                bool selfClosing = false;
                if (name.empty() || ! readAttributes (selfClosing))
                    return false;
                if (! selfClosing)
                {
                    // Tested before the push: the stack has maxXmlDepth places, so the last valid
                    // index is maxXmlDepth - 1. A self-closing element takes no place.
                    if (depth == maxXmlDepth)
                        return false;
                    open[(std::size_t) depth++] = name;
                }
            }

            skipSpace();
            // Once the root is closed, only the space just skipped may follow it; a second root
            // fails.
            if (depth == 0)
                return i == s.size();
            if (i == s.size())
                return false;
        }
    }

private:
    // Zero stands for the end of the text. It cannot be mistaken for a character, because
    // isPlainXml has already refused zero bytes.
    char peek() const noexcept { return i < s.size() ? s[i] : '\0'; }

    // The position never passes the end, which substr requires; near the end it gives a shorter
    // piece, which compares unequal.
    bool startsWith (std::string_view t) const noexcept { return s.substr (i, t.size()) == t; }

    int skipSpace() noexcept
    {
        const auto start = i;
        while (i < s.size() && isSpace (s[i]))
            ++i;
        return (int) (i - start);
    }

    std::string_view readName() noexcept
    {
        const auto start = i;
        while (i < s.size() && isNameChar (s[i]))
            ++i;
        return s.substr (start, i - start);
    }

    bool readAttributes (bool& selfClosing) noexcept
    {
        for (int count = 0;; ++count)
        {
            // Space is needed before an attribute but not before the end of the tag, so a="1"b="2"
            // fails.
            const bool spaced = skipSpace() > 0;
            if (startsWith ("/>"))
            {
                i += 2;
                selfClosing = true;
                return true;
            }
            if (peek() == '>')
            {
                ++i;
                return true;
            }
            // count is the number of attributes already read, so exactly maxXmlAttributes pass.
            // readName comes last because it moves the position.
            if (! spaced || count == maxXmlAttributes || readName().empty())
                return false;
            skipSpace();
            if (peek() != '=')
                return false;
            ++i;
            skipSpace();
            if (! readQuoted())
                return false;
        }
    }

    bool readQuoted() noexcept
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++i;

        // Only the kind of quote that opened the value closes it; the other kind is an ordinary
        // character here.
        while (i < s.size() && s[i] != quote)
        {
            if (s[i] == '<')
                return false;
            if (s[i] == '&')
            {
                if (! readEntity())
                    return false;
            }
            else
            {
                ++i;
            }
        }

        if (i == s.size())
            return false;
        ++i;
        return true;
    }

    bool readEntity() noexcept
    {
        // Steps over the ampersand, then takes one of XML's five named entities or a numeric
        // reference.
        ++i;
        for (std::string_view named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (named))
            {
                i += named.size();
                return true;
            }
        }

        if (peek() != '#')
            return false;
        ++i;
        const bool hex = peek() == 'x';
        if (hex)
            ++i;

        std::uint32_t code = 0;
        int digits = 0;
        for (; i < s.size() && s[i] != ';'; ++i)
        {
            const char c = s[i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            // The limit on digits, leading zeros included, keeps code from overflowing 32 bits: at
            // most 0xffffff in hex or 9999999 in decimal. The range is tested after the loop.
            if (digit < 0 || ++digits > (hex ? 6 : 7))
                return false;
            code = code * (hex ? 16u : 10u) + (std::uint32_t) digit;
        }

        if (i == s.size() || digits == 0)
            return false;
        ++i;
        return code > 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
    }

    std::string_view s;
    std::size_t i = 0;
    std::array<std::string_view, (std::size_t) maxXmlDepth> open {};
};
} // namespace

bool isPlainXml (std::string_view text) noexcept
{
    // The order matters: the scanner relies on the text holding no zero byte.
    return isValidUtf8 (text) && PlainXmlScanner (text).scan();
}

std::unique_ptr<juce::XmlElement> xmlFromStateBlob (const void* data, int sizeInBytes)
{
    // The header takes 8 bytes, four for the mark and four for the length, so a blob of 8 holds no
    // text.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356u) // "VC2!"
        return {};

    // The length is signed in the framework's form: 0x80000000 and above mean nothing.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length > 0x7fffffffu)
        return {};

    // A length larger than the blob is cut to what is there: 500 claimed in 108 bytes gives 100.
    // The text then ends at its first zero byte, if it has one.
    std::size_t size = std::min ((std::size_t) length, (std::size_t) sizeInBytes - 8);
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    if (const void* zero = std::memchr (text, 0, size))
        size = (std::size_t) (static_cast<const char*> (zero) - text);

    // The size is tested first, so an oversized text is not even scanned.
    if (size > maxXmlBytes || ! isPlainXml ({ text, size }))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) size));
}

std::optional<double> readNumber (std::string_view text) noexcept
{
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isSpace (text.back()))
        text.remove_suffix (1);

    // from_chars takes no leading plus, so it is removed here. Without the test for a minus, "+-5"
    // would then read as -5.
    if (! text.empty() && text.front() == '+')
    {
        text.remove_prefix (1);
        if (! text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;

    double value = 0.0;
    const auto* end = text.data() + text.size();
    // from_chars ignores the locale, so the decimal sign is a point on each system. It also reads
    // "inf" and "nan", so callers that need a finite number must check.
    const auto [stop, error] = std::from_chars (text.data(), end, value);
    // The whole text must be used up: "12abc" stops early and "1e999" is out of range, and both
    // fail.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<double> storedNumber (const juce::var& value)
{
    // A bool counts as 1 or 0.
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return (double) value;

    if (value.isString())
    {
        const auto text = value.toString();
        // The view points into the local string, which lives until readNumber returns.
        return readNumber ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
    }
    return std::nullopt;
}

std::optional<bool> storedFlag (const juce::var& value)
{
    // Numbers come first, so the text "0" is false and "0.5" true; only text that is no number is
    // compared with the two words.
    if (const auto number = storedNumber (value))
    {
        if (! std::isfinite (*number))
            return std::nullopt;
        return *number != 0.0;
    }

    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.equalsIgnoreCase ("true"))
            return true;
        if (text.equalsIgnoreCase ("false"))
            return false;
    }
    return std::nullopt;
}

} // namespace virelune::stored
