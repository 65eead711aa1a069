#pragma once
// What a top-level window placed by its outer bounds does once it is on screen, without the
// toolkit: the window manager tells the frame it put around the window (its title bar and
// borders) some time after the window was shown, and the window's client area is then asked for
// again so that the frame has the bounds asked for. Until then the frame is an estimate. The
// steps here decide from what the window system reports; the caller asks for what they say.

#include <cstdint>
#include <vector>

// A rectangle in the desktop's pixels.
struct TFitRect {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TFitRect&) const = default;
};

// The frame's width on each side of the client area; all zero while none is known.
struct TFitFrame {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TFitFrame&) const = default;
    bool Known() const { return Left != 0 || Top != 0 || Right != 0 || Bottom != 0; }
};

enum class TFitPhase {
    // Shown with an estimated frame; the window manager has told no frame yet.
    AwaitingFrame,
    // No frame came in the short wait (no window manager, or one that draws none): the client
    // area has the whole bounds. A frame that comes later still gives the bounds their size; the
    // window is moved with it only where it still lies as it was put.
    AwaitingLateFrame,
    // A client area was asked for: the window system does not have it yet.
    Settling,
    Ended,
};

// The asks settling makes at most, the first included: a window manager that keeps undoing them
// is left with what it gives.
inline constexpr int32_t kFitAsks = 3;

struct TFrameFit {
    TFitRect Outer; // the frame's bounds asked for
    TFitPhase Phase = TFitPhase::AwaitingFrame;
    TFitRect Asked;      // the client area the window last asked for (or was given before it was shown)
    bool Framed = false; // asked for with a known frame
    int32_t Asks = 0;
    // Moved by someone else while no frame was known, as the last report without one said: once
    // the window manager puts the window into a frame, its place on the way says nothing of the
    // engineer's.
    bool Moved = false;
    // Sized by someone else (the engineer, a rule or a tiling window manager) at any report,
    // framed or not: the window manager keeps the size while it frames the window. From then on
    // the fit asks for no size but `Given`, the last size someone else gave.
    bool Sized = false;
    TFitRect Given;
    // An ask of the fit whose size the window was not told to have yet, and that ask.
    bool Pending = false;
    TFitRect Awaited;
    // The client areas the window had from the fit: those given or asked for, and those it had
    // when it asked (a window manager that undoes an ask goes back to one of them). The oldest
    // give way to newer ones.
    std::vector<TFitRect> Had;
};

// What the window system reports of the window now.
struct TFitReport {
    TFitRect Client;       // its client area, in the desktop's pixels, as the window system has it
    TFitFrame Frame;       // the frame its window manager told
    bool Normal = true;    // neither maximised, full-screen nor minimised
    bool WaitOver = false; // the short wait of the phase has passed
    bool Answered = false; // the window system told a size or place of the window since the last ask
    // The sizes the window system told since the last report, oldest first (their places say
    // nothing: the window manager's frame holds the window). A size someone else gave may be
    // undone by an ask of the fit before the report.
    std::vector<TFitRect> Told;
    // The window manager holds the window in a frame window of its own, told or not: where it
    // puts the window on the way into that frame is its own doing, not a move of the engineer's.
    bool InFrame = false;
};

struct TFitStep {
    bool Ask = false; // ask for the client area `Client`; the phase's short wait starts again
    TFitRect Client;
};

// The client area that gives a frame `frame` the bounds `outer`.
TFitRect ClientArea(const TFitRect& outer, const TFitFrame& frame);

// The fit at the window's first frame. Before it is shown the window is given the bounds less an
// estimated frame, placed by its frame; without a window manager (no frame can come but from one
// that starts later) it is given the whole bounds.
TFrameFit FitBeforeShown(const TFitRect& outer, const TFitFrame& estimate, bool windowManager);

// A shown window placed by its outer bounds with the frame it has (none where it has none): the
// client area is asked for at once (`step`), and settled.
TFrameFit FitShown(const TFitRect& outer, const TFitFrame& frame, const TFitRect& reported, TFitStep& step);

// The next step of the fit at a report of the window system. A window maximised, made
// full-screen or minimised ends the fit; so does one whose size and place both were changed by
// someone else (the engineer, the window manager's own choice), which keeps them, and one sized
// by someone else while it waits for a late frame. Of a window where only one of them was
// changed, the other is still fitted: a frame that comes late never moves the window back over
// where the engineer put it, and still gives the bounds their size. A size someone else gave is
// never undone: also one given as the frame comes, and one given before an ask of the fit reached
// the window manager (the ask, when it comes, is answered by asking for that size). An ask that
// the window manager answered by going back to a client area the window had from the fit is made
// again.
TFitStep NextFitStep(TFrameFit& fit, const TFitReport& report);
