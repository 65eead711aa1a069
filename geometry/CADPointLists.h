#pragma once
// Small containers of the geometry library: the growable point list, the owning list of
// polyline vertices and the owning list of snap markers.

#include "geometry/CADGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Common base of the lists: the range test.
class TCAD_List {
public:
    virtual ~TCAD_List() = default;
    // False when Index < 0 or Last < Index.
    static bool InRange(int32_t Index, int32_t Last) { return !(Index < 0 || Last < Index); }
};

// Growable array of points. Callers read Count directly; the length of Items is the storage.
class TPoint3DList : public TCAD_List {
public:
    std::vector<TPoint3D> Items;
    int32_t Count = 0;
    int32_t Capacity = 0;

    TPoint3DList() = default;

    // Frees the storage; Count and Capacity become 0.
    void Clear();
    // Appends a copy of P, growing the storage first when it is full. False (and nothing stored)
    // when the storage could not grow.
    bool Add(const TPoint3D& P);
    // Grows the storage by 4 (capacity up to 8), 16 (9..64) or a quarter of the capacity.
    virtual void Grow();
    // Raises the storage to N places; never shrinks.
    void SetCapacity(int32_t N);
    // Copies point Index into P; P is left unchanged outside 0..Count-1.
    void GetItem(int32_t Index, TPoint3D& P) const;
    // Stores P at Index when in range.
    void SetItem(int32_t Index, const TPoint3D& P);
    // Removes point Index and closes the gap; false when out of range.
    bool Delete(int32_t Index);
    // Appends every point of List in order.
    void AddList(const TPoint3DList& List);
    // Adds D to every point in use.
    void Offset(const TPoint3D& D);
    // Becomes a copy of List's points; Capacity stays 0, so the next Add grows to Count + 4.
    void Assign(const TPoint3DList& List);
};

// One polyline vertex.
class TDqxVertex {
public:
    TPoint3D Location;
    std::string Text;
    double StartWidth = 0;
    double EndWidth = 0;
    double Bulge = 0; // 0 = straight segment to the next vertex
    double TangentDirection = 0;
    TPoint3D Direction;
    int32_t Flags = 0; // bit 4 (16): frame control point
    int32_t FaceIndex1 = 0;
    int32_t FaceIndex2 = 0;
    int32_t FaceIndex3 = 0;

    TDqxVertex() = default;
    void Assign(const TDqxVertex& Source);
};

// Owning list of vertices.
class TVertexList : public TCAD_List {
public:
    std::vector<std::unique_ptr<TDqxVertex>> Vertices;

    TVertexList() = default;
    TVertexList(const TVertexList&) = delete;
    TVertexList& operator=(const TVertexList&) = delete;
    ~TVertexList() override { Clear(); }

    // Appends V (the list takes ownership); false when appending failed (V is then freed).
    bool AddVertex(std::unique_ptr<TDqxVertex> V);
    // A new vertex with Direction (0, 0, 1), appended; null when appending failed.
    TDqxVertex* NewVertex();
    // Frees every vertex.
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(Vertices.size()); }
    // The vertex at Index, null when out of range.
    TDqxVertex* GetItem(int32_t Index) const;
    // Becomes a list of new vertices with the values of List's vertices.
    void Assign(const TVertexList& List);
};

// Base of the objects a TMarkPointList owns.
class TMarkObject {
public:
    virtual ~TMarkObject() = default;
};

// Owning list of snap markers.
class TMarkPointList {
public:
    std::vector<std::unique_ptr<TMarkObject>> Items;

    TMarkPointList() = default;
    TMarkPointList(const TMarkPointList&) = delete;
    TMarkPointList& operator=(const TMarkPointList&) = delete;
    ~TMarkPointList() { Clear(); }

    void Add(std::unique_ptr<TMarkObject> Item) { Items.push_back(std::move(Item)); }
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // Frees every object and empties the list.
    void Clear() { Items.clear(); }
};
