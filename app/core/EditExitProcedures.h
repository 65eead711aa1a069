#pragma once
// The input rules: one rule per parameter id of a plate dimension, an edge distance, the member
// thickness or a load. A rule takes the value of a numeric editor, stores it through the
// project's views and keeps the plate's dimension chains consistent: the margins and spacings
// of a direction add up to its plate width, recomputed either symmetrically or by the
// dimension the user touched least recently.
//
// The rules see the editor only through IEditValue, so the tree's in-place editor, the quick
// editor of the drawing and the plate-shape commands run the same rules.

#include <cstdint>
#include <functional>

class TParameters;

// The value of a numeric editor.
class IEditValue {
public:
    virtual ~IEditValue() = default;
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;
};

// A plain value holder (for callers without an editor widget).
class TEditValueHolder : public IEditValue {
public:
    explicit TEditValueHolder(double value = 0) : FValue(value) {}
    double GetValue() const override { return FValue; }
    void SetValue(double value) override { FValue = value; }

private:
    double FValue;
};

class TEditExitProcs {
public:
    // A rule: true when it stored something, false when the value equalled the stored one.
    using TExitProc = std::function<bool(IEditValue* edit)>;

    explicit TEditExitProcs(TParameters* project) : FProject(project) {}
    ~TEditExitProcs() { FProject = nullptr; }
    TEditExitProcs(const TEditExitProcs&) = delete;
    TEditExitProcs& operator=(const TEditExitProcs&) = delete;

    // The rule of a parameter id; empty for an id without rule.
    TExitProc GetExitProc(int32_t parameterId);
    // value := the editor's value; left as it was for no editor.
    static void GetEditValue(const IEditValue* edit, double& value);

    bool ExitEdgeLeft(IEditValue* edit);
    bool ExitEdgeRight(IEditValue* edit);
    bool ExitEdgeBottom(IEditValue* edit);
    bool ExitEdgeTop(IEditValue* edit);
    bool ExitPlateWidthY(IEditValue* edit);
    bool ExitPlateWidthZ(IEditValue* edit);
    bool ExitMemberThickness(IEditValue* edit);
    bool ExitSpacingY1(IEditValue* edit);
    bool ExitMarginY1(IEditValue* edit);
    bool ExitMarginY2(IEditValue* edit);
    bool ExitSpacingY2(IEditValue* edit);
    bool ExitSpacingZ1(IEditValue* edit);
    bool ExitMarginZ1(IEditValue* edit);
    bool ExitMarginZ2(IEditValue* edit);
    bool ExitSpacingZ2(IEditValue* edit);
    // Loads: position 1 to 18 of the load signs (1-6 design, 7-12 permanent, 13-18 variable;
    // N, V_y, V_z, M_x, M_y, M_z).
    bool ExitLoad(int32_t signPosition, IEditValue* edit);

    // The unit offset of the spacing maxima (the ceiling of 7.2 mm).
    static constexpr int32_t OffsetB = 8;

private:
    enum class TChainDim { Spacing1, Margin1, Margin2, Spacing2 };
    bool ExitEdge(IEditValue* edit, int32_t which);
    bool ExitChain(bool zDirection, TChainDim dim, IEditValue* edit);
    static int32_t WholeValue(const IEditValue* edit);

    TParameters* FProject;
};
