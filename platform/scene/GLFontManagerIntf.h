#pragma once
// The outline-font manager a CAD document holds (its implementation lives beside this file).
// The document owns it through this interface and creates none itself: the text code makes
// it on first need and stores it in the document.

class TGLFontManagerIntf {
public:
    virtual ~TGLFontManagerIntf() = default;
};
