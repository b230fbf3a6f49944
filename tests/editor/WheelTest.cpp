// The mouse wheel over the controls that step one item at a time. Only a vertical turn
// steps; a trackpad stroke steps once however many events it sends.
#include "editor/WheelSteps.h"
#include "plugin_support/EditorRig.h"
#include "plugin_support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace layout = editorlayout;
using testplugin::EditorRig;
using testplugin::HostLog;
using testplugin::Mouse;

TEST (WheelSteps, OnlyAMostlyVerticalTurnSteps)
{
    const struct
    {
        float dx, dy;
        bool inertial;
        int step;
    } cases[] = {
        { 0.0f, 0.2f, false, 1 },  { 0.0f, -0.2f, false, -1 }, { 0.0f, 0.0f, false, 0 },  { 0.3f, 0.0f, false, 0 },
        { -0.3f, 0.1f, false, 0 }, { 0.1f, -0.3f, false, -1 }, { 0.2f, 0.2f, false, 0 },  { 0.0f, 0.2f, true, 0 },
        { 0.0f, std::nanf (""), false, 0 },
    };
    for (const auto& c : cases)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaX = c.dx;
        wheel.deltaY = c.dy;
        wheel.isInertial = c.inertial;
        EXPECT_EQ (WheelSteps::direction (wheel), c.step) << c.dx << " " << c.dy;
    }
}

// Zero and sideways deltas over each stepping control change no parameter.
TEST (WheelSteps, ZeroOrSidewaysDeltaChangesNothing)
{
    EditorRig rig;
    auto& e = *rig.editor;
    testplugin::setValue (*rig.processor, "take", 5.0f);
    testplugin::setValue (*rig.processor, "stereo", 1.0f);
    HostLog host (*rig.processor);

    for (auto* target : { (juce::Component*) &e.presetBar, (juce::Component*) &e.takeDisplay,
                          (juce::Component*) &e.switchAt (layout::stereoSwitch) })
    {
        Mouse mouse { *target };
        for (const bool smooth : { false, true })
        {
            mouse.wheel ({ 5.0f, 5.0f }, 0.0f, 0.0f, smooth, 500);
            mouse.wheel ({ 5.0f, 5.0f }, 0.4f, 0.0f, smooth, 500);
            mouse.wheel ({ 5.0f, 5.0f }, -0.4f, 0.05f, smooth, 500);
        }
    }
    EXPECT_EQ (host.totalChanges(), 0);
    EXPECT_EQ (host.totalGestures(), 0);
    EXPECT_EQ (rig.processor->presetIndex(), 0);
}

TEST (WheelSteps, TrackpadStrokeStepsOnceAndNotchesStepEach)
{
    EditorRig rig;
    auto& e = *rig.editor;
    Mouse bar { e.presetBar };

    // One stroke of twenty small deltas, 16 ms apart: one preset further.
    for (int i = 0; i < 20; ++i)
        bar.wheel ({ 100.0f, 17.0f }, 0.0f, -0.02f, true, 16);
    EXPECT_EQ (rig.processor->presetIndex(), 1);

    // After a pause, the next stroke steps again; turning up goes back.
    for (int i = 0; i < 5; ++i)
        bar.wheel ({ 100.0f, 17.0f }, 0.0f, 0.03f, true, i == 0 ? 400 : 16);
    EXPECT_EQ (rig.processor->presetIndex(), 0);

    // A notched wheel: each notch is a step, and the take stops at 12.
    Mouse take { e.takeDisplay };
    testplugin::setValue (*rig.processor, "take", 10.0f);
    for (int i = 0; i < 4; ++i)
        take.wheel ({ 30.0f, 20.0f }, 0.0f, 0.25f, false, 20);
    EXPECT_EQ (e.takeDisplay.value, 12);
    testplugin::setValue (*rig.processor, "take", 1.0f);
    HostLog host (*rig.processor);
    take.wheel ({ 30.0f, 20.0f }, 0.0f, -0.25f);
    EXPECT_EQ (host.totalGestures(), 0);
}

} // namespace
