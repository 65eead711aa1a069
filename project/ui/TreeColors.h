#pragma once
// The colour scheme applied to a virtual string tree.

class TColorParameter;
class TVirtualStringTree;

// Color 2005, DropMarkColor 2003, BorderColor 2005, TreeLineColor 2003, GridLineColor 2003,
// font colour 2010, header background 2002, HeaderHotColor 2008. Nothing for no tree.
void ApplyTreeColors(const TColorParameter& Colors, TVirtualStringTree* Tree);
