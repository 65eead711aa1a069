#include "platform/widgets/FramePlacementRules.h"

#include <algorithm>

namespace {

// The client areas kept in TFrameFit::Had.
constexpr size_t kHadKept = 8;

bool SameSize(const TFitRect& a, const TFitRect& b) {
    return a.Width == b.Width && a.Height == b.Height;
}

bool SamePlace(const TFitRect& a, const TFitRect& b) {
    return a.X == b.X && a.Y == b.Y;
}

void Remember(TFrameFit& fit, const TFitRect& client) {
    if (std::find(fit.Had.begin(), fit.Had.end(), client) != fit.Had.end()) return;
    if (fit.Had.size() == kHadKept) fit.Had.erase(fit.Had.begin());
    fit.Had.push_back(client);
}

// A size the window had from the fit.
bool SizeOurs(const TFrameFit& fit, const TFitRect& client) {
    return std::any_of(fit.Had.begin(), fit.Had.end(),
                       [&](const TFitRect& had) { return SameSize(had, client); });
}

// A place the window had from the fit.
bool PlaceOurs(const TFrameFit& fit, const TFitRect& client) {
    return std::any_of(fit.Had.begin(), fit.Had.end(),
                       [&](const TFitRect& had) { return SamePlace(had, client); });
}

// Nothing (more) to ask: a window with a known frame is done, one without waits for a late frame
// while its size is one the fit gave it.
TFitStep Settled(TFrameFit& fit, const TFitReport& report) {
    fit.Phase = !fit.Framed && SizeOurs(fit, report.Client) ? TFitPhase::AwaitingLateFrame : TFitPhase::Ended;
    return {};
}

TFitStep Ask(TFrameFit& fit, const TFitRect& reported, const TFitRect& client, bool framed) {
    Remember(fit, reported);
    Remember(fit, client);
    fit.Phase = TFitPhase::Settling;
    fit.Asked = client;
    fit.Framed = framed;
    fit.Asks = 1;
    fit.Pending = true;
    fit.Awaited = client;
    return {true, client};
}

// The client area that gives the frame the bounds, less what someone else changed: the size they
// gave or their place stays. Nothing to ask when they changed both, or when the window already
// has it.
TFitStep FitTo(TFrameFit& fit, const TFitReport& report, const TFitFrame& frame) {
    const bool sizeOurs = !fit.Sized;
    const bool placeOurs = !fit.Moved;
    if (!sizeOurs && !placeOurs) {
        fit.Phase = TFitPhase::Ended;
        return {};
    }
    TFitRect client = ClientArea(fit.Outer, frame);
    if (!sizeOurs) {
        client.Width = fit.Given.Width;
        client.Height = fit.Given.Height;
    }
    if (!placeOurs) {
        client.X = report.Client.X;
        client.Y = report.Client.Y;
    }
    if (client == report.Client) {
        Remember(fit, client);
        fit.Asked = client;
        fit.Framed = frame.Known();
        return Settled(fit, report);
    }
    return Ask(fit, report.Client, client, frame.Known());
}

// The window manager answered an ask by going back to the size or place the window had from the
// fit before it: it had not taken the ask yet, or took it and undid it with what it was told
// before.
bool Undone(const TFrameFit& fit, const TFitReport& report) {
    const bool sizeBack = !SameSize(report.Client, fit.Asked) && SizeOurs(fit, report.Client);
    const bool placeBack = !SamePlace(report.Client, fit.Asked) && PlaceOurs(fit, report.Client);
    return sizeBack || placeBack;
}

} // namespace

TFitRect ClientArea(const TFitRect& outer, const TFitFrame& frame) {
    return {outer.X + frame.Left, outer.Y + frame.Top, std::max(1, outer.Width - frame.Left - frame.Right),
            std::max(1, outer.Height - frame.Top - frame.Bottom)};
}

TFrameFit FitBeforeShown(const TFitRect& outer, const TFitFrame& estimate, bool windowManager) {
    TFrameFit fit;
    fit.Outer = outer;
    if (windowManager) {
        const TFitRect client = ClientArea(outer, estimate);
        // Placed by its frame: the client area lies at the frame's corner until a frame is known.
        fit.Asked = {outer.X, outer.Y, client.Width, client.Height};
        fit.Phase = TFitPhase::AwaitingFrame;
    } else {
        fit.Asked = outer;
        fit.Phase = TFitPhase::AwaitingLateFrame;
    }
    Remember(fit, fit.Asked);
    return fit;
}

TFrameFit FitShown(const TFitRect& outer, const TFitFrame& frame, const TFitRect& reported, TFitStep& step) {
    TFrameFit fit;
    fit.Outer = outer;
    step = Ask(fit, reported, ClientArea(outer, frame), frame.Known());
    return fit;
}

namespace {

// The step of the phase.
TFitStep Follow(TFrameFit& fit, const TFitReport& report) {
    switch (fit.Phase) {
    case TFitPhase::AwaitingFrame:
        if (report.Frame.Known()) return FitTo(fit, report, report.Frame);
        // No frame came in the short wait: the window has none.
        if (report.WaitOver) return FitTo(fit, report, TFitFrame{});
        return {};
    case TFitPhase::Settling: {
        // Someone else gave a size while an ask of the fit for another was on its way: it may
        // reach the window manager after theirs (or be answered with it). Until it comes back, or
        // the short wait is over, the fit waits; when it comes it is answered with their size.
        const bool crossed = fit.Pending && !SameSize(fit.Awaited, fit.Asked);
        if (report.Client == fit.Asked && !crossed) return Settled(fit, report);
        // A frame came after the client area was asked for without one.
        if (!fit.Framed && report.Frame.Known()) return FitTo(fit, report, report.Frame);
        if (report.WaitOver) return Settled(fit, report);
        if (!report.Answered || crossed) return {};
        if (Undone(fit, report) && fit.Asks < kFitAsks) {
            ++fit.Asks;
            fit.Pending = true;
            fit.Awaited = fit.Asked;
            return {true, fit.Asked};
        }
        // The window manager's own choice, or the engineer's: the window keeps it.
        return Settled(fit, report);
    }
    case TFitPhase::AwaitingLateFrame:
        if (fit.Sized) {
            // Sized by the engineer: the size is theirs.
            fit.Phase = TFitPhase::Ended;
            return {};
        }
        if (report.Frame.Known()) return FitTo(fit, report, report.Frame);
        return {};
    case TFitPhase::Ended:
        break;
    }
    return {};
}

} // namespace

TFitStep NextFitStep(TFrameFit& fit, const TFitReport& report) {
    if (fit.Phase == TFitPhase::Ended) return {};
    if (!report.Normal) {
        fit.Phase = TFitPhase::Ended;
        return {};
    }
    if (!report.Frame.Known() && !report.InFrame) fit.Moved = !PlaceOurs(fit, report.Client);
    // The sizes the window had since the last report, in turn: the fit's ask on its way comes
    // back; any other size that is neither the fit's nor the one someone else gave before is
    // theirs from now on, also where the window manager gave it as it framed the window.
    const auto had = [&](const TFitRect& size) {
        if (fit.Pending && SameSize(size, fit.Awaited)) {
            fit.Pending = false;
        } else if (!SizeOurs(fit, size) && !(fit.Sized && SameSize(size, fit.Given))) {
            fit.Sized = true;
            fit.Given = size;
            fit.Asked.Width = size.Width;
            fit.Asked.Height = size.Height;
        }
    };
    for (const TFitRect& told : report.Told) had(told);
    had(report.Client);
    return Follow(fit, report);
}
