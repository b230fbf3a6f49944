#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// One exported WAV file on its way to disk. It is written under a hidden temporary
// name that it creates for itself alone, so nothing else is appended to or replaced,
// and only a complete file (every write, the header, the final flush, sync and close
// succeeded) takes its real name, which it claims without replacing anything. A file
// that is not completed is removed.
class TakeFile
{
public:
    // Picks the name an export gives the file: base + ".wav", or base + "_2.wav",
    // "_3.wav" ... while a file of the name exists. A directory of the name is not
    // passed over: the file then cannot be written.
    TakeFile (const juce::File& folder, const juce::String& base);
    ~TakeFile();

    // The file's name in the folder, as messages show it.
    juce::String name() const { return fileName; }

    // A 24-bit stereo WAV writer into the temporary file, or null. The writer must be
    // destroyed before publish, and before this object.
    std::unique_ptr<juce::AudioFormatWriter> createWriter (double sampleRate);

    // Completes the file and gives it its name (another free one when an export
    // beside this one took that name meanwhile). False when the file is not complete.
    bool publish();

private:
    bool claimName();

    juce::File folder;
    juce::String base;
    juce::String fileName;
    int suffix = 1;
    juce::File temporary;
    int descriptor = -1;
    bool failed = false;
    bool published = false;

    JUCE_DECLARE_NON_COPYABLE (TakeFile)
};
