// A worker thread that outlasts its owner's wait is let go and its object never freed
// (processor/WorkerStop.h): a running thread's object cannot be deleted. The tests
// that make that happen on purpose, named "...IsLetGo...", leave those objects and the
// state they share behind; the leak checker of the address-sanitizer build is told to
// pass over what those tests allocated, and nothing else.
#if defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #define VIRELUNE_CHECKS_LEAKS 1
    #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
    #define VIRELUNE_CHECKS_LEAKS 1
#endif

#ifdef VIRELUNE_CHECKS_LEAKS
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:IsLetGo\n";
}
#endif
