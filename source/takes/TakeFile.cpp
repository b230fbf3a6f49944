#include "takes/TakeFile.h"

#include "takes/TakeExporter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String candidate (const juce::String& base, int suffix)
{
    return base + (suffix > 1 ? "_" + juce::String (suffix) : juce::String()) + ".wav";
}

int createExclusive (const juce::File& file)
{
    int fd;
    do
        fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes through a buffer into a descriptor it does not own. Any failure sticks in
// `failed`, which outlives the stream: the WAV writer that owns the stream ignores
// the failures of its header rewrite and destroys the stream with the final flush.
class DescriptorStream final : public juce::OutputStream
{
public:
    DescriptorStream (int fd, bool& failedFlag) : descriptor (fd), failed (failedFlag)
    {
        buffer.malloc (TakeExporter::streamBufferBytes);
    }

    ~DescriptorStream() override { flushBuffer(); }

    void flush() override { flushBuffer(); }

    bool setPosition (juce::int64 newPosition) override
    {
        if (! flushBuffer())
            return false;
        if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
            return fail();
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        if (failed)
            return false;
        if (used + numBytes > (size_t) TakeExporter::streamBufferBytes)
        {
            if (! flushBuffer())
                return false;
            if (numBytes > (size_t) TakeExporter::streamBufferBytes)
            {
                position += (juce::int64) numBytes;
                return writeAll (static_cast<const char*> (data), numBytes);
            }
        }
        std::memcpy (buffer + used, data, numBytes);
        used += numBytes;
        position += (juce::int64) numBytes;
        return true;
    }

private:
    bool fail()
    {
        failed = true;
        return false;
    }

    bool flushBuffer()
    {
        const auto count = used;
        used = 0;
        return failed ? false : writeAll (buffer, count);
    }

    // A short write is followed by another; a full disk or a file-size limit then
    // answers with an error.
    bool writeAll (const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto done = ::write (descriptor, data, numBytes);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return fail();
            data += done;
            numBytes -= (size_t) done;
        }
        return true;
    }

    int descriptor;
    bool& failed;
    juce::HeapBlock<char> buffer;
    size_t used = 0;
    juce::int64 position = 0;
};
} // namespace

TakeFile::TakeFile (const juce::File& folderToUse, const juce::String& baseName)
    : folder (folderToUse), base (baseName)
{
    while (folder.getChildFile (candidate (base, suffix)).existsAsFile())
        ++suffix;
    fileName = candidate (base, suffix);

    if (folder.getChildFile (fileName).isDirectory())
        return;

    // Hidden, and unique to this file: two exports of one take into one folder never
    // share it.
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
    {
        const auto tag = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        temporary = folder.getChildFile ("." + fileName + "-" + tag + ".part");
        descriptor = createExclusive (temporary);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0)
        temporary = juce::File();
}

TakeFile::~TakeFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
    if (! published && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

std::unique_ptr<juce::AudioFormatWriter> TakeFile::createWriter (double sampleRate)
{
    if (descriptor < 0)
        return {};

    auto stream = std::make_unique<DescriptorStream> (descriptor, failed);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

bool TakeFile::publish()
{
    if (descriptor < 0)
        return false;

    // Errors of delayed writes show only here.
    if (::fsync (descriptor) != 0)
        failed = true;
    if (::close (descriptor) != 0)
        failed = true;
    descriptor = -1;

    if (failed || ! claimName())
        return false;

    if (::rename (temporary.getFullPathName().toRawUTF8(), folder.getChildFile (fileName).getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (folder.getChildFile (fileName).getFullPathName().toRawUTF8());
        return false;
    }
    published = true;
    return true;
}

// Claims the first free name from the one picked at the start by creating it
// exclusively; the complete file then replaces this empty claim of its own.
bool TakeFile::claimName()
{
    for (;; ++suffix)
    {
        fileName = candidate (base, suffix);
        const auto file = folder.getChildFile (fileName);
        const int fd = createExclusive (file);
        if (fd >= 0)
        {
            ::close (fd);
            return true;
        }
        if (errno != EEXIST || file.isDirectory())
            return false;
    }
}
