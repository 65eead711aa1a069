#pragma once
// The MText parser: turns an 8-bit MText string with inline format codes (\P new line, \f
// font, \H height, \C colour, \L \l \O \o, \~, braces, %% codes) into lines of formatted runs,
// and measures the laid-out box of such a string with the outline-font metrics.

#include "cad/core/GLTextLayout.h"

#include <memory>
#include <string>
#include <vector>

// The format state of one parse: the current run format and the formats saved by "{".
class TGLTextCurrentParseResult {
public:
    TGLTextCurrentParseResult();
    // The current format goes on the stack; a new current format takes its values.
    void Push();
    // Only with a non-empty stack: the last saved format becomes current again.
    void Pop();
    void SetHeight(double Value) { FCurrent->TextHeight = Value; }
    void ScaleHeight(double Factor) { FCurrent->TextHeight *= Factor; }
    TGLTextDescription& Current() { return *FCurrent; }

private:
    std::unique_ptr<TGLTextDescription> FCurrent;
    std::vector<std::unique_ptr<TGLTextDescription>> FStack;
};

class TGLTextACTextParser {
public:
    explicit TGLTextACTextParser(TFontManager* FontManager);
    TGLTextLines& Lines() { return *FLines; }

private:
    friend void ParseMText(TGLTextACTextParser& Parser, const std::string& Text, TGLTextLines* Target,
                           double Height);
    void Run(const std::string& Text, double Height);
    void EmitRun(const std::string& Text);
    void FormatCode();
    void PercentCode();
    // The bytes up to the next ';' (consumed, not part of the value) or to the end.
    std::string ReadValue();

    std::unique_ptr<TGLTextCurrentParseResult> FState;
    std::string FStream;
    size_t FPos = 0;
    std::unique_ptr<TGLTextLines> FLines;
    TGLTextItemList* FCurrentLine = nullptr;
    TFontManager* FFontManager;
};

// Parses Text; Height, when not 0, replaces the default height 8.0. When Target is set it
// takes the parsed lines.
void ParseMText(TGLTextACTextParser& Parser, const std::string& Text, TGLTextLines* Target, double Height);

// The number of an MText value: when the locale's decimal separator does not occur in it, every
// byte that is not a digit is replaced by the separator first. False when it does not parse.
bool MTextNumber(std::string Value, double& Number);

struct TVector3f {
    float x = 0, y = 0, z = 0;
};

// Widens Max and Min (componentwise) by the box of the laid-out text. Nothing happens without
// Adjust. Factor, AtLeast and Style are the line spacing, ZScale scales z, Turn (radians) turns
// the box clockwise about the insertion point, Height is the default text height.
void MeasureMTextBox(TVector3f& Max, TVector3f& Min, const TGLTextAdjust* Adjust, TFontManager* FontManager,
                     const std::string& Text, double Factor, uint8_t AtLeast, uint8_t Style, double ZScale,
                     double Turn, double Height);

// Layout metrics of parsed lines in drawing units (run heights applied). Fonts are acquired.
struct TTextLineMetrics {
    double Width = 0;
    double Ascent = 0;
    double Descent = 0;
    double Depth = 0;
};
TTextLineMetrics MeasureTextLine(TGLTextItemList& Line);
// The box of the lines: x the widest line, y = A0 + (n - 1) * A0 * 5/3 - Dn, z the deepest.
struct TTextBoxSize {
    double Width = 0, Height = 0, Depth = 0;
};
TTextBoxSize MeasureTextBox(TGLTextLines& Lines);

// Spacing of consecutive baselines in units of the first line's ascent.
inline constexpr double kMTextLineSpacing = 1.6666666666666667;
