#pragma once
// A one-line formula with upper and lower indices and Greek letters, recorded into a picture
// that a label shows. Formula text: segments of a base text, optionally followed by "\\{", an
// upper part, "|", a lower part and "}". Within any part "\#" and one letter draws that letter's
// Greek counterpart (a -> α, b -> β, ... as the Symbol font places them), in the formula's font.

#include <QColor>
#include <QFont>
#include <QPicture>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QPainter;

// The recorded formula with the extent of its last rendering.
class TMyMetafile : public QPicture {
public:
    // The size the picture is rendered for (device units).
    int Width = 0;
    int Height = 0;
    // The baseline offset of the last rendering in 0.01 mm.
    int MMOffsetHeight = 0;
    // The extent of the last rendering (device units).
    int ExtentWidth = 0;
    int ExtentHeight = 0;
};

// One run of text the renderer drew (for whoever checks a rendering).
struct TFormulaRun {
    QString Text;
    int X = 0;
    int Y = 0; // top of the text cell
    int PointSize = 0;
};

class TFormelExpression : public QWidget {
public:
    explicit TFormelExpression(QWidget* Owner);

    QString Text;
    double SmallCharFact = 7.0 / 12.0;
    // Arial, 12 point, unless set.
    QFont Font;

    TMyMetafile& Metafile() { return metafile_; }
    // Draws Text into the metafile.
    void RenderMetaFile();
    // The baseline offset of the last rendering (device units).
    int BaselineOffset() const { return offset_; }
    const std::vector<TFormulaRun>& Runs() const { return runs_; }

    // Takes one segment off Work.
    static void TakeSegment(QString& Work, QString& Base, QString& Upper, QString& Lower);
    // The letter a "\#" escape draws.
    static QChar SymbolLetter(QChar Letter);

private:
    void DrawFormulaText(QPainter& Painter, QString Part, int X, int Y);

    TMyMetafile metafile_;
    int offset_ = 0;
    QPoint pen_;
    std::vector<TFormulaRun> runs_;
};

// Renders Text in Font and Color (the label's text colour when invalid) into a picture of the
// label's size and shows it in the label.
void RenderFormulaToImage(const QString& Text, QLabel* Image, const QFont& Font,
                          const QColor& Color = QColor());
