#pragma once
#include <cstdint>
#include <vector>

#include "geometry/Vector2f.h"

// Finds the vertex index of a point already known to a layer. Points closer
// than 0.001 mm in both x and y are the same vertex.
//
// Points are hashed into square cells 0.01 mm wide. A point that lies within
// 0.002 mm of the upper x or y edge of its cell is also registered in (and
// looked up from) the neighbouring cells, so two points closer than 0.001 mm
// in both coordinates always share a cell, wherever the cell borders fall.
class PointLookup {
public:
    // Index of the first stored point within 0.001 mm of p (both coordinates), or -1.
    int Find(const Vector2f& p) const;
    // Registers p as vertex index in every cell of its key set.
    void Insert(const Vector2f& p, int index);
    void Clear();
    bool Empty() const { return m_entries.empty(); }

    // The cell key of (x, y): trunc(100 x) + 1,000,000 trunc(100 y), wrapping
    // in 32-bit unsigned arithmetic.
    static uint32_t Key(float x, float y);
    // The one to four keys of p, in lookup order; returns how many were written.
    static int KeySet(const Vector2f& p, uint32_t keys[4]);

private:
    // The entries of one cell form a list through next, in insertion order.
    struct Entry {
        int index;
        Vector2f point;
        int next;
    };
    // One cell of the open-addressing table; head < 0 marks a free slot.
    struct Cell {
        uint32_t key;
        int head;
        int tail;
    };

    size_t SlotOf(uint32_t key) const;
    void Grow();

    std::vector<Entry> m_entries;
    std::vector<Cell> m_table;  // size a power of two, at most half full
    size_t m_used = 0;
};
