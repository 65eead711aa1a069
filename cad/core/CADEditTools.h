#pragma once
// The editing side of the tools: the list of chosen entities, the snap markers, the snap
// search over the object tree (with the intersection pass), the window choice (crossing from
// right to left, inside from left to right) and the move, copy and delete of chosen entities.

#include "cad/core/CADEntities.h"
#include "cad/core/CADTools.h"
#include "geometry/CADPointLists.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TCAD_Document;
class TUniversalCADList;
class TIntegerList;

// A non-owning list of chosen entities; an entity is highlighted while it is in the list.
class TCAD_ChooseList {
public:
    std::vector<TCAD_Entity*> Items;

    void Add(TCAD_Entity* Entity);
    // Out of range: ignored.
    void Delete(int32_t Index);
    // From the last to the first.
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // Null out of range.
    TCAD_Entity* GetItem(int32_t Index) const;
    bool Contains(const TCAD_Entity* Entity) const;
    void TranslateAll(const TPoint3D& Vector);
};

// One stroke of a snap marker in client pixels: a polyline (closed or open) or a circle through
// the corners' square (Points holds its two corners).
struct TMarkerStroke {
    bool Circle = false;
    bool Closed = false;
    std::vector<TPoint> Points;
    bool operator==(const TMarkerStroke&) const = default;
};
// Half the aperture: the marker's reach from the snap pixel.
inline constexpr int32_t kMarkerReach = kSnapAperture / 2;
// The marker of a snap mode bit around pixel (X, Y); an unknown mode gives the square.
std::vector<TMarkerStroke> SnapMarkerFigure(int32_t Mode, int32_t X, int32_t Y);

struct TSnapSearchResult {
    bool Valid = false;
    TPoint3D Point;
    int32_t Mode = 0;
    TCAD_Entity* Entity = nullptr;
    std::vector<TCAD_Entity*> Candidates;
};
// One snap search at the cursor: every entity of the tree offers its points for the snap modes;
// the nearest wins (an equal distance keeps the earlier). With mode 32 the candidates outside
// block lists then offer their intersections, in list order, until a hit is held.
TSnapSearchResult SnapSearch(TUniversalCADList& Tree, int32_t SnapModes, const TPoint& Cursor,
                             const TCAD_Projection& Projection);

// The window choice between the pixel corners P1 (first) and P2. Without selected objects the
// chosen list is emptied and the whole tree searched; with selected objects only they are, and
// the list keeps what it holds. Right to left (P2.x < P1.x) chooses what crosses the window,
// left to right only what lies inside it.
void ChooseWindow(TUniversalCADList& Tree, const TIntegerList& Selected, const TPoint& P1, const TPoint& P2,
                  const TCAD_Projection& Projection, TCAD_ChooseList& Chosen);

// The window selection: armed (Mode 1), a click takes the first corner (Mode 2), the next click
// chooses by the window and ends it. Its end restarts an edit that waits for a selection.
class TCAD_Choose {
public:
    explicit TCAD_Choose(TCAD_Document* Document) : Document(Document) {}
    TCAD_Document* Document;
    uint8_t Mode = 0; // 0 idle, 1 armed, 2 first corner taken
    TPoint3D FirstCorner;
    TCAD_ChooseList Chosen;
    std::unique_ptr<TZoomrect> Band = std::make_unique<TZoomrect>();

    void Arm() { Mode = 1; }
    void Click(const TPoint3D& P);
    // The window choice between two client-pixel corners (P1 the first) over the document.
    void ChooseWindow(const TPoint3D& P1, const TPoint3D& P2);
    void End();
    void Reset();
};

// The edit tool: delete, move and copy of the chosen entities (the selection tool's list).
class TCAD_Edit {
public:
    explicit TCAD_Edit(TCAD_Document* Document) : Document(Document) {}
    TCAD_Document* Document;
    uint8_t Mode = 0;    // 0 idle, 1 delete, 2 move, 4 copy
    TPoint3DList Points; // the base point
    std::function<void(TCAD_Edit*)> OnEdited;
    // The copies made by the last copy.
    std::vector<TCAD_Entity*> LastCopies;

    // The chosen entities: the selection tool's list.
    TCAD_ChooseList& Chosen() const;
    // With chosen entities a move or copy waits for its base point and a delete runs at once;
    // without, the selection tool is armed and its end starts the edit again.
    void StartDelete() { Start(1); }
    void StartMove() { Start(2); }
    void StartCopy() { Start(4); }
    // The first click takes the base point; the second moves (copies) the chosen entities by
    // the difference, unless it equals the base point. Either way the edit then ends.
    void MoveClick(const TPoint3D& P);
    void CopyClick(const TPoint3D& P);
    void DeleteChosen();
    // Ends a running edit: mode 0 and the tool state pushed by its start popped.
    void EndEdit();

private:
    bool Pushed = false;
    void Start(uint8_t NewMode);
    void Click(const TPoint3D& P, bool Copy);
};

// Draws a snap marker figure around client pixel (X, Y) in a W x H viewport: blue, one pixel,
// not-xor (GL_EQUIV), so that the same figure drawn twice gives the pixels back.
void DrawSnapMarker(TRenderContextInfo& rci, int32_t Mode, int32_t X, int32_t Y, int32_t W, int32_t H);

// The snap tool's timer and search: a mouse move restarts a single-shot 200 ms timer while the
// snap modes (OSMODE) are above 0; when it fires, the search runs only while the edit tool is
// active. A hit is kept as the snap point and its marker shown. The marker is drawn after each
// render while it is shown; drawing it again hides it.
class TCAD_SnapTool {
public:
    explicit TCAD_SnapTool(TCAD_Document* Document);
    TCAD_Document* Document;
    QTimer Timer;
    int32_t MouseX = 0, MouseY = 0;
    TPoint3D SnapPoint;
    int32_t SnapMode = 0;
    bool SnapValid = false;
    bool MarkerShown = false;
    TPoint MarkerPixel;   // the snap point's client pixel at the search
    int32_t Searches = 0; // searches run so far
    // The projection of the search; the document's view when empty.
    std::function<TCAD_Projection()> ProjectionSource;

    void MouseMoved(int32_t X, int32_t Y);
    void OnTimer();
    void Search();
    // Shows the marker of the snap point, or hides it when it is shown.
    void DrawMarker();
    void HideMarker();
    int32_t GetSnapModes() const;
    // The after-render step: the marker, while shown.
    void Paint(TRenderContextInfo& rci, int32_t W, int32_t H) const;
};
