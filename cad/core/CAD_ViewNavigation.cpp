// The CAD view's navigation: zoom buttons, zoom, extents, previous view, pan, scroll bars,
// fixed rotations and layout.
#include "cad/core/CAD_View.h"

#include "platform/win/ScopeExit.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

namespace {

// Name becomes the button's object name, Toggle makes it checkable, and Hint holds the tooltip and
// the status tip split at the first '|'; a hint without a bar gives both the whole text.
struct TButtonDef {
    const char* Name;
    const char* Glyph;
    bool Toggle;
    const char* Hint;
};

// The order here is the index used everywhere else: the fields array in CreateButtons, the
// ZoomButton table, the Glyph cases, the click switch and bit i of the visible-buttons mask.
// Entries 2, 5 and 6 are the toggles (window, pan, rotation).
const TButtonDef kButtons[9] = {
    {"ZoomAllesSBtn", "ZoomAlles", false, "Zoom Alles|Komplette Zeichnung anzeigen"},
    {"ZoomVorherSBtn", "ZoomVorher", false, "Zoom Vorher|Wiederherstellung des letzten Zoomfaktors"},
    {"ZoomFensterSBtn", "ZoomFenster", true, "Zoom Fenster|Darstellung eines wählbaren Bereiches"},
    {"ZoomGroesserSBtn", "ZoomGroesser", false, "Zoom größer|Vergrößerung der Ansicht"},
    {"ZoomKleinerSBtn", "ZoomKleiner", false, "Zoom kleiner|Verkleinerung der Ansicht"},
    {"PanSBtn", "Pan", true, "Pan|Verschiebung des Anzeigebereiches"},
    {"RotateSBtn", "ZOOMROTATENEU", true, "Rotation|Rotation um X-,Y- und Z-Achse"},
    {"OriginSBtn", "ZOOMORIGIN", false, "Zoom Original"},
    {"SpecialBtn", "ZoomSpecial", false, "Zoom Ankerplatte"},
};

// The button faces: our own 14 x 14 pictures, drawn once.
QPixmap Glyph(int32_t Index) {
    // Paints a 14 x 14 picture on a transparent background, one case per kButtons index; every
    // index past 7 falls to the default picture, which is the one index 8 gets.
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    switch (Index) {
    case 0:
        p.drawRect(QRectF(1.5, 1.5, 11, 11));
        p.drawRect(QRectF(4.5, 4.5, 5, 5));
        break;
    case 1:
        p.drawArc(QRectF(2, 2, 10, 10), 30 * 16, 270 * 16);
        p.drawLine(QPointF(2, 7), QPointF(0.5, 4.5));
        break;
    case 2:
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(QRectF(1.5, 3.5, 11, 7));
        break;
    case 3:
        p.drawEllipse(QRectF(1, 1, 9, 9));
        p.drawLine(QPointF(3.5, 5.5), QPointF(7.5, 5.5));
        p.drawLine(QPointF(5.5, 3.5), QPointF(5.5, 7.5));
        p.drawLine(QPointF(9, 9), QPointF(13, 13));
        break;
    case 4:
        p.drawEllipse(QRectF(1, 1, 9, 9));
        p.drawLine(QPointF(3.5, 5.5), QPointF(7.5, 5.5));
        p.drawLine(QPointF(9, 9), QPointF(13, 13));
        break;
    case 5:
        p.drawLine(QPointF(7, 1), QPointF(7, 13));
        p.drawLine(QPointF(1, 7), QPointF(13, 7));
        break;
    case 6:
        p.drawEllipse(QRectF(1.5, 3.5, 11, 7));
        p.drawLine(QPointF(7, 1), QPointF(7, 13));
        break;
    case 7:
        p.drawLine(QPointF(2, 12), QPointF(12, 12));
        p.drawLine(QPointF(2, 12), QPointF(2, 2));
        p.drawLine(QPointF(2, 12), QPointF(8, 6));
        break;
    default:
        p.drawRect(QRectF(2.5, 5.5, 9, 4));
        p.drawEllipse(QRectF(4, 6.5, 2, 2));
        p.drawEllipse(QRectF(8, 6.5, 2, 2));
        break;
    }
    return pm;
}

} // namespace

// BottomPanel must exist before this runs because each button is created as its child; each
// created pointer is written through the fields table into the matching member so ZoomButton can
// find it.
void TCAD_View::CreateButtons() {
    QToolButton** fields[9] = {&ZoomAllesSBtn,    &ZoomVorherSBtn,  &ZoomFensterSBtn,
                               &ZoomGroesserSBtn, &ZoomKleinerSBtn, &PanSBtn,
                               &RotateSBtn,       &OriginSBtn,      &SpecialBtn};
    for (int32_t i = 0; i < 9; ++i) {
        auto* b = new QToolButton(BottomPanel);
        b->setObjectName(kButtons[i].Name);
        b->setAutoRaise(true);
        b->setCheckable(kButtons[i].Toggle);
        b->setIcon(QIcon(Glyph(i)));
        b->setIconSize(QSize(14, 14));
        b->setFocusPolicy(Qt::NoFocus);
        const QString hint = QString::fromUtf8(kButtons[i].Hint);
        // Splitting at the first bar gives, for example, "Zoom Alles" as the tooltip and the text
        // after the bar as the status tip.
        const int bar = hint.indexOf('|');
        b->setToolTip(bar >= 0 ? hint.left(bar) : hint);
        b->setStatusTip(bar >= 0 ? hint.mid(bar + 1) : hint);
        *fields[i] = b;
        // The lambda captures the index by value, so one handler serves all nine buttons by
        // switching on it.
        connect(b, &QToolButton::clicked, this, [this, i, b] {
            switch (i) {
            case 0:
                if (OnZoomExtentsClick) OnZoomExtentsClick(b);
                break;
            case 1:
                if (OnZoomPreviousClick) OnZoomPreviousClick(b);
                break;
            // For the three tool toggles the camera state is pushed first, so ZoomPrevious can
            // return to the view from before the tool; any running tool is aborted, and then the
            // matching event is raised with the view as sender, not the button.
            case 2:
            case 5:
            case 6:
                if (Camera) Camera->PushState();
                if (OnToolAbort) OnToolAbort(this);
                if (i == 2 && OnZoomWindowClick) OnZoomWindowClick(this);
                if (i == 5 && OnPanClick) OnPanClick(this);
                if (i == 6 && OnRotateClick) OnRotateClick(this);
                break;
            case 3:
                if (OnZoomInClick) OnZoomInClick(b);
                break;
            case 4:
                if (OnZoomOutClick) OnZoomOutClick(b);
                break;
            // Going to the origin also pushes the camera state so it can be undone.
            case 7:
                if (Camera) Camera->PushState();
                if (OnOriginClick) OnOriginClick(b);
                break;
            default:
                if (OnSpecialClick) OnSpecialClick(b);
                break;
            }
        });
    }
}

QToolButton* TCAD_View::ZoomButton(int32_t Index) const {
    QToolButton* const b[9] = {ZoomAllesSBtn,    ZoomVorherSBtn,  ZoomFensterSBtn,
                               ZoomGroesserSBtn, ZoomKleinerSBtn, PanSBtn,
                               RotateSBtn,       OriginSBtn,      SpecialBtn};
    // Out-of-range indices give null rather than reading past the table.
    return (Index >= 0 && Index < 9) ? b[Index] : nullptr;
}

int32_t TCAD_View::GetVisibleZoomButtons() const {
    return FVisibleZoomButtons;
}

// Stores only the low nine bits and packs the buttons whose bits are set side by side, 15 pixels
// each, in table order. Example: Value 5 (bits 0 and 2) puts button 0 at x 0 and button 2 at x 15,
// so shown is 2.
void TCAD_View::SetVisibleZoomButtons(int32_t Value) {
    FVisibleZoomButtons = Value & 511;
    int32_t shown = 0;
    const int32_t h = BottomPanel->height();
    for (int32_t i = 0; i < 9; ++i) {
        QToolButton* b = ZoomButton(i);
        if (Value & (1 << i)) {
            b->setGeometry(15 * shown, 0, 15, h);
            b->setVisible(true);
            ++shown;
        } else {
            b->setVisible(false);
        }
    }
    // The bottom panel is needed for the scroll bar or for buttons; LayoutGeometry runs only when
    // that panel actually appears or disappears, so the viewer takes or gives back its height.
    const bool bottom = ScrollsVisible || Value > 0;
    if (BottomPanel->isHidden() == bottom) {
        BottomPanel->setVisible(bottom);
        LayoutGeometry();
    }
    // The horizontal bar starts one 19-pixel slot past the buttons: with 2 shown it starts at 57,
    // and its width is the panel width minus any visible right panel, never below zero.
    const int32_t left = (shown + 1) * 19;
    const int32_t rw = RightPanel->isVisibleTo(this) && !RightPanel->isHidden() ? RightPanel->width() : 0;
    HorzScrollBar->setGeometry(left, 0, std::max(0, BottomPanel->width() - rw - left), h);
}

// Geometry comes first so the panel sizes are current, then the buttons and bar are placed, then
// UpdateScrollBars may show or hide bars and re-run the geometry.
void TCAD_View::Relayout() {
    LayoutGeometry();
    SetVisibleZoomButtons(FVisibleZoomButtons);
    UpdateScrollBars();
}

// The viewer gets what the visible panels leave over. Example: an 800 x 600 view with a 16-wide
// right panel and a 20-high bottom panel gives a 784 x 580 viewer; hidden panels are still
// positioned.
void TCAD_View::LayoutGeometry() {
    const bool right = !RightPanel->isHidden();
    const bool bottom = !BottomPanel->isHidden();
    const int32_t W = width(), H = height();
    const int32_t rw = right ? RightPanel->width() : 0, bh = bottom ? BottomPanel->height() : 0;
    const int32_t vw = std::max(0, W - rw), vh = std::max(0, H - bh);
    if (Viewer) {
        Viewer->setGeometry(0, 0, vw, vh);
        // The buffer's viewport is kept equal to the widget size so projections match the pixels.
        Viewer->Buffer.SetViewport(vw, vh);
    } else if (ViewerPlaceholder) {
        ViewerPlaceholder->setGeometry(0, 0, vw, vh);
    }
    RightPanel->setGeometry(W - RightPanel->width(), 0, RightPanel->width(), vh);
    VertScrollBar->setGeometry(0, 0, RightPanel->width(), vh);
    BottomPanel->setGeometry(0, H - BottomPanel->height(), W, BottomPanel->height());
    if (Camera) {
        // The arcball's half sizes follow the viewer so rotation drags are measured against the
        // current size.
        Camera->Arcball->SetHalfWidth(vw / 2.0f);
        Camera->Arcball->SetHalfHeight(vh / 2.0f);
    }
}

// Multiplies the scene scale, so a factor above 1 enlarges the picture; nothing happens before
// Ready. The state is pushed first so ZoomPrevious undoes the step.
void TCAD_View::Zoom(double Factor) {
    if (!Ready || !Camera) return;
    if (!std::isfinite(Factor) || Factor <= 0) return; // no step by 0, infinity or NaN
    Camera->PushState();
    Camera->SceneScale = static_cast<float>(Camera->SceneScale * Factor);
    UpdateScrollBars();
    Invalidate();
}

void TCAD_View::ZoomIn() {
    if (OnToolAbort) OnToolAbort(this);
    Zoom(ZoomStep);
}

// With the default step of 1.25 this multiplies the scale by 0.8, exactly undoing one ZoomIn.
void TCAD_View::ZoomOut() {
    if (OnToolAbort) OnToolAbort(this);
    Zoom(1 / ZoomStep);
}

// Returns false when there is no camera or PopState has nothing to restore; on success the depth
// is refitted because the drawing may have changed since that view was stored.
bool TCAD_View::ZoomPrevious() {
    if (!Camera) return false;
    const bool ok = Camera->PopState();
    if (ok) {
        FitDepthToExtents();
        UpdateScrollBars();
        Invalidate();
    }
    return ok;
}

void TCAD_View::ZoomExtents() {
    if (!Camera || !Viewer) return;
    Camera->PushState();
    if (OnToolAbort) OnToolAbort(this);
    // Scroll handlers are detached so centring the bars below does not pan the camera.
    FScrollHandlersAttached = false;
    BeginUpdate();
    for (QScrollBar* b : {VertScrollBar, HorzScrollBar})
        b->setValue(b->minimum() + (b->maximum() - b->minimum()) / 2);
    Viewer->Buffer.BeginUpdate();
    // The scope exit ends the buffer update, reattaches the handlers and ends the view update even
    // if an extents callback throws.
    const TScopeExit endUpdate([&] {
        Viewer->Buffer.EndUpdate();
        FScrollHandlersAttached = true;
        EndUpdate();
    });
    if (OnGetExtents) {
        TCAD_ViewDimensions e;
        // The matrix is captured before CentreOnExtents, so the perspective fit below projects
        // with the view as it was before centring.
        StoredViewMatrix = GetViewMatrix();
        OnGetExtents(true, &e);
        Camera->CentreOnExtents(e);
        const int32_t W = ViewerWidth(), H = ViewerHeight();
        double scale;
        // Perspective with a real viewport: the scale is the current one times the fit factor of
        // the plain extents; otherwise the scale comes straight from the full extents. Both keep a
        // 5% margin through 0.95.
        if (Camera->CameraStyle == TGLCameraStyle::Perspective && W > 0 && H > 0) {
            Camera->FocalLength = PerspectiveFocalLength;
            TCAD_ViewDimensions plain;
            OnGetExtents(false, &plain);
            const double f = ExtentsFitScale(
                plain, W, H, StoredViewMatrix,
                [this](const TPoint3D& w, const TMatrix4x4& m, TPoint& px) { WorldToScreen(w, &m, px); });
            scale = Camera->SceneScale * f * 0.95;
        } else {
            Camera->FocalLength = 1;
            scale = 0.95 * ExtentsSceneScale(e, W, H);
        }
        // A non-finite or non-positive scale, as from empty extents, leaves the scale unchanged.
        if (std::isfinite(scale) && scale > 0) Camera->SceneScale = static_cast<float>(scale);
        StoredViewMatrix = GetViewMatrix();
    }
}

// Does nothing without an extents callback or a camera; it always uses the full extents.
void TCAD_View::FitDepthToExtents() {
    if (!OnGetExtents || !Camera) return;
    TCAD_ViewDimensions e;
    OnGetExtents(true, &e);
    Camera->FitDepthToExtents(e);
}

// Restores the previous attach state instead of forcing it on, so calling this inside another
// detached section keeps the handlers detached.
void TCAD_View::CentreScrollBars() {
    const bool was = FScrollHandlersAttached;
    FScrollHandlersAttached = false;
    VertScrollBar->setValue(500);
    HorzScrollBar->setValue(500);
    FScrollHandlersAttached = was;
}

// Moves the camera in drawing units and refits the depth; it neither repaints nor updates the
// scroll bars, which the callers do.
void TCAD_View::Pan(double DX, double DY, double DZ) {
    if (!Camera) return;
    Camera->Position.X = static_cast<float>(Camera->Position.X + DX);
    Camera->Position.Y = static_cast<float>(Camera->Position.Y + DY);
    Camera->Position.Z = static_cast<float>(Camera->Position.Z + DZ);
    FitDepthToExtents();
    StoredViewMatrix = GetViewMatrix();
}

// Axis 0 pitches, 1 turns and 2 rolls; any other axis or a zero angle rotates nothing but still
// refits the depth and refreshes the stored matrix.
void TCAD_View::SetRotation(uint8_t Axis, double Angle) {
    if (!Camera || !Viewer) return;
    double X = 0, Y = 0, Z = 0;
    if (Axis == 0) X = Angle;
    if (Axis == 1) Y = Angle;
    if (Axis == 2) Z = Angle;
    Viewer->Buffer.BeginUpdate();
    {
        const TScopeExit endUpdate([&] { Viewer->Buffer.EndUpdate(); });
        TGLNuvBaseRootClass& root = *Camera->RootObject;
        if (Z != 0) root.Roll(Z);
        if (Y != 0) root.Turn(Y);
        if (X != 0) root.Pitch(X);
        FitDepthToExtents();
        StoredViewMatrix = GetViewMatrix();
    }
    // The scroll bars are updated only after the buffer update has ended.
    UpdateScrollBars();
}

// Clears only the rotations and the arcball; position and scale stay, and no repaint is requested.
void TCAD_View::ResetToOrigin() {
    if (!Camera) return;
    Camera->RootObject->ResetRotations();
    StoredViewMatrix = GetViewMatrix();
    Camera->Arcball->Reset();
}

// Projects the corners of the plain extents, widens the box to include the viewer centre, and
// shows a bar unless the box lies inside the middle 10%..90% of that axis. Example: W 1000 with
// box x 150..850 hides the horizontal bar; 50..850 shows it.
void TCAD_View::UpdateScrollBars() {
    if (!Viewer || !Camera) return;
    const TMatrix4x4 m = GetViewMatrix();
    const int32_t W = ViewerWidth(), H = ViewerHeight();
    // Without a viewport there is nothing to project.
    if (W <= 0 || H <= 0) return;
    if (!OnGetExtents) return;
    const bool was = FScrollHandlersAttached;
    FScrollHandlersAttached = false;
    const TScopeExit attachAgain([&] { FScrollHandlersAttached = was; });
    const TPoint C{W / 2, H / 2};
    TCAD_ViewDimensions e;
    OnGetExtents(false, &e);
    const TPointList corners = ExtentsCorners(e);
    // When ScrollsVisible is false the projection is skipped and bar visibility is left as it is.
    TPoint mn{2147483647, 2147483647}, mx{-2147483647, -2147483647};
    if (ScrollsVisible) {
        for (const auto& c : corners) {
            // The pixel is preset to the centre, so a corner that cannot be projected counts as
            // the centre.
            TPoint px{C.X, C.Y};
            WorldToScreen(c, &m, px);
            TPointMax(mx, px);
            TPointMin(mn, px);
        }
        TPointMax(mx, C);
        TPointMin(mn, C);
        const bool horz = !(mn.X >= 0.1 * W && mn.X <= 0.9 * W && mx.X >= 0.1 * W && mx.X <= 0.9 * W);
        HorzScrollBar->setVisible(horz);
        // When the bar's state differs from the bottom panel's, the button layout runs again and
        // may show or hide that panel.
        if (horz != !BottomPanel->isHidden()) SetVisibleZoomButtons(FVisibleZoomButtons);
        const bool vert = !(mn.Y >= 0.1 * H && mn.Y <= 0.9 * H && mx.Y >= 0.1 * H && mx.Y <= 0.9 * H);
        VertScrollBar->setVisible(vert);
        // Measured before setVisible, so the geometry is redone only on a real change.
        const bool panelChanged = RightPanel->isHidden() == vert;
        RightPanel->setVisible(vert);
        // The viewer takes the room of a panel that comes or goes.
        if (panelChanged) LayoutGeometry();
    }
    // Maps the centre's place in lo..hi to 0..1000: lo 0, hi 400, c 100 gives 1000 - 750 = 250. A
    // span under 1e-10 counts as 1 to avoid dividing by zero.
    auto position = [](double lo, double hi, double c) {
        double span = hi - lo;
        if (span < 1e-10) span = 1;
        const float p = static_cast<float>(1000.0 / span) * static_cast<float>(hi - c);
        return 1000 - static_cast<int32_t>(std::trunc(p));
    };
    // The handlers are detached here, but valueChanged still records lastValue, so the next user
    // scroll measures from this value.
    if (!HorzScrollBar->isHidden()) HorzScrollBar->setValue(position(mn.X, mx.X, C.X));
    if (!VertScrollBar->isHidden()) VertScrollBar->setValue(position(mn.Y, mx.Y, C.Y));
}

void TCAD_View::ConnectScrollBar(QScrollBar* Bar) {
    // lastValue holds the value before each change; ScrollHandler reads it to get the step.
    Bar->setProperty("lastValue", Bar->value());
    connect(Bar, &QScrollBar::valueChanged, this, [this, Bar](int v) {
        if (FScrollHandlersAttached) {
            int32_t np = v;
            ScrollHandler(Bar, TScrollCode::scPosition, np);
        }
        Bar->setProperty("lastValue", v);
    });
    connect(Bar, &QScrollBar::sliderReleased, this, [this, Bar] {
        if (!FScrollHandlersAttached) return;
        int32_t np = Bar->value();
        ScrollHandler(Bar, TScrollCode::scEndScroll, np);
    });
}

// Turns a bar step into a pan of 1/1000 of the full extents per unit. Example: X extents 0..2000,
// bar 500 -> 510 gives DX 20; vertical steps are negated because the bar grows downwards.
void TCAD_View::ScrollHandler(QScrollBar* Sender, TScrollCode Code, int32_t& NewPosition) {
    if (Code != TScrollCode::scEndScroll) Scrolling = true;
    // Without a stored value the current value is used, giving a zero step.
    const int32_t current =
        Sender->property("lastValue").isValid() ? Sender->property("lastValue").toInt() : Sender->value();
    double DX = 0, DY = 0;
    int32_t c = 0, d = 0;
    TCAD_ViewDimensions e;
    if (OnGetExtents) OnGetExtents(true, &e);
    if (Sender == HorzScrollBar) {
        ScrollingHorz = true;
        c = NewPosition - current;
        if (c != 0 && OnGetExtents) DX = c * static_cast<double>(e.X.Max - e.X.Min) / 1000;
    } else {
        ScrollingVert = true;
        d = NewPosition - current;
        if (d != 0 && OnGetExtents) DY = -d * static_cast<double>(e.Y.Max - e.Y.Min) / 1000;
    }
    // Recording the position makes a repeated call with the same position a no-op.
    Sender->setProperty("lastValue", NewPosition);
    // On slider release valueChanged has usually recorded the value already, so this mostly clears
    // the flags and resynchronises the bars.
    if (Code == TScrollCode::scEndScroll) {
        ScrollingVert = ScrollingHorz = Scrolling = false;
        UpdateScrollBars();
    }
    if (c != 0 || d != 0) {
        Pan(DX, DY, 0);
        Invalidate();
    }
}

// The first call of a drag only records the mouse position. Later calls map the previous and
// current pixels to the drawing, with y flipped because the buffer's y runs upwards, and move the
// camera by their difference so the picked point follows the mouse.
void TCAD_View::HandPanMove(int32_t X, int32_t Y) {
    if (!PanDragStarted) {
        LastMousePos = {X, Y};
        PanDragStarted = true;
        return;
    }
    if (!Viewer || !Camera) return;
    const TGLSceneBuffer& b = Viewer->Buffer;
    TPoint3D a, c;
    bool ok = true;
    if (Camera->CameraStyle == TGLCameraStyle::Orthogonal) {
        a = b.ScreenToWorld(LastMousePos.X, b.Height - LastMousePos.Y);
        c = b.ScreenToWorld(X, b.Height - Y);
    } else {
        // In perspective both rays are intersected with the plane z = 0; if either misses, the
        // camera stays.
        ok = b.ScreenVectorIntersectWithPlaneXY(LastMousePos.X, b.Height - LastMousePos.Y, 0, a) &&
             b.ScreenVectorIntersectWithPlaneXY(X, b.Height - Y, 0, c);
    }
    // A NaN or infinity in any component makes the sum non-finite.
    if (ok && std::isfinite(a.x + a.y + a.z + c.x + c.y + c.z)) {
        Camera->Position.X = static_cast<float>(Camera->Position.X + (a.x - c.x));
        Camera->Position.Y = static_cast<float>(Camera->Position.Y + (a.y - c.y));
        Camera->Position.Z = static_cast<float>(Camera->Position.Z + (a.z - c.z));
        UpdateScrollBars();
        Invalidate();
    }
    // Updated even when the move was rejected, so the next step is measured from here.
    LastMousePos = {X, Y};
}
