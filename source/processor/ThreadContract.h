#pragma once

// Which thread runs what, and what crosses between them. Nothing here is code; it is
// the one place that states the rules every other file keeps.
//
// Audio thread (the host's): VireluneProcessor::processBlock / processBlockBypassed.
//   Reads parameters through the atomic raw values (readParameters), runs the engine,
//   writes the capture queue (single producer) and a live LEARN recording. It never
//   allocates, locks, waits or posts a message. A block longer than the prepared size
//   is processed in slices of the prepared size.
//
// Message thread: the editor and screens, program changes and state calls (or the
//   host's own thread for those), prepareToPlay (while no block runs), and the LEARN
//   watch timer that notices the end of a live recording and starts the analysis.
//
// "Virelune capture": drains the capture queue into the store under the capture lock.
// "Virelune export": renders takes with a private engine; status text under its lock.
// "Virelune LEARN": analyses a recording with private engines; hands its result over
//   under resultLock. The analysis (learn/analysis/Analysis.h) runs wholly on this
//   thread and touches nothing shared but its cancel flag, which it polls, and the
//   progress value, which it exchanges: both atomics.
//
// What crosses, and how:
//   parameters           atomic raw values of the parameter state
//   learnedBreath         atomic float, read by readParameters
//   reset request         atomic flag, served at the start of the next block
//   capture chunks        lock-free single-producer queue (AbstractFifo, 256 slots)
//   capture counters      atomics; the store itself only under the capture lock
//   LEARN recording       the buffer belongs to the audio thread while learnState is
//                         listening; the audio thread moves listening -> analysing
//                         with a compare-exchange, and the message thread takes the
//                         buffer only after it has seen analysing
//   LEARN results         shared pointers to constant results, swapped under resultLock
//   display data          the engine's Published<> values: plain values relaxed,
//                         counters released after their data and acquired by readers
//   microphone make-up    process-wide cache under its own lock, taken only while an
//                         engine is prepared, never on the audio thread
//   state tree            stateLock serialises get/setStateInformation (host's thread)
//                         with every read or edit of the tree's own properties and its
//                         "Learned" child: go through stateProperty, setStateProperty
//                         and storeLearned, never apvts.state directly. Taken before
//                         resultLock and the parameter state's own lock, never while
//                         holding either (a listener of the tree may run under the
//                         latter), never on the audio thread
