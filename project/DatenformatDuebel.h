#pragma once
// The anchor-list view (type id 105) and its per-anchor wrappers.
//
// Anchor n (from 1) is the child of the anchor-list object with type id n, key 106 and the
// name "Duebel" + n. Per anchor: position 550 (x) and 551 (y) on the plate, and per load
// combination k = 0, 1, 2 ten forces at 552 + 10k to 561 + 10k.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/CADGeometry.h"
#include "project/DatenformatBase.h"

// The argument of largest magnitude, sign kept; on equal magnitudes the earlier one.
double MaxAbs3(double a, double b, double c);

// Base ids of the per-combination anchor values (the value of combination k is at id + 10k).
enum : int32_t {
    DuebelIdPositionX = 550,
    DuebelIdPositionY = 551,
    DuebelIdTension = 552,
    DuebelIdShear = 553,
    DuebelIdMoment = 554,
    DuebelIdReserved555 = 555,
    DuebelIdShearY = 556,
    DuebelIdShearZ = 557,
    DuebelIdTorsionShearY = 558,
    DuebelIdTorsionShearZ = 559,
    DuebelIdReserved560 = 560,
    DuebelIdReserved561 = 561,
};
constexpr int32_t DuebelLoadCombinations = 3;

class TPrivateDuebel {
public:
    // A wrapper over the child list of the anchor-list object among the project list's own
    // objects (no descent); bound to no anchor yet.
    explicit TPrivateDuebel(TUniversalList* projectList);
    // A wrapper over the given child list, bound to anchor (which may be nullptr).
    TPrivateDuebel(TUniversalList* anchorList, TUniversalObject* anchor)
        : FAnchorList(anchorList), FObject(anchor) {}
    TPrivateDuebel(const TPrivateDuebel&) = delete;
    TPrivateDuebel& operator=(const TPrivateDuebel&) = delete;

    // Frees the bound anchor and appends anchor number n with position 0 and zero forces.
    bool ResetNumbered(int32_t n);

    TUniversalObject* Object() const { return FObject; }
    bool IsBound() const { return FObject != nullptr; }
    // The anchor number: the type id of the bound object (0 when unbound).
    int32_t GetNumber() const { return FObject ? FObject->Id : 0; }

    void GetPosition(TPoint2D& position) const;
    void SetPosition(const TPoint2D& position);

    // Value of base id + 10k; 0 when missing or for k outside 0 to 2.
    double GetForce(int32_t baseId, uint8_t k) const;
    // Stores the value of base id + 10k; nothing for k outside 0 to 2.
    bool SetForce(int32_t baseId, uint8_t k, double value);

    double GetTension(uint8_t k) const { return GetForce(DuebelIdTension, k); }
    double GetShear(uint8_t k) const { return GetForce(DuebelIdShear, k); }
    double GetMoment(uint8_t k) const { return GetForce(DuebelIdMoment, k); }
    double GetShearY(uint8_t k) const { return GetForce(DuebelIdShearY, k); }
    double GetShearZ(uint8_t k) const { return GetForce(DuebelIdShearZ, k); }
    double GetTorsionShearY(uint8_t k) const { return GetForce(DuebelIdTorsionShearY, k); }
    double GetTorsionShearZ(uint8_t k) const { return GetForce(DuebelIdTorsionShearZ, k); }
    bool SetTension(uint8_t k, double v) { return SetForce(DuebelIdTension, k, v); }
    bool SetShear(uint8_t k, double v) { return SetForce(DuebelIdShear, k, v); }
    bool SetMoment(uint8_t k, double v) { return SetForce(DuebelIdMoment, k, v); }
    bool SetReserved555(uint8_t k, double v) { return SetForce(DuebelIdReserved555, k, v); }
    bool SetShearY(uint8_t k, double v) { return SetForce(DuebelIdShearY, k, v); }
    bool SetShearZ(uint8_t k, double v) { return SetForce(DuebelIdShearZ, k, v); }
    bool SetTorsionShearY(uint8_t k, double v) { return SetForce(DuebelIdTorsionShearY, k, v); }
    bool SetTorsionShearZ(uint8_t k, double v) { return SetForce(DuebelIdTorsionShearZ, k, v); }
    bool SetReserved560(uint8_t k, double v) { return SetForce(DuebelIdReserved560, k, v); }
    bool SetReserved561(uint8_t k, double v) { return SetForce(DuebelIdReserved561, k, v); }

    // Writes 0 into the ten values of each of the three combinations.
    void ClearForces();

    // MaxAbs3 over the combinations 0, 1, 2 of 552, 553, 554.
    double GetMaxTension() const { return MaxAbs3(GetTension(0), GetTension(1), GetTension(2)); }
    double GetMaxShear() const { return MaxAbs3(GetShear(0), GetShear(1), GetShear(2)); }
    double GetMaxMoment() const { return MaxAbs3(GetMoment(0), GetMoment(1), GetMoment(2)); }

private:
    TUniversalList* FAnchorList = nullptr; // child list of the anchor-list object, not owned
    TUniversalObject* FObject = nullptr;   // the anchor object, not owned
};

class TDuebelList : public TProjectView {
public:
    explicit TDuebelList(TUniversalList* list) : TProjectView(list, DatenIdDuebelList, "DuebelList") {}
    ~TDuebelList();

    // Frees the wrappers, then creates a fresh anchor-list object with an empty child list.
    bool Reset();
    // Frees the wrappers and binds to object 105 of the list; one wrapper per anchor child.
    // Wrapper i binds to the child numbered i + 1; children whose number is missing or out of
    // sequence are taken, in child order, by the wrappers that found no number of their own.
    bool Bind(TUniversalList* list);
    // Drops the object and every wrapper.
    void Unbind();

    // Number of children of the anchor-list object (0 when unbound).
    int32_t GetAnchorCount() const;
    // The wrapper at a validated index (the store's index error, nullptr when invalid).
    TPrivateDuebel* GetAnchor(int32_t index) const;
    int32_t WrapperCount() const { return static_cast<int32_t>(FAnchors.size()); }
    // Appends anchor number count + 1 at the position with zero forces (nothing when unbound).
    void AddAnchor(const TPoint2D& position);
    // Frees every wrapper and every anchor object.
    void ClearAnchors();
    // Sum of the anchors' tension in load combination k.
    double SumTension(uint8_t k) const;

private:
    std::vector<std::unique_ptr<TPrivateDuebel>> FAnchors;
    void FreeWrappers() { FAnchors.clear(); }
};
