#pragma once
// The stored inputs of a project, one row each: the object and property that hold the value,
// the kind it is stored as, the input that shows it, when the calculation or the layout
// pre-check reads it, and the domain of its editor (the values the editor or dialog can store).
// The in-place editors take their limits from here, the stored-value rules check an opened
// project against it, and the note about values held as another kind names its inputs by it.

#include <cstdint>
#include <limits>
#include <vector>

// The kind a value is stored as (the view's property kind).
// Stream: a block of the object's streams (the diameter filter), never read by the calculation.
enum class TStoredKind : uint8_t { Byte, LongInt, Double, Boolean, Text, WideString, Stream };

// When the calculation or the layout pre-check reads the value.
enum class TStoredRead : uint8_t {
    Never, // shown and set, but read by neither: only the note names it
    Always,
    WhileEdgeLeft, // the edge distances: while their edge exists
    WhileEdgeRight,
    WhileEdgeBottom,
    WhileEdgeTop,
    WhileSpacingY1, // a spacing: while the layout has it (else it must be 0, see the layout code)
    WhileSpacingY2,
    WhileSpacingZ1,
    WhileSpacingZ2,
    WithDesignInput,         // the design loads
    WithCharacteristicInput, // the permanent and variable loads
    WithProfile,             // a value of the connection profile, while one is chosen
    WithProfileNotPipe,      // ... and it is not a pipe (whose width is its diameter)
};

// The values of a domain beyond its range.
enum class TStoredSet : uint8_t {
    Any,
    Only,            // exactly Only: a value no editor sets keeps what the project was made with
    ConcreteClass,   // a class of the calculation's class table
    PlateSteel,      // a grade of the plate steel list
    LayoutCode,      // a code of a plate shape and anchor pattern, every spacing it lacks 0
    SlottedHoleMask, // a mask a button of the formation dialog makes for the layout's pattern
    ShapeWidthZ,     // the plate width z: for a shape without one of its own, what width y gives it
};

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// An editor's domain: a Boolean is stored as 0 or 1, whatever the domain; numbers are finite
// and within [Min, Max] (above Min where MinExclusive),
// whole for the whole-number kinds, Min plus a whole number of Steps where a step is given (a
// track bar's positions); then in the set.
struct TStoredDomain {
    double Min = -kNoLimit;
    double Max = kNoLimit;
    bool MinExclusive = false;
    TStoredSet Set = TStoredSet::Any;
    double Only = 0;
    double Step = 0;
};

struct TStoredInput {
    int32_t Object; // type id of the project object (DatenId...)
    int32_t Property;
    TStoredKind Kind;
    // The input that shows the value: its input tree node, the drawing's quick-editor input of
    // a plate margin, or for a value of an input dialog the tree node that opens the dialog; 0
    // for a value set outside the input trees and dialogs (a filter of the anchor list, a check
    // box of the graphic page, a print option), which the note names by its field label alone or
    // by its page or dialog caption and its label.
    int32_t Node;
    // For a dialog's value: the dialog's caption and the label of its field (one or two texts,
    // joined by a blank), which the note names it by.
    int32_t DialogCaption = 0;
    int32_t FieldLabel[2] = {0, 0};
    TStoredRead Read = TStoredRead::Always;
    TStoredDomain Domain = {};
    // A missing value is what a project file may legitimately lack (an older file, a value the
    // new object is made without): it reads as the view's absent value (IsOptionalProjectValue).
    // Held as another kind, the file's value is kept and marked as one of another kind is.
    bool AbsentAllowed = false;
};

// Every stored input, in the order the stored-value rules mark them. Values the calculation
// recomputes before it runs (the lever arm, the concrete class's strength, moduli and factors),
// results and values nothing reads are not listed.
const std::vector<TStoredInput>& StoredInputTable();

// The row of a property id (property ids are unique over the project objects); nullptr for none.
const TStoredInput* FindStoredInput(int32_t propertyId);

// The row of the value an input tree node's in-place editor edits; nullptr for a node without.
const TStoredInput* StoredInputOfEditor(int32_t node);

// The limits a numeric editor of a domain keeps its value in: a limit is checked where the
// domain has one. An editor of whole numbers keeps above an exclusive minimum with the next
// whole number.
struct TEditorLimits {
    double Min = 0;
    double Max = 0;
    bool CheckMin = false;
    bool CheckMax = false;
    bool operator==(const TEditorLimits&) const = default;
};
TEditorLimits EditorLimits(const TStoredDomain& domain, bool wholeNumbers);

// The limits of the editor of a stored value (by property id); none for a value the table
// lacks.
TEditorLimits EditorLimitsOf(int32_t propertyId, bool wholeNumbers);

// The positions of a track bar that sets a value of a stepped domain: 0 for the minimum, then
// one per step up to the maximum.
int32_t TrackBarPositions(const TStoredDomain& domain);
