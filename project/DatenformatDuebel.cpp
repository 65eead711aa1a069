/*
 * Keeps one anchor-list object in the project store and one TPrivateDuebel wrapper per anchor
 * child, which reads and writes that child's position and per-combination forces by property id.
 * TDuebelList owns the wrappers while the store owns the objects they point at, so each step that
 * replaces or clears the children drops the wrappers first. Bind pairs wrappers with existing
 * children, and AddAnchor creates a child and its wrapper together.
 */
#include "project/DatenformatDuebel.h"

#include <cmath>
#include <string>

double MaxAbs3(double a, double b, double c) {
    double result = a;
    if (std::fabs(b) > std::fabs(result)) result = b;
    // The strict greater-than keeps the earlier value on a tie: MaxAbs3(3, -5, 5) gives -5.
    if (std::fabs(c) > std::fabs(result)) result = c;
    return result;
}

// ---- TPrivateDuebel --------------------------------------------------------------------------

TPrivateDuebel::TPrivateDuebel(TUniversalList* projectList) {
    if (!projectList) return;
    // Without an anchor-list object FAnchorList stays null, and ResetNumbered then answers false.
    if (TUniversalObject* anchors = projectList->FindById(DatenIdDuebelList, 0, true))
        FAnchorList = anchors->Children();
}

bool TPrivateDuebel::ResetNumbered(int32_t n) {
    if (FObject) {
        // FObject is cleared before Release, so the wrapper never holds the released object, even
        // when the later Add fails.
        TUniversalObject* old = FObject;
        FObject = nullptr;
        old->Release();
    }
    if (!FAnchorList) return false;
    FObject = FAnchorList->Add(n, 0, DatenIdDuebel, "Duebel" + std::to_string(n));
    if (!FObject) return false;
    FObject->ShortProps();
    SetPosition(TPoint2D{0.0, 0.0});
    ClearForces();
    return true;
}

void TPrivateDuebel::GetPosition(TPoint2D& position) const {
    position = TPoint2D{0.0, 0.0};
    if (!FObject) return;
    FObject->GetDouble(DuebelIdPositionX, position.x);
    FObject->GetDouble(DuebelIdPositionY, position.y);
}

void TPrivateDuebel::SetPosition(const TPoint2D& position) {
    if (!FObject) return;
    FObject->SetDouble(position.x, DuebelIdPositionX);
    FObject->SetDouble(position.y, DuebelIdPositionY);
}

double TPrivateDuebel::GetForce(int32_t baseId, uint8_t k) const {
    double value = 0.0;
    // Combination k sits ten ids above combination k - 1, so the tension of combination 2 is at
    // 552 + 20 = 572.
    if (FObject && k < DuebelLoadCombinations) FObject->GetDouble(baseId + 10 * k, value);
    return value;
}

bool TPrivateDuebel::SetForce(int32_t baseId, uint8_t k, double value) {
    if (!FObject || k >= DuebelLoadCombinations) return false;
    return FObject->SetDouble(value, baseId + 10 * k) != nullptr;
}

void TPrivateDuebel::ClearForces() {
    // Covers ids 552 to 561, 562 to 571 and 572 to 581; the position ids 550 and 551 stay
    // untouched.
    for (uint8_t k = 0; k < DuebelLoadCombinations; ++k)
        for (int32_t id = DuebelIdTension; id <= DuebelIdReserved561; ++id) SetForce(id, k, 0.0);
}

// ---- TDuebelList -----------------------------------------------------------------------------

TDuebelList::~TDuebelList() = default;

bool TDuebelList::Reset() {
    // Wrappers point into the old child list, so they are freed before the object is replaced.
    FreeWrappers();
    if (!ResetObject()) return false;
    FObject->Children();
    return true;
}

void TDuebelList::Unbind() {
    FreeWrappers();
    TProjectView::Unbind();
}

bool TDuebelList::Bind(TUniversalList* list) {
    FreeWrappers();
    if (!TProjectView::Bind(list)) return false;
    FObject->ShortProps();
    TUniversalList* children = FObject->Children();
    const int32_t count = children->Count();
    std::vector<bool> claimed(static_cast<size_t>(count), false);
    // One pass over the children: the index of the first child numbered n (level 0), for n from
    // 1 to count; a number outside that range is never asked for.
    std::vector<int32_t> firstOfNumber(static_cast<size_t>(count), -1);
    // Example: children with ids 2, 1, 1, 7 give firstOfNumber = {1, 0, -1, -1}, because the
    // repeated 1 and the 7 (above count 4) are skipped; wrappers 0 and 1 then bind to children 1
    // and 0.
    for (int32_t i = 0; i < count; ++i) {
        const TUniversalObject* child = children->Items(i);
        if (child->IdLevel != 0 || child->Id < 1 || child->Id > count) continue;
        int32_t& first = firstOfNumber[static_cast<size_t>(child->Id - 1)];
        if (first < 0) first = i;
    }
    FAnchors.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = firstOfNumber[static_cast<size_t>(i)];
        TUniversalObject* anchor = at >= 0 ? children->Items(at) : nullptr;
        if (anchor) claimed[static_cast<size_t>(at)] = true;
        FAnchors.push_back(std::make_unique<TPrivateDuebel>(children, anchor));
    }
    // Anchor objects not numbered 1 to n: each unbound wrapper takes the next unclaimed child,
    // so every wrapper reaches an anchor.
    int32_t next = 0;
    // Continuing the example, wrapper 2 takes child 2 (the second 1) and wrapper 3 takes child 3
    // (the 7).
    for (auto& wrapper : FAnchors) {
        if (wrapper->IsBound()) continue;
        while (next < count && claimed[static_cast<size_t>(next)]) ++next;
        if (next >= count) break;
        claimed[static_cast<size_t>(next)] = true;
        wrapper = std::make_unique<TPrivateDuebel>(children, children->Items(next));
    }
    return true;
}

int32_t TDuebelList::GetAnchorCount() const {
    if (!FObject) return 0;
    // This counts the children, not the wrappers; GetAnchor answers nullptr for any index past the
    // wrappers.
    const TUniversalList* children = FObject->ChildList();
    return children ? children->Count() : 0;
}

TPrivateDuebel* TDuebelList::GetAnchor(int32_t index) const {
    if (!UniCheckIndex(index, static_cast<int64_t>(FAnchors.size()) - 1)) return nullptr;
    return FAnchors[static_cast<size_t>(index)].get();
}

void TDuebelList::AddAnchor(const TPoint2D& position) {
    if (!FObject) return;
    const auto n = static_cast<int32_t>(FAnchors.size()) + 1;
    // The number follows the wrappers (three wrappers give Duebel4). The wrapper starts unbound,
    // so ResetNumbered releases nothing, and if it fails no wrapper is added.
    auto wrapper = std::make_unique<TPrivateDuebel>(FObject->Children(), nullptr);
    if (!wrapper->ResetNumbered(n)) return;
    wrapper->SetPosition(position);
    wrapper->ClearForces();
    FAnchors.push_back(std::move(wrapper));
}

void TDuebelList::ClearAnchors() {
    // Wrappers are freed before the children are cleared, so none is left pointing at a cleared
    // child.
    FreeWrappers();
    if (FObject) FObject->Children()->Clear();
}

double TDuebelList::SumTension(uint8_t k) const {
    double sum = 0.0;
    for (const auto& anchor : FAnchors) sum += anchor->GetTension(k);
    return sum;
}
