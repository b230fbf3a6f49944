// One file of an export: the lead-in, then the doubles rendered block by block by a
// fresh engine and written as they come, so that no file is held whole in memory.
#include "takes/TakeExporter.h"

#include "engine/Doubler.h"
#include "takes/TakeFile.h"

#include <algorithm>
#include <memory>

TakeExporter::Outcome TakeExporter::Shared::writeItem (const Item& item, std::int64_t leadIn, juce::String& fileName)
{
    TakeFile file (job.folder, baseNameFor (item.take, item.name, job.startSample, job.sampleRate));
    fileName = file.name();

    auto writer = file.createWriter (job.sampleRate);
    if (writer == nullptr)
        return Outcome::failed;

    juce::AudioBuffer<float> piece (2, writeBlockSamples);
    piece.clear();
    for (std::int64_t done = 0; done < leadIn;)
    {
        if (cancel.load())
            return Outcome::cancelled;
        const int n = (int) std::min<std::int64_t> (writeBlockSamples, leadIn - done);
        if (! writer->writeFromAudioSampleBuffer (piece, 0, n))
            return Outcome::failed;
        done += n;
    }

    auto engine = std::make_unique<virelune::Doubler>();
    engine->prepare (job.sampleRate);
    engine->setParameters (parametersFor (job.params, item));

    // The engine's output lags its input by its latency: render that much further, on
    // silence, and keep the output from there on, so each written sample lines up
    // with the captured sample of the same index.
    const auto latency = (std::int64_t) engine->latencySamples();
    const auto length = (std::int64_t) job.audio.size();
    const auto total = length + latency;

    float input[renderBlockSamples];
    float left[renderBlockSamples];
    float right[renderBlockSamples];
    const float* inputs[1] { input };
    float* outputs[2] { left, right };
    float* pieceLeft = piece.getWritePointer (0);
    float* pieceRight = piece.getWritePointer (1);
    int filled = 0;

    for (std::int64_t offset = 0; offset < total; offset += renderBlockSamples)
    {
        if (cancel.load())
            return Outcome::cancelled;

        const int n = (int) std::min<std::int64_t> (renderBlockSamples, total - offset);
        for (int k = 0; k < n; ++k)
            input[k] = offset + k < length ? job.audio[(std::size_t) (offset + k)] : 0.0f;
        engine->process (inputs, 1, outputs, 2, n, job.startSample + offset);

        for (auto k = std::max<std::int64_t> (latency - offset, 0); k < n; ++k)
        {
            pieceLeft[filled] = left[k];
            pieceRight[filled] = right[k];
            if (++filled == writeBlockSamples)
            {
                if (! writer->writeFromAudioSampleBuffer (piece, 0, filled))
                    return Outcome::failed;
                filled = 0;
            }
        }
    }

    if (filled > 0 && ! writer->writeFromAudioSampleBuffer (piece, 0, filled))
        return Outcome::failed;

    writer.reset(); // rewrites the header and flushes
    const bool complete = file.publish();
    fileName = file.name();
    return complete ? Outcome::written : Outcome::failed;
}
