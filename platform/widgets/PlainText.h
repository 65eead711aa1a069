#pragma once
// Texts read from files or libraries (catalogue names and designations, project names and paths,
// a library's causes, settings) shown as the text they are. Qt reads a label's, a tooltip's or a
// message box's text that looks like markup (Qt::mightBeRichText) as rich text, a window title's
// "[*]" as the place of its modified mark and a menu caption's "&" as its shortcut. A label that
// shows such a text is set to Qt::PlainText; where it needs bold or colour, the text goes in
// escaped (QString::toHtmlEscaped). The rest goes through these.
//
// Such a text may be of any length: a word of thousands of characters without a space, thousands
// of lines. What shows it stays on the screen: a message breaks a word wider than its text
// anywhere, a tooltip is cut to the screen with a visible mark, a status field keeps one line.

#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QFont;
class QScreen;
class QWidget;

// The screen a message or a tooltip of `window` goes on: that window's; without one (or for a
// window not shown yet), the active window's, where the engineer works; else a shown window's of
// the program; else the screen under the mouse pointer; else the primary screen.
QScreen* MessageScreen(const QWidget* window);

// The tooltip that shows `text` as it is: unchanged where Qt reads it as plain text and it fits
// the free area of `screen` (MessageScreen(nullptr) when null), otherwise escaped in a paragraph
// that keeps its spaces and line breaks. A word wider than the screen is broken; a text taller
// than the screen is cut to the lines its height takes, a last line "…" marking the cut. An
// escaped text with a line wider than the screen is wrapped here (between words, a word wider than
// the screen anywhere) at the width Qt wraps a plain tooltip at, as its paragraph never wraps:
// whatever the text looks like, the tooltip stays within the screen's free area.
QString PlainToolTip(const QString& text, const QScreen* screen = nullptr);

// The window title that shows `text` as it is: each "[*]" in it doubled.
QString PlainWindowTitle(const QString& text);

// The menu or button caption that shows `text` as it is: each "&" doubled, so it marks no shortcut.
QString PlainCaption(const QString& text);

// `text` as one line, for a field of one line (a status field): each line break a space.
QString OneLine(const QString& text);

// The lines `text` takes in `font` wrapped at `width` pixels: at its line breaks, between words,
// and within a word wider than `width`.
QStringList WrappedLines(const QString& text, const QFont& font, int width);

// `text` with a line break put into each word wider than `width` pixels in `font`, where a label
// that wraps between words would let it run past its width; everything else stays as it is.
QString BreakLongWords(const QString& text, const QFont& font, int width);

// A paragraph of a text as it is laid out: its characters, where it starts in the whole text, and
// where each of its lines starts (within the paragraph).
struct TLaidOutParagraph {
    QString Text;
    int Position = 0;
    std::vector<int> LineStarts;
};

// Keeps each command-line switch ("--no-opengl") of a laid-out text whole, which a line wrapped at
// a hyphen breaks (leaving "--" or "--no-" at a line's end). `layOut` lays the text out as it
// stands; where a line starts inside a switch that does not start a line itself, `breakBefore`
// puts a line break at the switch's position in the whole text, and the text is laid out again,
// until no switch is broken (at most 64 breaks). A switch wider than its line stays where it is.
void KeepSwitchesWhole(const std::function<std::vector<TLaidOutParagraph>()>& layOut,
                       const std::function<void(int position)>& breakBefore);

// `text` with a line break put before each command-line switch that its lines, wrapped between
// words at `width` pixels in `font`, would break at a hyphen (KeepSwitchesWhole). Only line
// breaks are added: the text is otherwise as it was written.
QString SwitchesKeptWhole(const QString& text, const QFont& font, int width);

// `text` fitted to `room` in `font`: where its lines wrapped at the room's width take more than the
// room's height, the first of them with a last line "…" marking the cut; otherwise `text` with
// only its words wider than the room broken (BreakLongWords).
QString FitToRoom(const QString& text, const QFont& font, QSize room);

// A modal message box whose text shows as it is (the static functions of QMessageBox read it as
// markup where it looks like markup), on the screen of `parent` (MessageScreen). Returns the
// button pressed. A word wider than the box is broken; a text taller than half the screen's free
// area shows in a box of its own that scrolls. Ctrl+C copies the title, the whole text and the
// buttons, as the program's own message form does. It shows no button of Qt's own texts (which
// follow no language of the program), only the given ones.
QMessageBox::StandardButton ShowPlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok);
