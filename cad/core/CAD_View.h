#pragma once
// The visual control of a CAD document: a panel with the OpenGL scene viewer, the scene with
// the camera and the drawing's root object, the material library, the colour palette, two
// scroll bars and nine zoom buttons. Navigation (zoom, pan, rotation, extents, scroll bars,
// zoom buttons) is in CAD_ViewNavigation.cpp.

#include "cad/core/ACADColors.h"
#include "cad/core/CADCamera.h"
#include "platform/scene/GLMaterials.h"
#include "platform/scene/GLSceneViewer.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>

class QLabel;
class QScrollBar;
class QToolButton;

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// Shift-state bits.
enum : uint32_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = uint32_t;
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TRootRenderEvent =
    std::function<void(QObject* Sender, TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren)>;
using TGetExtentsEvent = std::function<void(bool All, TCAD_ViewDimensions* Extents)>;

// Scroll codes of the scroll handler.
enum class TScrollCode : uint8_t {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scEndScroll
};

// The framework's registered messages (Qt event types registered by name) and the process-wide
// stop-drawing flag.
int32_t FrameworkMessageId(const char* Name); // 0 for an unknown name
int32_t StopDrawingMessageId();
bool StopDrawingSignalled();

class TCAD_View : public QWidget {
    Q_OBJECT
public:
    explicit TCAD_View(QWidget* Owner = nullptr);
    ~TCAD_View() override;

    // ---- fields ----
    bool PanDragStarted = false;
    std::unique_ptr<TNuvCADColors> Palette;
    bool Painting = false;
    TMatrix4x4 StoredViewMatrix = IdentityMatrix4x4;
    std::recursive_mutex DrawingLock;
    int32_t LockWaiters = 0;
    std::unique_ptr<TGLMaterialLibrary> MaterialLibrary;
    TNotifyEvent OnToolAbort;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnPanClick;
    TRootRenderEvent OnRender, OnAfterRender;
    TNotifyEvent OnRotateClick, OnZoomExtentsClick, OnZoomWindowClick, OnZoomInClick, OnZoomOutClick,
        OnOriginClick, OnSpecialClick, OnZoomPreviousClick;
    int32_t PaintLockCount = 0;
    bool Scrolling = false, ScrollingVert = false;
    bool ScrollsVisible = true;
    bool ScrollingHorz = false;
    uint8_t ToolMode = 0;
    double ZoomStep = 1.25;
    QScrollBar* VertScrollBar = nullptr;
    QScrollBar* HorzScrollBar = nullptr;
    QWidget* RightPanel = nullptr;
    float PerspectiveFocalLength = 100.0f;
    std::unique_ptr<TGLScene> Scene;
    TPoint LastMousePos;
    std::unique_ptr<TCADCamera> Camera;
    // The OpenGL viewer; null where this process cannot draw with OpenGL, and then a plain label
    // stands in its place (the drawing's owner gives it its text).
    TGLSceneViewer* Viewer = nullptr;
    QLabel* ViewerPlaceholder = nullptr;
    bool Ready = false;
    QWidget* BottomPanel = nullptr;
    TGetExtentsEvent OnGetExtents;
    QToolButton *ZoomAllesSBtn = nullptr, *ZoomFensterSBtn = nullptr, *ZoomGroesserSBtn = nullptr,
                *ZoomKleinerSBtn = nullptr, *ZoomVorherSBtn = nullptr, *OriginSBtn = nullptr,
                *PanSBtn = nullptr, *RotateSBtn = nullptr, *SpecialBtn = nullptr;
    int32_t InvalidateCount = 0; // requests to repaint the picture (for tests)
    bool InRender = false;

    // ---- painting and state ----
    void BeginUpdate();
    void EndUpdate();
    bool PaintLock() const { return PaintLockCount > 0; }
    QColor GetClientAreaColor() const;
    void SetClientAreaColor(const QColor& Value);
    void SetScrollsVisible(bool Value);
    void SetToolMode(uint8_t Mode);
    void Invalidate();
    // The viewer's client size.
    int32_t ViewerWidth() const;
    int32_t ViewerHeight() const;

    // ---- coordinates ----
    // Drawing point -> scene: p * MNow * Root.
    TMatrix4x4 GetViewMatrix();
    // Client pixel (y down, rounded half to even) of a drawing point under Matrix (the current
    // view matrix when null). A non-finite point leaves Pixel; a point that cannot be
    // projected leaves Pixel and steps back one view (never inside a render or re-entrantly).
    void WorldToScreen(const TPoint3D& Point, const TMatrix4x4* Matrix, TPoint& Pixel);
    TPoint WorldToScreenPt(const TPoint3D& Point, const TMatrix4x4* Matrix = nullptr);
    void ScreenToWorld(const TPoint& Pixel, TPoint3D& Point) const;

    // ---- scene ----
    void AddLight(TGLLightSource* Light);
    void RemoveLights();
    void SetMaterialLibrary(const TGLMaterialLibrary* Library);
    void LockDrawing();
    void UnlockDrawing();

    // ---- navigation ----
    int32_t GetVisibleZoomButtons() const;
    void SetVisibleZoomButtons(int32_t Value);
    void Zoom(double Factor);
    void ZoomIn();
    void ZoomOut();
    bool ZoomPrevious();
    void ZoomExtents();
    void FitDepthToExtents();
    void CentreScrollBars();
    void Pan(double DX, double DY, double DZ);
    void SetRotation(uint8_t Axis, double Angle);
    void ResetToOrigin();
    void UpdateScrollBars();
    void ScrollHandler(QScrollBar* Sender, TScrollCode Code, int32_t& NewPosition);
    void HandPanMove(int32_t X, int32_t Y);
    // Lays out viewer, panels, buttons and bars for the current size.
    void Relayout();
    // Viewer and panel geometry only.
    void LayoutGeometry();

    // The zoom buttons in table order.
    QToolButton* ZoomButton(int32_t Index) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void CreateViewer();
    void RootRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren);
    void ViewerMouse(QMouseEvent* e, int32_t Kind);
    void CreateButtons();
    void ConnectScrollBar(QScrollBar* Bar);
    bool FScrollHandlersAttached = true;
    int32_t FVisibleZoomButtons = 511;
    bool FInZoomPrevious = false;
};
