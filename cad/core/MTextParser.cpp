/*
 * Parses text with inline format codes into lines of runs, then measures the result. Run walks the
 * string once and gathers plain bytes until a brace, backslash, percent sign or space, then emits
 * them as a run in the current format. Braces push and pop a copy of the format, backslash codes
 * change it or start a new line, and doubled percent codes insert symbols or toggle styles. The
 * parsed lines stay in the parser, and ParseMText copies them out. The measuring functions acquire
 * each run's font to size lines and the whole box, which MeasureMTextBox shifts, scales and turns
 * to widen a bounding box.
 */
#include "cad/core/MTextParser.h"

#include "cad/core/ACADColors.h"
#include "dataobjects/UniErrors.h"
#include "geometry/CADGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// ---- TGLTextCurrentParseResult ------------------------------------------------------------

TGLTextCurrentParseResult::TGLTextCurrentParseResult() : FCurrent(std::make_unique<TGLTextDescription>()) {}

// The new current format starts as a copy of the outer one. Settings made inside a brace therefore
// vanish on Pop.
void TGLTextCurrentParseResult::Push() {
    auto next = std::make_unique<TGLTextDescription>();
    next->Assign(*FCurrent);
    FStack.push_back(std::move(FCurrent));
    FCurrent = std::move(next);
}

void TGLTextCurrentParseResult::Pop() {
    // An unmatched closing brace keeps the current format.
    if (FStack.empty()) return;
    FCurrent = std::move(FStack.back());
    FStack.pop_back();
}

// ---- numbers ------------------------------------------------------------------------------

bool MTextNumber(std::string Value, double& Number) {
    const char sep = UniFormatSettings.DecimalSeparator;
    // Without the configured separator, every non-digit becomes the separator. For example, with
    // separator ',' the text "1.5" becomes "1,5" and then parses as 1.5.
    if (Value.find(sep) == std::string::npos)
        for (char& c : Value)
            if (c < '0' || c > '9') c = sep;
    // The locale's separator is the decimal point; any other '.' makes the number invalid.
    for (char& c : Value) {
        if (c == sep)
            c = '.';
        else if (c == '.')
            return false;
    }
    if (Value.empty()) return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(Value.data(), Value.data() + Value.size(), v);
    // Trailing bytes, an out-of-range value or an infinity reject the number and leave Number
    // unchanged.
    if (ec != std::errc() || end != Value.data() + Value.size() || !std::isfinite(v)) return false;
    Number = v;
    return true;
}

namespace {
bool MTextInteger(const std::string& Value, int& Number) {
    int v = 0;
    const auto [end, ec] = std::from_chars(Value.data(), Value.data() + Value.size(), v);
    // Empty text, trailing bytes or an out-of-range value fail and leave Number as it was.
    if (Value.empty() || ec != std::errc() || end != Value.data() + Value.size()) return false;
    Number = v;
    return true;
}
} // namespace

// ---- TGLTextACTextParser ------------------------------------------------------------------

TGLTextACTextParser::TGLTextACTextParser(TFontManager* FontManager)
    : FLines(std::make_unique<TGLTextLines>(FontManager)), FFontManager(FontManager) {
    // The parser starts with one empty line, so runs before any paragraph code have a line to go
    // to.
    FCurrentLine = FLines->NewLine();
}

void TGLTextACTextParser::EmitRun(const std::string& Text) {
    TGLTextItem* run = FCurrentLine->NewItem();
    run->SetText(Text);
    // The run gets a copy of the format in force now, so later changes to the current format do
    // not reach it.
    run->TextDescription().Assign(FState->Current());
}

std::string TGLTextACTextParser::ReadValue() {
    // A value runs up to the next ';', which is consumed, or to the end of the text if there is
    // none. For example, "C1;ab" after the code letter reads "1" and leaves FPos at 'a'.
    const size_t semicolon = FStream.find(';', FPos);
    std::string value;
    if (semicolon == std::string::npos) {
        value = FStream.substr(FPos);
        FPos = FStream.size();
    } else {
        value = FStream.substr(FPos, semicolon - FPos);
        FPos = semicolon + 1;
    }
    return value;
}

void TGLTextACTextParser::PercentCode() {
    ++FPos; // the second '%'
    // A "%%" at the very end of the text produces nothing.
    if (FPos >= FStream.size()) return;
    const char code = FStream[FPos++];
    TGLTextDescription& format = FState->Current();
    switch (code) {
    case 'c':
        EmitRun("\xD8");
        break;
    case 'd':
        EmitRun("\xB0");
        break;
    case 'p':
        EmitRun("\xB1");
        break;
    case '%':
        EmitRun("%");
        break;
    case 'o':
        // These codes toggle, so a second %%o switches strike-out off again.
        format.TextStyle ^= fsStrikeOut;
        break;
    case 'u':
        format.TextStyle ^= fsUnderline;
        break;
    default:
        break; // dropped
    }
}

void TGLTextACTextParser::FormatCode() {
    // A code letter is required; with none left, nothing happens.
    if (FPos >= FStream.size()) return;
    const char code = FStream[FPos++];
    TGLTextDescription& format = FState->Current();
    switch (code) {
    case 'P':
        // Later runs go to the new line, and the current format carries over unchanged.
        FCurrentLine = FLines->NewLine();
        break;
    case 'C': {
        int n = 0;
        // A colour index that is missing, not a number or outside 0..255 falls back to 255.
        if (!MTextInteger(ReadValue(), n) || n < 0 || n > 255) n = 255;
        format.FontColor = ACIColor(n);
        break;
    }
    case 'F':
    case 'f': {
        const std::string value = ReadValue();
        // The font name is the text before the first '|'. An empty name keeps the current font.
        const std::string name = value.substr(0, value.find('|'));
        if (!name.empty()) format.Fontname = name;
        const auto flag = [&](const char* key, uint8_t bit) {
            const size_t at = value.find(key);
            if (at == std::string::npos) return;
            // A flag is on only when the character right after its key is '1', e.g. "Arial|b1|i0"
            // sets bold and clears italic. An absent key leaves its bit alone.
            const bool on = at + 2 < value.size() && value[at + 2] == '1';
            format.TextStyle = on ? (format.TextStyle | bit) : (format.TextStyle & ~bit);
        };
        flag("|b", fsBold);
        flag("|i", fsItalic);
        break;
    }
    case 'H': {
        const std::string value = ReadValue();
        double number = 0;
        // A trailing 'x' passes the number to ScaleHeight as a factor, otherwise it sets an
        // absolute height. A bad number falls back to factor 1 or height 8.
        if (!value.empty() && value.back() == 'x') {
            if (!MTextNumber(value.substr(0, value.size() - 1), number)) number = 1;
            FState->ScaleHeight(number);
        } else {
            if (!MTextNumber(value, number)) number = 8;
            FState->SetHeight(number);
        }
        break;
    }
    case 'L':
        format.TextStyle |= fsUnderline;
        break;
    case 'l':
        format.TextStyle &= ~fsUnderline;
        break;
    case 'O':
        format.TextStyle |= fsStrikeOut;
        break;
    case 'o':
        format.TextStyle &= ~fsStrikeOut;
        break;
    case '~':
        EmitRun(" ");
        break;
    case 'T':
    case 'W':
        break; // the bytes that follow are ordinary text
    default:
        ReadValue();
        break; // \A and every other letter: the value is skipped
    }
}

void TGLTextACTextParser::Run(const std::string& Text, double Height) {
    // Each Run starts from a fresh format stack, so braces left open by an earlier text do not
    // carry over. A nonzero Height sets the starting height.
    FState = std::make_unique<TGLTextCurrentParseResult>();
    if (Height != 0) FState->SetHeight(Height);
    FStream = Text;
    FPos = 0;
    FCurrentLine->Clear();
    enum { None, Format, Percent } code = None;
    while (FPos < FStream.size()) {
        std::string collected;
        char stop = 0;
        code = None;
        while (FPos < FStream.size()) {
            const char b = FStream[FPos++];
            // A space also ends a piece and stays at its end, so "ab cd" gives the runs "ab " and
            // "cd".
            if (b == '{' || b == '}' || b == '\\' || b == '%' || b == ' ') {
                stop = b;
                break;
            }
            collected.push_back(b);
        }
        if (stop == '\\') {
            if (FPos < FStream.size()) {
                const char next = FStream[FPos];
                // An escaped backslash or brace is kept as literal text in the same piece instead
                // of ending it.
                if (next == '\\' || next == '{' || next == '}') {
                    collected.push_back(next);
                    ++FPos;
                } else {
                    code = Format;
                }
            } // a backslash as the last byte is dropped
        } else if (stop == '%') {
            // A single percent sign is ordinary text; only "%%" starts a code.
            if (FPos < FStream.size() && FStream[FPos] == '%')
                code = Percent;
            else
                collected.push_back('%');
        } else if (stop == ' ') {
            collected.push_back(' ');
        } else if (stop == '{') {
            FState->Push();
        }
        // Gathered text is emitted before the code runs and before a closing brace pops, so it
        // keeps the format in force where it was written.
        if (!collected.empty()) EmitRun(collected);
        if (stop == '}') FState->Pop();
        if (code == Format)
            FormatCode();
        else if (code == Percent)
            PercentCode();
    }
    // Only the format stack is dropped; the parsed lines stay in the parser.
    FState.reset();
}

void ParseMText(TGLTextACTextParser& Parser, const std::string& Text, TGLTextLines* Target, double Height) {
    Parser.Run(Text, Height);
    // Target receives a copy. With a null Target the result stays only in the parser.
    if (Target) Target->Assign(*Parser.FLines);
}

// ---- measuring ----------------------------------------------------------------------------

TTextLineMetrics MeasureTextLine(TGLTextItemList& Line) {
    TTextLineMetrics m;
    for (int i = 0; i < Line.Count(); ++i) {
        TGLTextItem* run = Line.GetItem(i);
        // Measuring acquires fonts as a side effect. A run whose font cannot be had adds nothing.
        run->AcquireFont();
        if (!run->FontEntry()) continue;
        const double h = run->TextDescription().TextHeight;
        const TTextMetrics t = MeasureBytes(*run->FontEntry(), run->Text());
        // Metrics are per em and scaled by the run's height, e.g. a width of 0.6 at height 8 adds
        // 4.8. The descent is kept as the minimum, so it is zero or negative.
        m.Width += t.Width * h;
        m.Ascent = std::max(m.Ascent, t.Ascent * h);
        m.Descent = std::min(m.Descent, t.Descent * h);
        m.Depth = std::max(m.Depth, static_cast<double>(run->Extrusion()));
    }
    return m;
}

TTextBoxSize MeasureTextBox(TGLTextLines& Lines) {
    TTextBoxSize size;
    const int n = Lines.Count();
    // An empty text measures as zero in every dimension.
    if (n == 0) return size;
    double a0 = 0, dn = 0;
    for (int i = 0; i < n; ++i) {
        const TTextLineMetrics m = MeasureTextLine(*Lines.GetLine(i));
        size.Width = std::max(size.Width, m.Width);
        size.Depth = std::max(size.Depth, m.Depth);
        if (i == 0) a0 = m.Ascent;
        if (i == n - 1) dn = m.Descent;
    }
    // The first line's ascent plus n-1 line steps of a0*kMTextLineSpacing, minus the last descent,
    // which is negative and so adds. For example, three lines with ascent 10 and descent -2, at a
    // spacing of 1.5, give 10 + 30 + 2 = 42.
    size.Height = a0 + (n - 1) * a0 * kMTextLineSpacing - dn;
    return size;
}

void MeasureMTextBox(TVector3f& Max, TVector3f& Min, const TGLTextAdjust* Adjust, TFontManager* FontManager,
                     const std::string& Text, double, uint8_t, uint8_t, double ZScale, double Turn,
                     double Height) {
    // Without an adjustment, Max and Min are left untouched.
    if (!Adjust) return;
    TGLTextACTextParser parser(FontManager);
    TGLTextLines lines(FontManager);
    ParseMText(parser, Text, &lines, Height);
    const TTextBoxSize box = MeasureTextBox(lines);
    const double W = box.Width, H = box.Height;
    TMatrix4x4 m = IdentityMatrix4x4;
    // Top shifts the box down by H and centre by H/2. Bottom and baseline add no vertical shift;
    // likewise haLeft and the other horizontal modes besides right and centre add none.
    if (Adjust->Vert == vaCenter)
        m = MatMul4x4(m, MakeTranslation({0, -H / 2, 0}));
    else if (Adjust->Vert == vaTop)
        m = MatMul4x4(m, MakeTranslation({0, -H, 0}));
    if (Adjust->Horz == haRight)
        m = MatMul4x4(m, MakeTranslation({-W, 0, 0}));
    else if (Adjust->Horz == haCenter)
        m = MatMul4x4(m, MakeTranslation({-W / 2, 0, 0}));
    m = MatMul4x4(m, MakeScaling({1, 1, ZScale}));
    // Turn is an angle in radians, passed to the rotation as its cosine and sine.
    m = MatMul4x4(m, MakeRotationZ(std::cos(Turn), std::sin(Turn)));
    // The four corners of the flat box are transformed, and Max and Min only ever widen. The
    // caller must seed them, which also lets several texts be gathered into one box.
    for (const TPoint3D& corner :
         {TPoint3D{0, 0, 0}, TPoint3D{W, 0, 0}, TPoint3D{0, H, 0}, TPoint3D{W, H, 0}}) {
        const TPoint3D p = TransformPoint4x4(corner, m);
        Max.x = std::max(Max.x, static_cast<float>(p.x));
        Max.y = std::max(Max.y, static_cast<float>(p.y));
        Max.z = std::max(Max.z, static_cast<float>(p.z));
        Min.x = std::min(Min.x, static_cast<float>(p.x));
        Min.y = std::min(Min.y, static_cast<float>(p.y));
        Min.z = std::min(Min.z, static_cast<float>(p.z));
    }
}
