/*
 * Provides a growable 3D point list and an owning vertex list. TPoint3DList keeps Items sized to
 * Capacity and uses the first Count slots; Add grows the list in steps and returns false instead
 * of throwing when growth fails. Index accessors ignore out-of-range indices. TVertexList owns its
 * vertices through unique_ptr and hands out raw pointers that stay valid until the list is cleared
 * or reassigned.
 */
#include "geometry/CADPointLists.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>

// ---------------------------------------------------------------- TPoint3DList

void TPoint3DList::Clear() {
    // Swapping with an empty vector releases the storage, which clear() alone would keep.
    std::vector<TPoint3D>().swap(Items);
    Count = 0;
    Capacity = 0;
}

void TPoint3DList::Grow() {
    // The step grows with size: from 0, capacity goes 4, 8, 12, 28, 44, 60, 76, and from there by
    // a quarter (76 to 95).
    int32_t delta;
    if (Capacity <= 8)
        delta = 4;
    else if (Capacity <= 64)
        delta = 16;
    else
        delta = Capacity / 4;
    const int64_t length = static_cast<int64_t>(Items.size()) + delta;
    // Counts are int32, so a longer list throws. Add catches this, and also a failed resize, and
    // returns false.
    if (length > std::numeric_limits<int32_t>::max()) throw std::length_error("point list too long");
    Items.resize(static_cast<size_t>(length));
    Capacity = static_cast<int32_t>(length);
}

bool TPoint3DList::Add(const TPoint3D& P) {
    // Comparing in int64 keeps Count + 1 from overflowing.
    if (Capacity < static_cast<int64_t>(Count) + 1) {
        try {
            Grow();
        } catch (const std::exception&) {
            return false;
        }
    }
    if (Count < 0 || static_cast<size_t>(Count) >= Items.size()) return false;
    Items[static_cast<size_t>(Count)] = P;
    ++Count;
    return true;
}

void TPoint3DList::SetCapacity(int32_t N) {
    if (Capacity < N) {
        // Capacity only grows and never shrinks here.
        Items.resize(static_cast<size_t>(N));
        Capacity = N;
    }
}

void TPoint3DList::GetItem(int32_t Index, TPoint3D& P) const {
    if (InRange(Index, Count - 1) && static_cast<size_t>(Index) < Items.size())
        P = Items[static_cast<size_t>(Index)];
}

void TPoint3DList::SetItem(int32_t Index, const TPoint3D& P) {
    if (InRange(Index, Count - 1) && static_cast<size_t>(Index) < Items.size())
        Items[static_cast<size_t>(Index)] = P;
}

bool TPoint3DList::Delete(int32_t Index) {
    if (!InRange(Index, Count - 1) || static_cast<size_t>(Count) > Items.size()) return false;
    // Later points are shifted down one place, which is linear in Count. Capacity stays the same.
    for (int32_t i = Index; i < Count - 1; ++i) Items[i] = Items[i + 1];
    --Count;
    return true;
}

void TPoint3DList::AddList(const TPoint3DList& List) {
    const int32_t n = List.Count; // fixed first, so adding a list to itself doubles it once
    for (int32_t i = 0; i < n; ++i) {
        TPoint3D p;
        // Copying stops at the first Add that fails, leaving a partial append.
        List.GetItem(i, p);
        if (!Add(p)) break;
    }
}

void TPoint3DList::Offset(const TPoint3D& D) {
    for (int32_t i = 0; i < Count && static_cast<size_t>(i) < Items.size(); ++i)
        Items[i] = VecAdd3D(Items[i], D);
}

void TPoint3DList::Assign(const TPoint3DList& List) {
    if (&List == this) return; // clearing first would lose the points
    Clear();
    const size_t n = List.Count > 0 ? std::min(static_cast<size_t>(List.Count), List.Items.size()) : 0;
    Items.assign(List.Items.begin(), List.Items.begin() + static_cast<std::ptrdiff_t>(n));
    Count = static_cast<int32_t>(n);
}

// ---------------------------------------------------------------- TDqxVertex

void TDqxVertex::Assign(const TDqxVertex& Source) {
    Location = Source.Location;
    Text = Source.Text;
    StartWidth = Source.StartWidth;
    EndWidth = Source.EndWidth;
    Bulge = Source.Bulge;
    TangentDirection = Source.TangentDirection;
    Direction = Source.Direction;
    Flags = Source.Flags;
    FaceIndex1 = Source.FaceIndex1;
    FaceIndex2 = Source.FaceIndex2;
    FaceIndex3 = Source.FaceIndex3;
}

// ---------------------------------------------------------------- TVertexList

bool TVertexList::AddVertex(std::unique_ptr<TDqxVertex> V) {
    try {
        Vertices.push_back(std::move(V));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

TDqxVertex* TVertexList::NewVertex() {
    auto v = std::make_unique<TDqxVertex>();
    // New vertices start with the Z axis as their direction.
    v->Direction = ZAxis3D;
    TDqxVertex* raw = v.get();
    // If the append fails, v is destroyed and nullptr is returned.
    return AddVertex(std::move(v)) ? raw : nullptr;
}

void TVertexList::Clear() {
    Vertices.clear();
}

TDqxVertex* TVertexList::GetItem(int32_t Index) const {
    if (!InRange(Index, Count() - 1)) return nullptr;
    // The list keeps ownership. The pointer dangles after Clear or Assign.
    return Vertices[static_cast<size_t>(Index)].get();
}

void TVertexList::Assign(const TVertexList& List) {
    if (&List == this) return; // clearing first would lose the vertices
    Clear();
    for (const auto& source : List.Vertices) {
        TDqxVertex* v = NewVertex();
        // An allocation failure leaves a partial copy. A null source entry becomes a default
        // vertex.
        if (v == nullptr) break;
        if (source) v->Assign(*source);
    }
}
