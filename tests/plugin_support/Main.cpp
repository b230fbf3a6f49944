// The plug-in tests run with the framework's message manager, as inside a host.
#include "plugin_support/WindowManager.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const testplugin::WindowManager windowManager (argc, argv); // before the framework opens the display
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
