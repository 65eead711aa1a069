#pragma once
// What the change protocol asks of the plate drawing: the group redraw of a changed input and
// the three tests of which loads the anchor layout can take. The main window calls the plate
// drawing through this interface, so that a test can put a recording drawing in its place.

#include <cstdint>

class IPlateDrawingCalls {
public:
    virtual ~IPlateDrawingCalls() = default;
    // Redraws the group of drawn items that depends on the parameter id (-1: everything).
    virtual void ParameterChanged(int32_t ParamId) = 0;
    virtual bool AcceptsShearY() const = 0;
    virtual bool AcceptsShearZ() const = 0;
    virtual bool AcceptsTorsion() const = 0;
};
