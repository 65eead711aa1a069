#pragma once
// The project views: typed access to the objects of a project list (geometry, loads,
// material, connection profile, project data; the anchor list, results and settings views
// have headers of their own, included at the end).
//
// Units: lengths in mm, forces in N, moments in Nmm, stresses in N/mm².

#include <cstdint>
#include <functional>
#include <string>

#include "project/DatenformatBase.h"

// ---- geometry (type id 102) -------------------------------------------------------------
#define QUELVO_GEOMETRIE_TABLE(X)                                                                            \
    X(LongInt, ProfileEccentricityY, 100, 0)                                                                 \
    X(LongInt, ProfileEccentricityZ, 101, 0)                                                                 \
    X(Byte, PlateType, 102, 0)                                                                               \
    X(LongInt, PlateWidthY, 103, 0)                                                                          \
    X(LongInt, PlateWidthZ, 104, 0)                                                                          \
    X(LongInt, AnchorSpacingY1, 105, 0)                                                                      \
    X(LongInt, AnchorSpacingZ1, 106, 0)                                                                      \
    X(LongInt, PlateMarginY1, 107, 0)                                                                        \
    X(LongInt, PlateMarginZ1, 108, 0)                                                                        \
    X(LongInt, PlateMarginY2, 109, 0)                                                                        \
    X(LongInt, PlateMarginZ2, 110, 0)                                                                        \
    X(LongInt, AnchorSpacingY2, 111, 0)                                                                      \
    X(LongInt, AnchorSpacingZ2, 112, 0)                                                                      \
    X(LongInt, MemberThickness, 118, 0)                                                                      \
    X(LongInt, SlottedHoleMask, 119, 0)                                                                      \
    X(Byte, EdgeFlags, 120, 0)                                                                               \
    X(LongInt, LeverArm, 172, 0)                                                                             \
    X(Double, RestraintFactor, 173, 0.0)                                                                     \
    X(Boolean, Clamped, 174, false)                                                                          \
    X(Boolean, ClearanceHoleOk, 175, false)                                                                  \
    X(LongInt, LayerThickness, 180, 0)                                                                       \
    X(Boolean, ConsiderAnchorBending, 181, false)

// Edge bits of property 120.
enum : uint8_t { EdgeBitLeft = 1, EdgeBitRight = 2, EdgeBitTop = 4, EdgeBitBottom = 8 };

class TGeometrie : public TProjectView {
public:
    explicit TGeometrie(TUniversalList* list) : TProjectView(list, DatenIdGeometrie, "Geometrie") {}
    bool Reset();

    QUELVO_GEOMETRIE_TABLE(QUELVO_VIEW_ACCESSOR)

    // Appends the ids this view reads that the bound object holds as another kind (read as their
    // absent values), in the order of the view's table.
    void ListOtherKinds(std::vector<int32_t>& ids) const;

    // Plate thickness t (113); missing, another kind or NaN read as 1.0.
    static constexpr int32_t IdPlateThickness = 113;
    double GetPlateThickness() const;
    bool SetPlateThickness(double value) { return WriteDouble(IdPlateThickness, value); }

    // Edge distances c1 (left, 114), c2 (right, 115), c3 (bottom, 116), c4 (top, 117): 2000 while
    // the edge's bit is clear (the stored value is kept), else the stored value (0 when missing).
    static constexpr int32_t IdEdgeDistanceLeft = 114;
    static constexpr int32_t IdEdgeDistanceRight = 115;
    static constexpr int32_t IdEdgeDistanceBottom = 116;
    static constexpr int32_t IdEdgeDistanceTop = 117;
    static constexpr int32_t NoEdgeDistance = 2000;
    int32_t GetEdgeDistanceLeft() const { return EdgeDistance(IdEdgeDistanceLeft, EdgeBitLeft); }
    int32_t GetEdgeDistanceRight() const { return EdgeDistance(IdEdgeDistanceRight, EdgeBitRight); }
    int32_t GetEdgeDistanceBottom() const { return EdgeDistance(IdEdgeDistanceBottom, EdgeBitBottom); }
    int32_t GetEdgeDistanceTop() const { return EdgeDistance(IdEdgeDistanceTop, EdgeBitTop); }
    bool SetEdgeDistanceLeft(int32_t value) { return WriteLongInt(IdEdgeDistanceLeft, value); }
    bool SetEdgeDistanceRight(int32_t value) { return WriteLongInt(IdEdgeDistanceRight, value); }
    bool SetEdgeDistanceBottom(int32_t value) { return WriteLongInt(IdEdgeDistanceBottom, value); }
    bool SetEdgeDistanceTop(int32_t value) { return WriteLongInt(IdEdgeDistanceTop, value); }

    bool HasEdgeLeft() const { return (GetEdgeFlags() & EdgeBitLeft) != 0; }
    bool HasEdgeRight() const { return (GetEdgeFlags() & EdgeBitRight) != 0; }
    bool HasEdgeTop() const { return (GetEdgeFlags() & EdgeBitTop) != 0; }
    bool HasEdgeBottom() const { return (GetEdgeFlags() & EdgeBitBottom) != 0; }
    // Set or clear one bit of property 120, leaving the others.
    void SetHasEdgeLeft(bool on) { SetEdgeBit(EdgeBitLeft, on); }
    void SetHasEdgeRight(bool on) { SetEdgeBit(EdgeBitRight, on); }
    void SetHasEdgeTop(bool on) { SetEdgeBit(EdgeBitTop, on); }
    void SetHasEdgeBottom(bool on) { SetEdgeBit(EdgeBitBottom, on); }

private:
    int32_t EdgeDistance(int32_t id, uint8_t bit) const;
    void SetEdgeBit(uint8_t bit, bool on);
};

// ---- loads (type id 101) ----------------------------------------------------------------
#define QUELVO_BELASTUNG_TABLE(X)                                                                            \
    X(Double, PermanentN, 1, 0.0)                                                                            \
    X(Double, VariableN, 2, 0.0)                                                                             \
    X(Double, PermanentVy, 3, 0.0)                                                                           \
    X(Double, VariableVy, 4, 0.0)                                                                            \
    X(Double, PermanentVz, 5, 0.0)                                                                           \
    X(Double, VariableVz, 6, 0.0)                                                                            \
    X(Double, PermanentMx, 7, 0.0)                                                                           \
    X(Double, VariableMx, 8, 0.0)                                                                            \
    X(Double, PermanentMy, 9, 0.0)                                                                           \
    X(Double, VariableMy, 10, 0.0)                                                                           \
    X(Double, PermanentMz, 11, 0.0)                                                                          \
    X(Double, VariableMz, 12, 0.0)                                                                           \
    X(Double, PermanentSafetyFactor, 20, 0.0)                                                                \
    X(Double, VariableSafetyFactor, 21, 0.0)                                                                 \
    X(Double, DesignN, 22, 0.0)                                                                              \
    X(Double, DesignVy, 23, 0.0)                                                                             \
    X(Double, DesignVz, 24, 0.0)                                                                             \
    X(Double, DesignMx, 25, 0.0)                                                                             \
    X(Double, DesignMy, 26, 0.0)                                                                             \
    X(Double, DesignMz, 27, 0.0)                                                                             \
    X(Boolean, DesignValuesEntered, 28, true)                                                                \
    X(Boolean, AltPulloutSet, 40, false)

// The six load components in the order N, V_y, V_z, M_x, M_y, M_z.
enum TLoadComponent : uint8_t { lcN = 0, lcVy, lcVz, lcMx, lcMy, lcMz };

class TBelastung : public TProjectView {
public:
    explicit TBelastung(TUniversalList* list) : TProjectView(list, DatenIdBelastung, "Belastung") {}
    bool Reset();

    QUELVO_BELASTUNG_TABLE(QUELVO_VIEW_ACCESSOR)

    // Appends the ids this view reads that the bound object holds as another kind (read as their
    // absent values), in the order of the view's table.
    void ListOtherKinds(std::vector<int32_t>& ids) const;

    // Design value of a component in load combination k: with design input (28 true or
    // missing) k = 0 gives the design value and every other k 0; with characteristic input
    // k = 0 gives gamma_G·g + gamma_Q·q, k = 1 gives g + gamma_Q·q, k = 2 gives gamma_G·g, else 0.
    double GetCombined(TLoadComponent component, uint8_t k) const;
    // The characteristic input's combination k of a component's permanent value g and variable
    // value q (as GetCombined), for readers that hold the values already.
    static double Combine(uint8_t k, double g, double q, double gammaG, double gammaQ) {
        switch (k) {
        case 0:
            return gammaG * g + gammaQ * q;
        case 1:
            return 1.0 * g + gammaQ * q;
        case 2:
            return gammaG * g;
        default:
            return 0.0;
        }
    }
    double GetCombinedN(uint8_t k) const { return GetCombined(lcN, k); }
    double GetCombinedVy(uint8_t k) const { return GetCombined(lcVy, k); }
    double GetCombinedVz(uint8_t k) const { return GetCombined(lcVz, k); }
    double GetCombinedMx(uint8_t k) const { return GetCombined(lcMx, k); }
    double GetCombinedMy(uint8_t k) const { return GetCombined(lcMy, k); }
    double GetCombinedMz(uint8_t k) const { return GetCombined(lcMz, k); }

    // Property ids of a component: permanent, variable, design.
    static int32_t PermanentId(TLoadComponent component) { return 1 + 2 * component; }
    static int32_t VariableId(TLoadComponent component) { return 2 + 2 * component; }
    static int32_t DesignId(TLoadComponent component) { return 22 + component; }
};

// ---- material (type id 103) -------------------------------------------------------------
#define QUELVO_MATERIAL_TABLE(X)                                                                             \
    X(Double, CubeStrength, 203, 0.0)                                                                        \
    X(Boolean, CrackedConcrete, 204, false)                                                                  \
    X(Boolean, DenseReinforcement, 205, false)                                                               \
    X(Text, ConcreteClass, 206, std::string())                                                               \
    X(Double, PulloutPsiC, 207, 0.0)                                                                         \
    X(Byte, PlateMaterial, 208, 0)                                                                           \
    X(Byte, EdgeReinforcement, 209, 0)                                                                       \
    X(Boolean, CrackWidthLimited, 212, true)                                                                 \
    X(Double, ConePsiC, 213, 0.0)

class TMaterial : public TProjectView {
public:
    // texts: the language library's text function, for the reset values of 206 (text 40001)
    // and 210 (text 20018).
    explicit TMaterial(TUniversalList* list, TViewTextSource texts = {})
        : TProjectView(list, DatenIdMaterial, "Material"), FTexts(std::move(texts)) {}
    bool Reset();
    void SetTextSource(TViewTextSource texts) { FTexts = std::move(texts); }

    QUELVO_MATERIAL_TABLE(QUELVO_VIEW_ACCESSOR)

    // Appends the ids this view reads that the bound object holds as another kind (read as their
    // absent values), in the order of the view's table.
    void ListOtherKinds(std::vector<int32_t>& ids) const;

    // Moduli of elasticity (200 concrete, 201 steel): the program writes them (the concrete's by
    // its class before each calculation), the anchor-force library reads them.
    static constexpr int32_t IdConcreteModulus = 200;
    static constexpr int32_t IdSteelModulus = 201;
    bool SetConcreteModulus(int32_t value) { return WriteLongInt(IdConcreteModulus, value); }
    bool SetSteelModulus(int32_t value) { return WriteLongInt(IdSteelModulus, value); }

private:
    TViewTextSource FTexts;
};

// ---- connection profile (type id 104) ---------------------------------------------------
#define QUELVO_ANSCHLUSSPROFIL_TABLE(X)                                                                      \
    X(Double, Length, 300, 0.0)                                                                              \
    X(Double, Width, 301, 0.0)                                                                               \
    X(Double, Thickness, 302, 0.0)                                                                           \
    X(Boolean, NotRotated, 303, false)                                                                       \
    X(Byte, ProfileType, 304, 0)                                                                             \
    X(Boolean, CustomProfile, 307, false)

class TAnschlussprofil : public TProjectView {
public:
    explicit TAnschlussprofil(TUniversalList* list)
        : TProjectView(list, DatenIdAnschlussprofil, "Anschlussprofil") {}
    bool Reset();

    QUELVO_ANSCHLUSSPROFIL_TABLE(QUELVO_VIEW_ACCESSOR)

    // Appends the ids this view reads that the bound object holds as another kind (read as their
    // absent values), in the order of the view's table.
    void ListOtherKinds(std::vector<int32_t>& ids) const;

    // Profile types (304): 0 no profile, 1 to 13 the families of the profile dialog: 1 to 8 the
    // rolled I sections, 9 the flat and 10 the square bar, 11 the pipe (round, its width is its
    // diameter), 12 the hollow rectangle and 13 the hollow square.
    static constexpr uint8_t NoProfile = 0;
    static constexpr uint8_t LastISection = 8;
    static constexpr uint8_t FlatBar = 9;
    static constexpr uint8_t SquareBar = 10;
    static constexpr uint8_t PipeProfile = 11;
    static constexpr uint8_t HollowRectangle = 12;
    static constexpr uint8_t HollowSquare = 13;
    static constexpr uint8_t LastProfileFamily = HollowSquare;
    // The outline a profile type is drawn with (None: no profile, or a type outside the families).
    enum class TShape : uint8_t { None, ISection, Bar, Pipe, Hollow };
    static TShape ShapeOf(int32_t type);

    // Designation (306): the wide text; else an 8-bit text 306 of older files, converted;
    // else a single blank.
    static constexpr int32_t IdProfileDesignation = 306;
    std::u16string GetProfileDesignation() const;
    bool SetProfileDesignation(const std::u16string& value) {
        return WriteWideString(IdProfileDesignation, value);
    }
};

// ---- project data (type id 109) ---------------------------------------------------------
#define QUELVO_PROJEKTPARAMETER_TABLE(X)                                                                     \
    X(Boolean, SymmetricLayout, 3000, false)                                                                 \
    X(Boolean, ShowGalvanizedAnchors, 3001, false)                                                           \
    X(Boolean, ShowStainlessAnchors, 3002, false)                                                            \
    X(Boolean, ShowHcrAnchors, 3034, false)                                                                  \
    X(LongInt, Region, 3004, 0)                                                                              \
    X(LongInt, ReportDateMode, 3005, 0)                                                                      \
    X(Boolean, PrintProjectData, 3007, false)                                                                \
    X(LongInt, ReportStartPage, 3008, 0)                                                                     \
    X(WideString, ProjectDesignation, 3009, std::u16string())                                                \
    X(WideString, ProjectAddress, 3010, std::u16string())                                                    \
    X(WideString, ProjectOrderNumber, 3011, std::u16string())                                                \
    X(WideString, ConstructionStage, 3012, std::u16string())                                                 \
    X(WideString, OwnerName, 3013, std::u16string())                                                         \
    X(WideString, ClientCompany, 3014, std::u16string())                                                     \
    X(WideString, ClientAddress, 3015, std::u16string())                                                     \
    X(WideString, ClientPhone, 3016, std::u16string())                                                       \
    X(WideString, ClientFax, 3017, std::u16string())                                                         \
    X(WideString, ClientEmail, 3018, std::u16string())                                                       \
    X(WideString, AuthorCompany, 3019, std::u16string())                                                     \
    X(WideString, AuthorAddress, 3020, std::u16string())                                                     \
    X(WideString, AuthorPhone, 3021, std::u16string())                                                       \
    X(WideString, AuthorFax, 3022, std::u16string())                                                         \
    X(WideString, AuthorEmail, 3023, std::u16string())                                                       \
    X(WideString, AuthorEngineer, 3024, std::u16string())                                                    \
    X(DateTime, ProjectDate, 3025, ViewNow())                                                                \
    X(WideString, Remarks, 3026, std::u16string())                                                           \
    X(Boolean, ShowAllCategories, 3027, false)                                                               \
    X(Boolean, ShowExpansionAnchors, 3028, false)                                                            \
    X(Boolean, ShowBondedAnchors, 3029, false)                                                               \
    X(Boolean, ShowUndercutAnchors, 3030, false)                                                             \
    X(Boolean, ShowOtherAnchors, 3031, false)                                                                \
    X(Boolean, ShowLoads, 3032, false)                                                                       \
    X(Boolean, ShowDimensions, 3033, false)

// Report date modes of property 3005.
enum : int32_t { ReportDateNone = 2001, ReportDateToday = 2002, ReportDateProject = 2003 };

class TProjektParameter : public TProjectView {
public:
    explicit TProjektParameter(TUniversalList* list)
        : TProjectView(list, DatenIdProjektParameter, "ProjektParameter") {}
    bool Reset();

    QUELVO_PROJEKTPARAMETER_TABLE(QUELVO_VIEW_ACCESSOR)

    // Appends the ids this view reads that the bound object holds as another kind (read as their
    // absent values), in the order of the view's table.
    void ListOtherKinds(std::vector<int32_t>& ids) const;

    // Diameter filter (3333): a stream holding a number-list block (marker 24, int32 count,
    // that many doubles). The getter answers the property's own stream or nullptr; the setter
    // stores a copy.
    static constexpr int32_t IdDiameterStream = 3333;
    TMemoryStream* GetDiameterStream() const;
    bool SetDiameterStream(const TMemoryStream* stream);

    // After a project file was read: a missing diameter filter becomes [0] (all diameters),
    // and when no category filter 3027 to 3031 is set, 3027 (all categories) is set.
    void EnsureDefaults();

    // Source of the engineer's name written by Reset (3024); unset: the operating system's
    // account name of the user running the program.
    std::function<std::u16string()> UserNameSource;
};

// Whether a project value is one a file may lack, whose absent value has a meaning of its own:
// a loads object without the design-values switch (an older file) has design input, a geometry
// without the intermediate layer (the anchor bending dialog writes it first) has none. Held as
// another kind, such a value is kept as the file holds it (ProjectDocument.h): read as absent, it
// would turn the fastening into another one without a word. Named by the object's type id
// (DatenId...) and the property id: the same id in another object is not such a value.
bool IsOptionalProjectValue(int32_t objectTypeId, int32_t propertyId);

// The number-list block of a diameter filter holding the given values.
TMemoryStream MakeDiameterStream(const std::vector<double>& values);

// The name of the user running the program, from the account database (getpwuid), else the
// login name; empty when the system has none.
std::u16string GetLoggedOnUserName();

#include "project/DatenformatDuebel.h"
#include "project/DatenformatEinstellungen.h"
#include "project/DatenformatErgebnis.h"
