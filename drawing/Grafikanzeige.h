#pragma once
// The live drawing of the current project: builds the plate, anchors, profile, concrete,
// dimension chains, loads, lights and axes as entities of an embedded CAD host form, rebuilds
// the groups an input change touches, and turns clicks on drawn items into edits.

#include "drawing/DrawingRules.h"
#include "geometry/CADGeometry.h"
#include "geometry/CADPointLists.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QImage;
class QString;
class TViewMemory;
class TCADMainForm;
class TCAD_Document;
class TCAD_Entity;
class TCAD_Fang;
class TGLMaterialLibrary;
class TLine_;
class TParameters;
class TSolid_;
class TUniversalCADObject;

// The text that takes the drawing's place (and its pictures' place in the report) where this
// start draws no scenes with OpenGL: why not, in the words of SceneOpenGL()'s answer.
int32_t DrawingWithoutOpenGLText();

class TGrafikanzeige : public QObject {
    Q_OBJECT
public:
    TGrafikanzeige(TParameters* Parameters, const TGLMaterialLibrary* MaterialLibrary, QWidget* ParentPanel);
    ~TGrafikanzeige() override;

    // Wait of the host form before its document is made (tests shorten it).
    static int32_t SetupDelayMs;

    std::unique_ptr<TCADMainForm> Form;
    TCAD_Document* Document = nullptr;
    int32_t LastMouseX = 0, LastMouseY = 0;
    TParameters* Parameters = nullptr;
    std::function<void(int32_t ParamId)> OnEditParameter;
    std::function<void()> OnProfileDialog, OnSlottedHoleDialog, OnPlateShapeMenu;
    bool Interactive = false;
    QWidget* ParentPanel = nullptr;
    bool PanMode = false;
    std::function<void()> OnEndPan, OnShowGraphicPage;
    bool Perspective = false;
    bool RotateMode = false;
    std::function<void()> OnEndRotate;
    std::unique_ptr<TPoint3DList> PlateOutline;
    // The builders the last rebuild ran, in order (read by tests and benchmarks).
    std::vector<TBuilder> LastBuilders;
    // Text lookup of the hints and the decimal separator of the load texts.
    TTextLookup Texts;
    char DecimalSeparator = '.';

    void RedrawAll();
    void RebuildDrawing();
    void ParameterChanged(int32_t ParamId);
    void SetParentPanel(QWidget* Panel);
    void SetInteractive(bool Active);
    void SetBackgroundColor(const QColor& Color);
    void SetPerspective(bool On);
    bool AcceptsShearY() const;
    bool AcceptsShearZ() const;
    bool AcceptsTorsion() const;
    void ZoomToPlate();
    void ResetOrientation();
    void FitViewerToParent();
    // The zoom buttons' hints and names in the language of Texts.
    void ApplyButtonTexts();
    void RequestEdit(int32_t ParamId);
    // The report's picture: the whole drawing rebuilt on white, zoomed to its extents and by
    // 1.15, rendered off screen at 3w x 3h. The background colour is restored. Where the view has
    // no OpenGL viewer, no picture (a null image).
    QImage RenderPicture(int32_t Width, int32_t Height);
    // The pixels of the picture RenderPicture draws for Width x Height.
    static QSize PictureSize(int32_t Width, int32_t Height);
    // Has the memory of count pictures of RenderPicture(Width, Height) made ready off the window
    // thread (PictureMemory.h); nothing where the view has no OpenGL viewer.
    void PreparePictures(int32_t Width, int32_t Height, int count);
    // Keeps the camera (before the report's pictures) and brings it back afterwards.
    void KeepCamera();
    void RestoreCamera();

    // Handlers of the view (public for tests).
    void ObjectClicked(TCAD_Fang* Sender);
    void DrawingMouseMove(int32_t Shift, int32_t X, int32_t Y);
    void DrawingMouseUp(int32_t Button, int32_t Shift, int32_t X, int32_t Y);
    void ViewKeyPressed(int32_t Key);
    // Puts the view's rotate button down or up; a change runs the button's command once, which
    // arms or ends the rotate tool.
    void SetRotateButtonDown(bool Down);
    // The hover hint last shown ("" when hidden).
    QString CurrentHint;

    // The object node of that name anywhere in the tree, nullptr when missing.
    TUniversalCADObject* FindNode(const std::string& Name) const;

protected:
    std::unique_ptr<TViewMemory> FKeptCamera;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Entity operations (current colour, current object node).
    TCAD_Entity* AddCircleEntity(int16_t Color, const TPoint3D& Centre, double Thickness, double Radius);
    TCAD_Entity* AddLineEntity(int16_t Color, const TPoint3D& Start, const TPoint3D& End);
    TCAD_Entity* AddPolylineEntity(int16_t Color, const std::vector<TPoint3D>& Vertices, double Thickness,
                                   const std::vector<double>& Bulges);
    TCAD_Entity* AddOutlineEntity(int16_t Color, const std::vector<TPoint3D>& Points);
    TCAD_Entity* AddSolidEntity(int16_t Color, const TPoint3D Corners[4], const std::string& MaterialName,
                                const TPoint3D& Extrusion);
    TCAD_Entity* AddTextEntity(int16_t Color, const TPoint3D& Position, uint8_t Attachment, double Rotation,
                               double Height, const std::string& Text);
    TCAD_Entity* AddArrowEntity(int16_t Color, const TPoint3D& Base, double Length,
                                const TPoint3D& Direction);
    TCAD_Entity* AddRoundArrowEntity(int16_t Color, const TPoint3D& Centre, const TPoint3D& Normal);

    TUniversalCADObject* Group(const std::string& Name, bool MakeCurrent);
    TUniversalCADObject* AddNode(TUniversalCADObject* Group, const std::string& Name, int32_t Tag,
                                 bool Pickable);
    void RunBuilders(const std::vector<TBuilder>& Builders, const TDrawingInputs& In);
    void DrawLights();
    void DrawAnchors(const TDrawingInputs& In);
    void DrawProfile(const TDrawingInputs& In);
    void DrawLoads(const TDrawingInputs& In);
    void DrawChains(const TDrawingInputs& In);
    void DrawAxes(const TDrawingInputs& In);
    void DrawConcrete(const TDrawingInputs& In);
    void DrawPlate(const TDrawingInputs& In);
    void AddDimension(const TChainRow& Row);
    void ShowHint(const QString& Text);
    // The hit node of a click or hover among ids (nullptr when none).
    TUniversalCADObject* ChooseHit(const std::vector<int32_t>& Ids, bool Click) const;
    bool IsChainNode(const TUniversalCADObject* Node) const;

    // The concrete's entities as created, so that a partial redraw moves exactly these. The node's
    // entity list owns them; they count only while FindNode still answers the kept node, and are
    // forgotten whenever the document is cleared.
    struct TConcreteSide {
        TUniversalCADObject* Node = nullptr;
        TSolid_* Face = nullptr;
        TSolid_* Cut = nullptr;
        TLine_* Front = nullptr;
        TLine_* Back = nullptr;
    };
    struct TConcreteTop {
        TUniversalCADObject* Node = nullptr;
        TLine_* Corners[4] = {};
        TSolid_* Bottom = nullptr;
        TSolid_* Top = nullptr;
    };
    TConcreteSide FConcreteSides[4];
    TConcreteTop FConcreteTop;
    void ForgetKeptEntities();
};
