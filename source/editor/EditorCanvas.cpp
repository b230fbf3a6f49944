#include "editor/EditorCanvas.h"

EditorCanvas::EditorCanvas()
{
    setOpaque (true);
}

EditorCanvas::~EditorCanvas() = default;

void EditorCanvas::setSpec (editorlayout::Spec newSpec)
{
    spec = std::move (newSpec);
    backgroundState = -1;
    repaint();
}

// paint is the panel painting's (PanelPainting.cpp).
