// The CAD view: construction, painting, rendering, coordinates, mouse forwarding, lights.
#include "cad/core/CAD_View.h"

#include "geometry/CADUtilitiesGL.h"
#include "platform/scene/SwallowedFailures.h"
#include "platform/widgets/PlainText.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Messages() registers each name below as its own Qt event type on first use.
const char* const kMessageNames[] = {"DQX_STEP",
                                     "DQX_ABORTFANG",
                                     "DQX_VEXASAVE",
                                     "DQX_NEWDOCUMENT",
                                     "DQX_ABORTALL",
                                     "DQX_LAYERAKT",
                                     "DQX_ENABLEFANG",
                                     "DQX_EBENE",
                                     "DQX_DRAWBUTTONUP",
                                     "DQX_CADVIEWPOPUP",
                                     "DQX_DRAW",
                                     "DQX_CONSTRUCTIONSSELECTED",
                                     "DQX_CONSTRUCTIONSSELECTED2",
                                     "DQX_MOUSEMOVE",
                                     "DQX_REFRESHLINKS",
                                     "DQX_LINKEDLISTINDEXREQUEST",
                                     "DQX_ISLINKEDREQUEST",
                                     "DQX_Help",
                                     "Drafmoxel Stop Drawing Window Message"};

// The static is built once, on first call, and C++11 makes that start-up thread-safe.
// registerEventType hands out a distinct id per name, so ids are fixed for a run but can differ
// between runs.
std::map<std::string, int32_t>& Messages() {
    static std::map<std::string, int32_t> m = [] {
        std::map<std::string, int32_t> r;
        for (const char* n : kMessageNames) r[n] = QEvent::registerEventType();
        return r;
    }();
    return m;
}

std::atomic<bool> gStopDrawing{false};
std::recursive_mutex gCounterSection;

// Any button other than right or middle, such as back or forward, counts as left.
TMouseButton ButtonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton) return TMouseButton::mbRight;
    if (b == Qt::MiddleButton) return TMouseButton::mbMiddle;
    return TMouseButton::mbLeft;
}

// buttons() lists the buttons held when the event happened. A release event no longer includes the
// released button.
TShiftState ShiftOf(const QMouseEvent* e) {
    TShiftState s = 0;
    const auto m = e->modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    const auto b = e->buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

} // namespace

// Unknown names give 0, which is QEvent::None, so they never match a registered type.
int32_t FrameworkMessageId(const char* Name) {
    auto& m = Messages();
    auto it = m.find(Name);
    return it == m.end() ? 0 : it->second;
}

int32_t StopDrawingMessageId() {
    return FrameworkMessageId("Drafmoxel Stop Drawing Window Message");
}

bool StopDrawingSignalled() {
    return gStopDrawing.load();
}

// Ready stays false while the parts are built. If the viewer fails, the failure is logged and the
// view still finishes with Ready set and a layout.
TCAD_View::TCAD_View(QWidget* Owner) : QWidget(Owner) {
    Ready = false;
    Painting = false;
    ScrollsVisible = true;
    const int32_t extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    RightPanel = new QWidget(this);
    RightPanel->setObjectName("RightPanel");
    RightPanel->setFixedWidth(extent);
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    BottomPanel->setFixedHeight(extent);
    CreateButtons();
    VertScrollBar = new QScrollBar(Qt::Vertical, RightPanel);
    HorzScrollBar = new QScrollBar(Qt::Horizontal, BottomPanel);
    for (QScrollBar* b : {VertScrollBar, HorzScrollBar}) {
        // Both bars start in the middle of the range 0 to 1000. They take no focus, so keys stay
        // with the view.
        b->setRange(0, 1000);
        b->setValue(500);
        b->setPageStep(917);
        b->setFocusPolicy(Qt::NoFocus);
        ConnectScrollBar(b);
    }
    VertScrollBar->setObjectName("VertScrollBar");
    HorzScrollBar->setObjectName("HorzScrollBar");
    try {
        CreateViewer();
    } catch (...) {
        // The view stays without a complete viewer.
        LogSwallowedFailure("CAD viewer not created");
    }
    Ready = true;
    Scrolling = false;
    PerspectiveFocalLength = 100.0f;
    Relayout();
}

TCAD_View::~TCAD_View() {
    // The callbacks into this view are cleared first. The viewer is a child widget that QWidget's
    // destructor deletes after this body, so its buffer must not keep pointers to the Scene and
    // Camera reset here.
    OnRender = nullptr;
    OnAfterRender = nullptr;
    if (Viewer) {
        Viewer->Buffer.OnInvalidate = nullptr;
        Viewer->Buffer.Camera = nullptr;
        Viewer->Buffer.Scene = nullptr;
    }
    if (Camera && Camera->RootObject) Camera->RootObject->OnRender = nullptr;
    Scene.reset();
    Camera.reset();
    MaterialLibrary.reset();
    Palette.reset();
    LockWaiters = 0;
}

namespace {

// The label in the viewer's place: its text wrapped between words, a command-line switch in it
// kept whole on one line.
class TViewerPlaceholder : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The text is drawn here rather than by QLabel, so SwitchesKeptWhole can rewrap it to the
    // usable width inside the margins.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
        style()->drawItemText(&painter, room, static_cast<int>(alignment()) | Qt::TextWordWrap, palette(),
                              isEnabled(), SwitchesKeptWhole(text(), font(), room.width()), foregroundRole());
    }
};

} // namespace

void TCAD_View::CreateViewer() {
    // Where no context can be made, a plain label takes the viewer's place and says why.
    if (SceneOpenGLAvailable()) {
        Viewer = new TGLSceneViewer(this);
        Viewer->setObjectName("Viewer");
    } else {
        ViewerPlaceholder = new TViewerPlaceholder(this);
        ViewerPlaceholder->setObjectName("ViewerPlaceholder");
        ViewerPlaceholder->setAlignment(Qt::AlignCenter);
        ViewerPlaceholder->setWordWrap(true);
        ViewerPlaceholder->setMargin(12);
    }
    // The scene, camera, material library and palette are built in both branches, so code that
    // uses Camera also works beside the placeholder. Only the buffer and mouse hooks need a
    // viewer.
    Scene = std::make_unique<TGLScene>();
    Camera = std::make_unique<TCADCamera>();
    Camera->RootObject->OnRender = [this](TRenderContextInfo& rci, bool s, bool c) { RootRender(rci, s, c); };
    Camera->SetDefaultView();
    Scene->Add(Camera->RootObject.get());
    Scene->Add(Camera.get());
    MaterialLibrary = std::make_unique<TGLMaterialLibrary>();
    Palette = std::make_unique<TNuvCADColors>();
    LoadACIPalette(*Palette);
    QWidget* shown = Viewer ? static_cast<QWidget*>(Viewer) : ViewerPlaceholder;
    // The arcball's half size comes from the widget's size at creation time.
    Camera->Arcball->SetHalfWidth(shown->width() / 2.0f);
    Camera->Arcball->SetHalfHeight(shown->height() / 2.0f);
    if (!Viewer) return;
    Viewer->Buffer.Scene = Scene.get();
    Viewer->Buffer.Camera = Camera.get();
    Viewer->Buffer.BackgroundColor = Qt::white;
    Viewer->Buffer.OnInvalidate = [this] { Invalidate(); };
    Viewer->OnMouseDown = [this](QMouseEvent* e) { ViewerMouse(e, 0); };
    Viewer->OnMouseMove = [this](QMouseEvent* e) { ViewerMouse(e, 1); };
    Viewer->OnMouseUp = [this](QMouseEvent* e) { ViewerMouse(e, 2); };
}

// Kind is 0 for down, 1 for move and 2 for up. Positions are truncated toward zero. Moves in tool
// mode 1 go to HandPanMove instead of OnMouseMove.
void TCAD_View::ViewerMouse(QMouseEvent* e, int32_t Kind) {
    const int32_t x = static_cast<int32_t>(e->position().x()), y = static_cast<int32_t>(e->position().y());
    if (Kind == 0) {
        if (OnMouseDown) OnMouseDown(Viewer, ButtonOf(e->button()), ShiftOf(e), x, y);
    } else if (Kind == 2) {
        if (OnMouseUp) OnMouseUp(Viewer, ButtonOf(e->button()), ShiftOf(e), x, y);
    } else if (ToolMode == 1) {
        HandPanMove(x, y);
    } else if (OnMouseMove) {
        OnMouseMove(Viewer, ShiftOf(e), x, y);
    }
}

void TCAD_View::RootRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren) {
    InRender = true;
    // The guard clears InRender on every exit, an exception included, so WorldToScreen does not go
    // on treating the view as rendering.
    struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard{InRender};
    const TGLPush matrix(*rci.GL);
    const TMat4f& m = Camera->Arcball->MNow;
    float a[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[4 * r + c] = m[r][c];
    // The arcball rotation multiplies onto the matrix pushed above and applies to the drawing and
    // the overlay both.
    rci.GL->MultMatrixf(a);
    try {
        if (OnRender) OnRender(this, rci, RenderSelf, RenderChildren);
    } catch (...) {
        LogSwallowedFailure("CAD drawing not rendered");
    }
    // Declared after the drawing, so the state changes below are undone when this push ends. That
    // happens before the matrix push ends, since the two end in reverse order.
    const TGLPush attributes(*rci.GL, GL_ALL_ATTRIB_BITS);
    rci.Cache.Disable(GL_DEPTH_TEST);
    rci.Cache.Disable(GL_LIGHTING);
    Camera->Arcball->Draw(rci);
    try {
        if (OnAfterRender) OnAfterRender(this, rci, RenderSelf, RenderChildren);
    } catch (...) {
        LogSwallowedFailure("CAD overlay not rendered");
    }
    rci.Cache.Enable(GL_LIGHTING);
    rci.Cache.Enable(GL_DEPTH_TEST);
}

void TCAD_View::Invalidate() {
    // Every request is counted, even without a viewer.
    ++InvalidateCount;
    if (Viewer) Viewer->Redraw();
}

void TCAD_View::BeginUpdate() {
    ++PaintLockCount;
    if (Viewer) Viewer->Buffer.BeginUpdate();
}

void TCAD_View::EndUpdate() {
    // An unmatched EndUpdate is ignored, so the buffer never gets more EndUpdate calls than
    // BeginUpdate calls.
    if (PaintLockCount <= 0) return;
    --PaintLockCount;
    // The buffer's outermost EndUpdate asks the one repaint.
    if (Viewer) Viewer->Buffer.EndUpdate();
}

QColor TCAD_View::GetClientAreaColor() const {
    return Viewer ? Viewer->Buffer.BackgroundColor : QColor(Qt::white);
}

void TCAD_View::SetClientAreaColor(const QColor& Value) {
    if (!Viewer) return;
    Viewer->Buffer.BackgroundColor = Value;
    Invalidate();
}

void TCAD_View::SetScrollsVisible(bool Value) {
    ScrollsVisible = Value;
    VertScrollBar->setVisible(Value);
    HorzScrollBar->setVisible(Value);
    RightPanel->setVisible(Value);
    BottomPanel->setVisible(Value);
    SetVisibleZoomButtons(FVisibleZoomButtons);
    Relayout();
}

void TCAD_View::SetToolMode(uint8_t Mode) {
    ToolMode = Mode;
    PanDragStarted = false;
    UpdateScrollBars();
}

int32_t TCAD_View::ViewerWidth() const {
    return Viewer ? Viewer->Buffer.Width : 0;
}

int32_t TCAD_View::ViewerHeight() const {
    return Viewer ? Viewer->Buffer.Height : 0;
}

TMatrix4x4 TCAD_View::GetViewMatrix() {
    if (!Camera) return IdentityMatrix4x4;
    // The drawing lock is held while the camera's root matrix and the arcball's MNow are read.
    LockDrawing();
    // The round trip through float rounds the root matrix to the single precision that GL uses.
    const TMatrix4x4 root = Mat4fToMat4d(Mat4dToMat4f(Camera->RootObject->LocalMatrix()));
    TMatrix4f mnow;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) mnow.m[r][c] = Camera->Arcball->MNow[r][c];
    const TMatrix4x4 result = MatMul4x4(Mat4fToMat4d(mnow), root);
    UnlockDrawing();
    return result;
}

void TCAD_View::WorldToScreen(const TPoint3D& Point, const TMatrix4x4* Matrix, TPoint& Pixel) {
    if (!Viewer || !Camera) return;
    // When any return below is taken, Pixel keeps the value it came in with.
    const TMatrix4x4 m = Matrix ? *Matrix : GetViewMatrix();
    const TPoint3D q0 = TransformPointAffine(m, Point);
    const TPoint3D q{static_cast<float>(q0.x), static_cast<float>(q0.y), static_cast<float>(q0.z)};
    TPoint3D s;
    try {
        if (!Viewer->Buffer.WorldToScreen(q, s)) return; // a non-finite point: Pixel stays
    } catch (const EGLProjectionError&) {
        // Step back one view, but never inside a render or from within that step.
        if (!InRender && !FInZoomPrevious) {
            FInZoomPrevious = true;
            ZoomPrevious();
            FInZoomPrevious = false;
        }
        return;
    }
    // Clamps to the int32 range, so a projected 3e9 becomes 2147483647.
    auto toInt = [](double v) {
        v = std::nearbyint(v);
        if (v > 2147483647.0) return 2147483647;
        if (v < -2147483647.0) return -2147483647;
        return static_cast<int32_t>(v);
    };
    Pixel.X = toInt(s.x);
    // The buffer counts y from the bottom; widget pixels count from the top.
    Pixel.Y = toInt(Viewer->Buffer.Height - s.y);
}

TPoint TCAD_View::WorldToScreenPt(const TPoint3D& Point, const TMatrix4x4* Matrix) {
    TPoint p;
    WorldToScreen(Point, Matrix, p);
    return p;
}

void TCAD_View::ScreenToWorld(const TPoint& Pixel, TPoint3D& Point) const {
    // Without a viewer the result is the origin.
    Point = {0, 0, 0};
    if (Viewer) Point = Viewer->Buffer.ScreenToWorld(Pixel.X, Viewer->Buffer.Height - Pixel.Y);
}

void TCAD_View::AddLight(TGLLightSource* Light) {
    if (Camera && Light) Camera->RootObject->AddChild(Light);
}

void TCAD_View::RemoveLights() {
    if (!Camera) return;
    // auto makes a copy of the children list, so removing children cannot disturb the loop.
    const auto children = Camera->RootObject->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (dynamic_cast<TGLLightSource*>(*it)) Camera->RootObject->RemoveChild(*it);
}

void TCAD_View::SetMaterialLibrary(const TGLMaterialLibrary* Library) {
    if (Library && MaterialLibrary) MaterialLibrary->Assign(*Library);
}

// LockWaiters is raised under the global counter mutex before blocking on DrawingLock, so it
// counts threads still waiting as well as the holder.
void TCAD_View::LockDrawing() {
    {
        std::lock_guard<std::recursive_mutex> g(gCounterSection);
        ++LockWaiters;
    }
    DrawingLock.lock();
}

void TCAD_View::UnlockDrawing() {
    DrawingLock.unlock();
    std::lock_guard<std::recursive_mutex> g(gCounterSection);
    --LockWaiters;
}

void TCAD_View::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Relayout();
}

bool TCAD_View::event(QEvent* e) {
    // The stop message sets the shared flag that StopDrawingSignalled reads, and the event is
    // consumed. Every other event goes to QWidget.
    if (static_cast<int32_t>(e->type()) == StopDrawingMessageId()) {
        gStopDrawing = true;
        return true;
    }
    return QWidget::event(e);
}
