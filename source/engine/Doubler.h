#pragma once

#include "engine/Published.h"
#include "engine/SampleRates.h"
#include "engine/Variation.h"
#include "engine/mic/Filters.h"
#include "engine/mic/MicChain.h"
#include "engine/Parameters.h"

#include <cstdint>
#include <vector>

namespace virelune
{

// The doubling engine: turns a block of dry voice into the lead plus one or two
// resynthesised doubles, and publishes display data for the editor.
//
// Calling order for every owner: construct, prepare, setParameters at least once,
// then process per block; reset between blocks whenever a realignment is wanted.
// prepare allocates; setParameters, process and reset never allocate, lock or wait.
//
// prepare refuses a rate outside the served range (SampleRates.h): the engine then
// renders nothing, passes its input straight through and reports no latency, until
// a prepare at a rate it serves.
//
// The per-sample stages live in their own files, in signal order:
//   ParameterIntake.cpp   setParameters, source correction, bus EQ and filters
//   PitchAnalysis.cpp     pitch feed, YIN frames, onsets, periodAt
//   Variation.cpp         the deterministic per-take drift (free functions)
//   GrainResynthesis.cpp  the pitch-synchronous overlap-add of each double
//   ColourPlacement.cpp   microphone, tone, breath, decorrelation, panning
//   DriveStage.cpp        the drive curves of the doubles bus
//   MixOutput.cpp         levels, pan laws, mix, limiter, Mono Check, bypass
//   Display.cpp           monitor frames, spectra, goniometer, correlation
// and Doubler.cpp holds prepare, reset and the per-sample loop that calls them.
class Doubler
{
public:
    static constexpr int maxVoices = 2;
    static constexpr int monitorSize = 1024;
    static constexpr int bandCount = 192;
    static constexpr int goniometerSize = 256;
    static constexpr int maxOnsets = 64;
    static constexpr float limiterCeiling = 0.966050922870636f;

    // The largest song position the engine follows, about 2^40 samples: 16 days at
    // 768 kHz, most of a year at 48 kHz. Grain times and pitch marks are doubles with
    // fractions of a sample; far beyond this their spacing reaches whole samples and the
    // grain schedule stops advancing. A larger position counts as no position at all:
    // the engine runs on from its own clock, as it does while the host is stopped.
    static constexpr long long songPositionLimit = 1LL << 40;

    using Variation = ::virelune::Variation;

    struct Frame
    {
        bool voiced = false;
        float period = 0.0f;
        float levelDb = 0.0f;
    };

    // One point of the pitch and timing history; each field is published on its own.
    struct MonitorFrame
    {
        Published<float> leadHz { 0.0f };
        Published<float> doubleHz[maxVoices] { { 0.0f }, { 0.0f } };
        Published<float> timingMs[maxVoices] { { 0.0f }, { 0.0f } };
        Published<float> pitchCents[maxVoices] { { 0.0f }, { 0.0f } };
    };

    struct Fft
    {
        std::int32_t size = 0;
        std::vector<float> cosTable;
        std::vector<float> sinTable;
        std::vector<std::int32_t> bitReverse;
        // The twiddles of each stage side by side (a stage of half-length h at [h, 2h)),
        // copied from the tables above, so a stage reads them in order.
        std::vector<float> stageCos, stageSin;

        void prepare (int n);
        void forward (float* re, float* im) const noexcept;

        // forward in pieces: reorder, then stages 0 .. stageCount() - 1.
        int stageCount() const noexcept;
        void reorder (float* re, float* im) const noexcept;
        void stage (float* re, float* im, int index) const noexcept;
    };

    struct Voice
    {
        double nextGrain = 0.0;
        double lastMark = 0.0;
        bool hasMark = false;
        std::vector<float> output;
        std::vector<float> weight;
        std::int64_t ringMask = 0;
        float toneLow = 0.0f;
        float noiseLow = 0.0f;
        float envelope = 0.0f;
        float pitchHz = 0.0f;
        float timingMs = 0.0f;
        float pitchCents = 0.0f;
        float unvoicedGain = 1.0f;
    };

    struct DriveState
    {
        float pre = 0.0f;
        float post1 = 0.0f;
        float post2 = 0.0f;
        float dc = 0.0f;
        float last = 0.0f;
    };

    struct SourceStage
    {
        std::int32_t index = 0;
        std::int32_t bandCount = 0;
        mic::Biquad bands[3] {};
    };

    struct SourceCorrection
    {
        double sampleRate = 48000.0;
        double fadePosition = 1.0;
        double fadeStep = 0.001;
        bool fading = false;
        SourceStage current {};
        SourceStage previous {};
    };

    struct BusFilters
    {
        mic::Biquad stages[2][3] {};
        bool peakActive = false;
        bool lowCutActive = false;
        bool highCutActive = false;
        Parameters designedFor {};
        bool designed = false;
        // Per channel: all three sections rest as identities, so a finite sample other
        // than -0 passes unchanged. Cleared whenever coefficients or states change
        // elsewhere, and worked out again by the next sample.
        bool atRest[2] { false, false };
    };

    // Level targets and smoothing coefficients of one block.
    struct BlockTargets
    {
        float lead = 1.0f;
        float doubles = 0.7f;
        float input = 1.0f;
        float output = 1.0f;
        float blend = 1.0f;
        float k10 = 0.0f;
        float k20 = 0.0f;
        bool bypassed = false;
    };

    Doubler();
    ~Doubler();
    Doubler (const Doubler&) = delete;
    Doubler& operator= (const Doubler&) = delete;

    void prepare (double sampleRate);
    void reset (long long position) noexcept;
    void setParameters (const Parameters& p) noexcept;
    void process (const float* const* in, int numIn, float* const* out, int numOut,
                  int numSamples, long long position) noexcept;

    // Latency the owner reports: the base delay of lead and doubles plus the limiter's
    // look-ahead; none while the engine passes its input through.
    int latencySamples() const noexcept { return serving ? baseDelay + lookahead : 0; }

    // True once prepared at a rate the engine serves; false before any prepare and
    // after one at a rate it refuses.
    bool isServing() const noexcept { return serving; }

    static Variation variationAt (const Parameters& p, int take, int voice, double t, double scale) noexcept;
    static float fxResponseDb (const Parameters& p, double sampleRate, float freqHz) noexcept;

    // ---- display data: written here, read by the editor without a lock ----
    MonitorFrame monitor[monitorSize];
    Published<std::int32_t> monitorCount { 0 };
    Published<std::int32_t> monitorVoices { 1 };
    Published<long long> position { 0 };
    Published<float> leadSpectrum[bandCount];
    Published<float> doublesSpectrum[bandCount];
    Published<std::int32_t> spectrumCount { 0 };
    Published<float> goniometerLeft[goniometerSize];
    Published<float> goniometerRight[goniometerSize];
    Published<std::uint32_t> goniometerCount { 0 };
    Published<float> correlation { 1.0f };

    // ---- settings ----
    Parameters params {};
    // The rate of the last prepare the engine served (the displays scale by it); a
    // refused rate leaves it as it was.
    Published<double> sampleRate { 48000.0 };
    bool serving = false;
    std::int32_t baseDelay = 7200;
    float maxPeriod = 700.0f;
    float unvoicedPeriod = 240.0f;
    float grainLead = 800.0f;

    // ---- input rings and clock ----
    std::vector<float> monoRing;
    std::int64_t monoMask = 0;
    std::vector<float> leftRing, rightRing;       // input after the input gain: the lead
    std::vector<float> dryLeftRing, dryRightRing; // raw input: what bypass crossfades to
    std::int64_t inputMask = 0;
    std::int64_t clock = 0;
    std::int64_t resetPosition = 0;
    bool aligned = false;

    // ---- pitch analysis ----
    std::int32_t decimation = 2;
    std::int32_t feedCount = 0;
    float feedSum = 0.0f, feedLow1 = 0.0f, feedLow2 = 0.0f;
    float feedCoef = 0.3f;
    std::int32_t maxLag = 369;
    std::int32_t minLag = 24;
    std::vector<float> feedRing;
    std::int32_t feedMask = 4095;
    std::int64_t feedWritten = 0;
    std::vector<float> yinWindow;
    std::vector<float> yinCmnd;
    std::vector<float> yinDifference;
    std::vector<float> yinReversed;    // the window backwards, so that every lag's reads run forwards
    std::vector<float> yinAccumulator; // the sums of one parity of lags, side by side
    std::int32_t yinReady = 0;         // lags 0 .. yinReady of yinCmnd are worked out for this frame
    double yinRunning = 0.0;           // the sum of d over those lags
    Published<std::int32_t> analysisHop { 256 };
    double firstFrameTime = 0.0;
    std::vector<Frame> frames;
    std::int32_t frameMask = 511;
    std::int64_t frameCount = 0;
    float lastPeriod = 0.0f;
    std::int32_t unvoicedRun = 10;
    double onsets[maxOnsets] {};
    std::int32_t onsetCount = 0;

    // ---- the doubles ----
    Voice voices[maxVoices];
    std::vector<float> markScratch;  // the pitch-mark search's interpolated source and scores
    std::vector<float> grainScratch; // one grain's window, source and the stretch of ring it reads
    mic::MicChain mics[maxVoices] {};
    SourceCorrection sourceCorrection {};
    BusFilters busFilters {};
    float toneOffsets[maxVoices] { 0.0f, 0.0f };
    // voiceHash of hashedTake for each double, worked out again when the take changes.
    std::int32_t hashedTake = 1;
    std::uint64_t takeHashes[maxVoices] { voiceHash (1, 0), voiceHash (1, 1) };

    // ---- drive ----
    DriveState driveLeft {}, driveRight {};
    float driveAmount = 0.0f;
    float makeupAmount = -1.0f;
    float makeupGain = 1.0f;
    std::int32_t makeupType = -1;
    float drivePreCoef[3] { 0.1f, 0.1f, 0.1f };
    float drivePostCoef[3] { 0.5f, 0.5f, 0.5f };
    float driveDcCoef = 0.001f;

    // ---- limiter ----
    std::vector<float> limiterLeft, limiterRight;
    std::vector<float> limiterGains, limiterMinima;
    std::vector<std::int64_t> limiterQueue; // indices of rising gains: the window minimum in O(1)
    std::int64_t limiterQueueHead = 0, limiterQueueTail = 0;
    std::int32_t limiterMask = 0;
    std::int32_t limiterLookahead = 0;
    std::int64_t limiterWritten = 0;
    float limiterGain = 1.0f;
    double limiterSum = 0.0;
    float limiterRelease = 0.0f;
    std::int32_t lookahead = 72;

    // ---- spectra ----
    Fft fft {};
    std::int32_t fftSize = 2048;
    std::int32_t spectrumHop = 1024;
    std::int32_t spectrumPhase = 0;
    std::vector<float> window;
    std::vector<float> leadTap, doublesTap;
    std::vector<float> fftRe, fftIm;
    // The two spectra of a hop are computed a piece per sample over the samples that
    // follow it (lead in fftRe/fftIm, doubles here), so no single block carries them.
    std::vector<float> pendingRe, pendingIm;
    std::int32_t spectrumStep = -1; // -1: nothing pending
    std::int32_t bandLow[bandCount] {};
    std::int32_t bandHigh[bandCount] {};
    std::int64_t tapWritten = 0;
    float windowNorm = 1.0f;

    // ---- decorrelation ----
    mic::Biquad allpass[maxVoices][4] {};
    std::int32_t allpassCounter = 0;

    // ---- meters ----
    float meterLeft = 0.0f, meterRight = 0.0f, meterCross = 0.0f;
    float meterCoef = 0.0f;
    std::int32_t goniometerPhase = 0;
    std::int32_t goniometerDecimation = 12;

    // ---- levels and placement ----
    float leadLevel = 1.0f;
    float doublesLevel = 0.7f;
    float blendLevel = 1.0f;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float bypassFade = 0.0f;
    float bypassStep = 0.001f;
    float panLeft[maxVoices] { 0.0f, 0.0f };
    float panRight[maxVoices] { 0.0f, 0.0f };
    float leadPanLeft = 0.707f, leadPanRight = 0.707f;
    float leadPosition = 0.0f;
    float toneCoef = 0.2f;
    float noiseCoef = 0.3f;
    float envelopeCoef = 0.005f;

    // ---- stages, in the order process calls them ----
    void passThrough (const float* const* in, int numIn, float* const* out, int numOut,
                      int numSamples) noexcept;
    int renderedVoices() const noexcept;
    void preparePlacement (int rendered) noexcept;                   // MixOutput.cpp
    BlockTargets blockTargets (int rendered) const noexcept;         // MixOutput.cpp
    void smoothInputGain (const BlockTargets& targets) noexcept;      // MixOutput.cpp
    float correctSource (float mono) noexcept;                       // ParameterIntake.cpp
    void feedPitch (float mono) noexcept;                            // PitchAnalysis.cpp
    void analyseFrame() noexcept;                                    // PitchAnalysis.cpp
    int searchLag() noexcept;                                        // PitchAnalysis.cpp
    float cmndAt (int tau) noexcept;                                 // PitchAnalysis.cpp
    void extendLags (int tau) noexcept;                              // PitchAnalysis.cpp
    bool periodAt (double songTime, float& period) const noexcept;   // PitchAnalysis.cpp
    void silenceVoice (int v, std::int64_t t) noexcept;              // GrainResynthesis.cpp
    float renderVoice (int v, std::int64_t t) noexcept;              // GrainResynthesis.cpp
    float makeGrain (int v, double g) noexcept;                      // GrainResynthesis.cpp
    void colourAndPlace (int v, float y, std::int64_t t, float harmonics,
                         float& busL, float& busR) noexcept;         // ColourPlacement.cpp
    void processBus (const BlockTargets& targets, float& busL, float& busR) noexcept; // MixOutput.cpp
    float driveProcess (DriveState& state, float x, float amount, DriveType type) noexcept; // DriveStage.cpp
    float filterBus (int channel, float x) noexcept;                 // ParameterIntake.cpp
    void tapSpectra (float mono, float busL, float busR) noexcept;   // Display.cpp
    void advanceAllpasses (float harmonics) noexcept;                // ColourPlacement.cpp
    void smoothLevels (const BlockTargets& targets) noexcept;        // MixOutput.cpp
    void mixAndLimit (float leadL, float leadR, float busL, float busR, std::int64_t t,
                      float& outL, float& outR) noexcept;            // MixOutput.cpp
    void meterOutput (float L, float R) noexcept;                    // Display.cpp
    void writeMonitorFrame (std::int64_t t, int rendered) noexcept;  // Display.cpp
    void publishCorrelation() noexcept;                              // Display.cpp

    // Preparation helpers of the stages.
    void prepareDisplay();                                           // Display.cpp
    void resetDisplay() noexcept;                                    // Display.cpp
    void advanceSpectra() noexcept;                                  // Display.cpp
    void prepareSourceCorrection (double rate) noexcept;             // ParameterIntake.cpp
    void rebuildSourceCorrection() noexcept;                         // ParameterIntake.cpp
    void resetLimiter() noexcept;                                    // MixOutput.cpp
};

} // namespace virelune
