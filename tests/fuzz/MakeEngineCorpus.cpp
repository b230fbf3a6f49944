// Writes the engine fuzzer's seed corpus into the folder named on the command line:
// a few ordinary sessions to start from, and scripts that each once showed a fault of
// the engine (a block that never returned, reads outside the pitch search's arrays,
// an infinite output from finite input). Run by hand after the input format changes:
// virelune_engine_corpus tests/fuzz/engine-corpus
#include "fuzz/EngineFuzzInput.h"
#include "support/EngineRun.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace
{
using enginefuzz::Script;
using enginefuzz::Signal;
using enginefuzz::Special;
using Block = Script::Block;

// Indices into enginefuzz::rateTable() and extremePositions().
constexpr std::uint8_t at48k = 0, at96k = 2, at8k = 3, at768k = 4, at1Hz = 12, at100Hz = 13;
constexpr std::uint8_t toLargest = 0, toNearLargest = 1, toSmallest = 2, to2p62 = 3;

virelune::Parameters everythingOn()
{
    auto p = testengine::everythingOn();
    p.voices = 2;
    p.scoop = 1.0f;
    p.sib = 6.0f;
    return p;
}

Script& playFor (Script& s, int blocks, const Block& b)
{
    for (int i = 0; i < blocks; ++i)
        s.play (b);
    return s;
}

struct Seed
{
    const char* file;
    std::function<Script()> make;
};

const Seed seeds[] = {
    { "ordinary-48k", []
      {
          Script s;
          s.rate (at48k).blockSize (512).parameters (everythingOn());
          return playFor (s, 60, Block {});
      } },
    { "stereo-96k-jumps-stops-loops", []
      {
          Script s;
          Block b;
          b.stereoIn = true;
          b.pitch = 20;
          s.rate (at96k).blockSize (1024);
          playFor (s, 20, b).stop (b).stop (b).jump (5000000, b);
          playFor (s, 10, b).loopBack (200000, b).reset (9).play (b);
          return s;
      } },
    { "served-edges-8k-then-768k", []
      {
          Script s;
          Block b;
          b.length = 4096;
          s.rate (at8k).blockSize (4096).parameters (everythingOn());
          playFor (s, 8, b).prepare (at768k, 4096);
          return playFor (s, 16, b);
      } },
    { "nan-and-infinity-then-reset", []
      {
          Script s;
          Block wild;
          wild.specials = { { 10, Special::notANumber }, { 11, Special::plusInfinity }, { 300, Special::minusInfinity } };
          s.rate (at48k).blockSize (512).parameters (everythingOn());
          playFor (s, 10, Block {}).play (wild).play (wild).reset (9);
          return playFor (s, 20, Block {});
      } },
    // The grain schedule at about 2^62, where a double's spacing is wider than a grain
    // step, never advanced: the first block there did not return. Then the int64
    // extremes, and back from them.
    { "fault-hang-at-far-positions", []
      {
          Script s;
          s.rate (at48k).blockSize (512);
          playFor (s, 4, Block {}).extreme (to2p62, Block {}).play (Block {}).extreme (toNearLargest, Block {});
          s.play (Block {}).play (Block {}).extreme (toSmallest, Block {}).jump (1000, Block {});
          return s.reset (toLargest).stop (Block {}).stop (Block {}).play (Block {});
      } },
    // At 1 Hz the pitch search had no lags (maxLag 0 below minLag 2) and read past its
    // array; 100 Hz is the next rate without a usable lag range.
    { "fault-pitch-search-at-1-hz", []
      {
          Script s;
          Block b;
          b.length = 2048;
          s.rate (at1Hz).blockSize (2048);
          playFor (s, 2, b).prepare (at100Hz, 2048);
          return playFor (s, 2, b);
      } },
    // Bypassed into one output channel, the mean of two inputs near the float range
    // overflowed to infinity.
    { "fault-infinite-mono-output", []
      {
          virelune::Parameters p;
          p.bypass = true;
          Block loud;
          loud.stereoIn = true;
          loud.stereoOut = false;
          loud.signal = Signal::loudest;
          Script s;
          s.rate (at48k).blockSize (512).parameters (p);
          return playFor (s, 30, loud);
      } },
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: virelune_engine_corpus <folder>\n";
        return 2;
    }

    for (const auto& seed : seeds)
    {
        const auto bytes = seed.make().bytes();
        std::ofstream file (std::string (argv[1]) + "/" + seed.file + ".bin", std::ios::binary);
        file.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
        if (! file)
        {
            std::cerr << "cannot write " << seed.file << "\n";
            return 1;
        }
    }
    return 0;
}
