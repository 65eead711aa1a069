/*
 * Sets a virtual string tree's background, lines, drop mark, border, font and header colours from
 * the colour scheme.
 */
#include "project/ui/TreeColors.h"

#include "platform/widgets/VirtualTrees.h"
#include "project/ColorParameters.h"

void ApplyTreeColors(const TColorParameter& Colors, TVirtualStringTree* Tree) {
    if (!Tree) return;
    // Starting from the tree's current colour set keeps every colour not assigned here unchanged.
    TVTColors c = Tree->Colors();
    c.Color = ColorFromSchemeValue(Colors.GetColor(ColorBackground));
    c.DropMarkColor = ColorFromSchemeValue(Colors.GetColor(ColorTreeLines));
    c.BorderColor = ColorFromSchemeValue(Colors.GetColor(ColorBackground));
    c.TreeLineColor = ColorFromSchemeValue(Colors.GetColor(ColorTreeLines));
    c.GridLineColor = ColorFromSchemeValue(Colors.GetColor(ColorTreeLines));
    c.FontColor = ColorFromSchemeValue(Colors.GetColor(ColorTreeText));
    c.HeaderColor = ColorFromSchemeValue(Colors.GetColor(ColorTreeHeader));
    c.HeaderHotColor = ColorFromSchemeValue(Colors.GetColor(ColorHotTrack));
    Tree->SetColors(c);
}
