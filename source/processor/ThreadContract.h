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
// Message thread: the editor and screens, the preset arrows, the LEARN button
//   (startOrStopLearn, applyLearned), the LEARN watch timer that notices the end of a
//   live recording and starts the analysis, the asynchronous update that takes the
//   analysis's result (or ends a LEARN that a state restore made stale), and the
//   parameter state's own timer, which writes the parameters' values into its tree.
//   The editor's per-user preferences file is read and written here only, opened
//   afresh by every call, so windows of several instances share it without a lock.
//
// Host threads: a host may build, prepare, save, restore, reprogram and delete the
//   plug-in from any thread of its own; inside the LV2 and VST3 wrappers on Linux that
//   is not the message thread, which the wrapper runs apart (or, with the window open,
//   the host runs on its UI thread). The calls that change what the message thread
//   also touches park it first (MessageThreadHold: a message of its own that waits on
//   the message thread until let go):
//     construction     held until the parameter state is built (its timer starts
//                      before its tables are filled)
//     destruction      first LEARN is taken apart with the thread held, and the
//                      workers are ended with it free (none of them needs it, and a
//                      stalled export must not freeze every window); then held from
//                      there until the last member is gone: no timer, update or
//                      hand-over of the processor's can be running or start while
//                      members go
//     setCurrentProgram, setStateInformation
//                      held for the whole call, and serialised with each other by
//                      hostCallLock: a load or restore is wholly before or after any
//                      preset arrow, LEARN hand-over or APPLY, never interleaved, and
//                      the parameter state's timer does not write the tree meanwhile
//   On the message thread itself (a standalone app, a VST3 whose window makes the
//   host's thread the message thread) the hold is had at once.
//
//   A program change or restore does not wait for a message thread that may be inside
//   a call into the host. The plug-in's own changes of several steps (a program load, a
//   restore, LEARN's hand-over, APPLY) set parameters, and the framework tells the host
//   of each with that parameter's lock held; a host may answer only once its other
//   thread, perhaps the one asking for the hold, gets on. So setCurrentProgram and
//   setStateInformation do not wait for the hold while such a change runs on the
//   message thread (StateChanges), nor once the message thread shows no sign of running
//   messages (MessageThreadPulse: no beat for 250 ms, as when it is blocked in any other
//   call into the host, or when the host's UI thread that runs it waits for this very
//   call), nor past 5 s. Instead they hand the call to the
//   message thread (HandedHostCalls), which carries it out after what it is doing, in
//   the order the calls came; until then getCurrentProgram and getStateInformation
//   answer with the state the calls will leave, and a later call is handed over too.
//   Construction and destruction cannot be handed over: they wait for the hold for at
//   most 5 s, and go on without it when it does not come. That costs the whole 5 s
//   when nobody runs the message thread while the host builds or deletes the plug-in
//   (its UI thread waiting for the call), and it cannot help a host that deletes the
//   plug-in while the message thread is inside such a change, stopped by that host's
//   own lock held by the deleting thread: the parameter state's destructor needs the
//   very parameter lock the message thread holds, so the deletion waits as long as
//   the host holds its lock. A parameter state cannot be taken apart without those
//   locks, so no order of the destructor avoids that wait; it is the host's.
//   getStateInformation never waits for a change to end: it copies the state under
//   stateLock and the parameter state's lock (held by others only for their own short
//   copies and edits of the tree, and by a restore while it replaces the tree), and
//   while a change of several steps runs it returns the copy that change kept of the
//   state just before it (StateChanges), so a save is always one whole state the
//   plug-in was in. prepareToPlay and releaseResources
//   need no hold (the rate the message thread needs crosses as preparedRate, an
//   atomic; the capture changes its rate under its lock).
//
// "Virelune capture": started by the first REC arming, runs until the processor goes;
//   drains the capture queue every 15 ms into the store under the capture lock, one
//   chunk per hold. clear and snapshot take the same lock on the message thread, and
//   prepareToPlay clears through it. The queue, the store, the lock and the counters
//   live in one object that the thread shares with TakeCapture; the processor's
//   destructor (endThread, the message thread free) asks the thread to end and waits
//   2 s, and a thread still busy then (held up storing) is let go, never killed: it
//   finishes its chunk with the shared store still there.
// "Virelune export": started by TakeExporter::start on the message thread, which first
//   waits for the previous run's thread, so the job it moves in is never shared. Renders
//   with a private engine per file, polls its cancel flag before every block it renders
//   or writes, sets the status text under its status lock and clears `running` last.
//   The job, the flags, the status text and its lock live in one object that the thread
//   shares with TakeExporter. The processor's destructor (endThread, the message
//   thread free) raises cancel and waits 5 s, as start does for the previous run; a
//   thread still busy then (a stalled disk) is let go, never killed, and finishes or
//   removes its file on its own.
// "Virelune LEARN": analyses a recording with private engines; hands its result over
//   under resultLock. The analysis (learn/analysis/Analysis.h) runs wholly on this
//   thread and touches nothing shared but its cancel flag, which it polls, and the
//   progress value, which it exchanges: both atomics. It reaches the processor only
//   through LearnShared, which it shares: the progress, and the hand-over, made under
//   LearnShared's own lock and only while the processor has not forgotten it. Made,
//   cancelled and ended on the message thread; the destructor cancels it and makes
//   LearnShared forget the processor with that thread held, then waits for it with
//   the thread free.
//
// Stopping a worker (WorkerStop.h): its cancel flag is raised and it is waited for,
//   never killed. One still running when its wait ends (20 s for LEARN, 5 s for an
//   export, 2 s for the capture) is let go: its object is left to finish on its own and
//   owns or shares all it touches.
//
// What crosses, and how:
//   parameters           atomic raw values of the parameter state
//   learnedBreath         atomic float, read by readParameters
//   reset request         atomic flag, served at the start of the next block
//   capture chunks        lock-free single-producer queue (AbstractFifo, 256 slots)
//   capture counters      atomics, the capture's sample rate too (prepareToPlay writes
//                         it through changeRate, under the capture lock, with the
//                         store emptied and a new generation begun; the consumer,
//                         LEARN and the screen read it, and a snapshot hands back the
//                         rate it was taken at); the store itself only under the
//                         capture lock. Each chunk carries the generation it was
//                         queued in, and the consumer drops chunks of an older one, so
//                         audio of an old rate is never stored as audio of the new. The TAKES screen reads
//                         lastSample before firstSample, so that a CLEAR or a new
//                         capture seen half-way reads as nothing captured
//   export                the job belongs to the export thread from start to the end
//                         of the run; `running` and `cancel` are atomics; the status
//                         text only under the status lock, never held with another.
//                         All of it is shared with the thread and outlives the
//                         exporter while a thread that was let go still runs
//   LEARN recording       the buffer belongs to the audio thread while learnState is
//                         listening; the audio thread moves listening -> analysing
//                         with a compare-exchange (no lock, no message: the watch
//                         polls the state), and the message thread copies the
//                         recording out only after it has seen analysing. The buffer
//                         is sized on the message thread for the longest recording and
//                         never shrunk; learnTarget and learnWritePos are set before
//                         the store of listening that publishes them. The audio thread
//                         raises learnRecording around its writes and reads the state
//                         again after raising it; a new LEARN sets nothing up until it
//                         has seen that flag down with the state idle, so a block that
//                         saw listening before a STOP never writes into the next
//                         recording; a STOP waits for the flag too, so that no block
//                         moves the position or the progress after it. That wait lasts
//                         one slice's copy at most and is the message thread's; the
//                         audio thread never waits.
//   LEARN results         shared pointers to constant results, swapped under resultLock.
//                         Each LEARN start and each state restore advances
//                         learnGeneration; the worker carries the generation of its
//                         LEARN, and the message thread keeps a result only while that
//                         generation is current (checked under stateLock before the
//                         result is stored, and again before its parameters are set)
//   display data          the engine's Published<> values: plain values relaxed,
//                         counters released after their data and acquired by readers
//   prepared rate         preparedRate, an atomic written by prepareToPlay and read
//                         by LEARN on the message thread (never getSampleRate(), a
//                         plain value the host's thread writes)
//   microphone make-up    process-wide cache under its own lock, taken only while an
//                         engine is prepared, never on the audio thread
//   state tree            stateLock serialises get/setStateInformation (host's thread)
//                         with every read or edit of the tree's own properties and its
//                         "Learned" child: go through stateProperty, setStateProperty
//                         and storeLearned, never apvts.state directly. Taken before
//                         resultLock and the parameter state's own lock, never while
//                         holding either (a listener of the tree may run under the
//                         latter), never on the audio thread
//
// Lock order (a lock may be taken while holding only those above it):
//   1. hostCallLock            (setCurrentProgram, setStateInformation)
//   2. the message-thread hold (those two, construction, destruction)
//   3. stateLock               (state calls, the LEARN hand-over's store)
//   4. LearnShared's lock      (the worker's hand-over, the processor forgetting it)
//   5. the parameter state's own lock, resultLock (never one inside the other)
// A thread that waits for the hold holds at most hostCallLock, which the message
// thread never takes, so the wait cannot close a circle inside the plug-in. The locks
// of StateChanges (its copy), HandedHostCalls (its queue) and MessageThreadHold (its
// parking) guard only their own few fields and are never held while anything else is
// taken or called.
// resultLock is innermost: while it is held nothing else is locked, no message is
// posted and no parameter is set (the hand-over sets parameters, which notify the host,
// with no lock held). The capture lock, the exporter's status lock and the microphone
// cache's lock stand alone: never held with any other. The LEARN worker takes resultLock
// only to hand its result over (inside LearnShared's lock), and posts its update
// after releasing it; the processor forgets it, under the same lock, only from its
// destructor, which waits for a hand-over in flight but for nothing else of the worker.
