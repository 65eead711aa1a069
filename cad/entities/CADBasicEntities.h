/*
 * Four entity types built on TCAD_Entity share one set of hooks: BuildList draws, CalcBounds
 * sizes, AssignEntity copies, Snap offers snap points, and IsInsideRect and CrossesRect serve
 * rectangle selection. Their setters compare the new value with the old one and only on a change
 * call NotifyChange and then DoModified. TRay_ reuses TLine_'s two points as a base point and a
 * direction. TLight_ keeps its lighting settings in plain fields and pushes them into an owned
 * TGLLightSource. Its drawing and picking hooks do nothing, so it is never drawn or picked.
 */
#pragma once
// The point, line, ray and light entities.

#include "cad/core/CADEntityList.h"

class TPoint_ : public TCAD_Entity {
public:
    TPoint_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
            double Thickness, double Angle, const TPoint3D& Position, int16_t Color, int32_t LayerId,
            int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);
    // The point's location. CalcMatrix applies it, so the figure itself is drawn about the local
    // origin.
    TPoint3D Position;
    // In degrees; BuildList converts it with kDegToRad. The figure turns by -Angle about Z, both
    // when drawn and when tested by IsInsideRect.
    double Angle;

    virtual void SetAngle(double Value);
    void SetPosition(const TPoint3D& P);

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void CalcMatrix() override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;

    // The figure size L of the point size S for a view whose smaller world extent is E.
    static double FigureSize(double S, double E);
};

class TLine_ : public TCAD_Entity {
public:
    TLine_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
           double Thickness, const TPoint3D& StartPoint, const TPoint3D& EndPoint, int16_t Color,
           int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
           const std::string& Handle);
    // For TRay_, EndPoint holds the direction vector from StartPoint, not a second point.
    TPoint3D StartPoint, EndPoint;

    void SetStartPoint(const TPoint3D& P);
    void SetEndPoint(const TPoint3D& P);

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;
    bool SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                           const TCAD_Projection& Projection) override;
};

class TRay_ : public TLine_ {
public:
    TRay_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion, double Thickness,
          const TPoint3D& BasePoint, const TPoint3D& Direction, int16_t Color, int32_t LayerId,
          int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);
    void CalcBounds() override;
    // A ray never reports that it crosses a selection rectangle.
    bool CrossesRect(const TCAD_Projection&, const TPoint&, const TPoint&) override { return false; }
    void Translate(const TPoint3D& Offset) override;
};

class TLight_ : public TCAD_Entity {
public:
    TLight_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
            const TPoint3D& Position, bool Shining, float LinearAttenuation, float QuadraticAttenuation,
            float SpotCutOff, float SpotExponent, float ConstantAttenuation, TColor Specular, TColor Diffuse,
            TColor Ambient, uint8_t LightStyle, const TPoint3D& SpotDirection, int16_t Color, int32_t LayerId,
            int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);
    ~TLight_() override;

    // ApplyToLightSource copies these settings into LightSource. Assigning a field directly does
    // not update the GL light.
    bool Shining;
    float LinearAttenuation, QuadraticAttenuation, SpotCutOff, SpotExponent, ConstantAttenuation;
    TColor Specular, Diffuse, Ambient;
    uint8_t LightStyle;
    TPoint3D SpotDirection;
    // Owned by the light: created in the constructor, registered with the document's view when
    // there is one, and released in the destructor.
    std::unique_ptr<TGLLightSource> LightSource;
    TPoint3D Position;

    void ApplyToLightSource();
    void SetShining(bool Value);

    // These overrides make the light draw nothing, keep no bounds and offer no snap points, and
    // all three pick tests return false.
    void BuildList(TRenderContextInfo&, uint8_t) override {}
    void CalcBounds() override {}
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint&, const TCAD_Projection&, TCAD_SnapState&) override {}
    bool IsInsideRect(const TCAD_Projection&, const TPoint&, const TPoint&) override { return false; }
    bool ContainsPoint(const TPoint&, const TCAD_Projection&) override { return false; }
    bool CrossesRect(const TCAD_Projection&, const TPoint&, const TPoint&) override { return false; }
};
