#pragma once

#include "editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The window's only direct child: it carries every other component, scales them all
// with its transform, and paints what lies behind them from the layout's description.
class EditorCanvas : public juce::Component
{
public:
    EditorCanvas();
    ~EditorCanvas() override;

    void paint (juce::Graphics&) override;

    // A new layout: the background is painted again from it.
    void setSpec (editorlayout::Spec newSpec);

    editorlayout::Spec spec;
    juce::Image background;        // the cached background
    float backgroundScale = 1.0f;  // the render scale it was made at
    bool backgroundStale = true;   // the layout changed since it was made

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorCanvas)
};
