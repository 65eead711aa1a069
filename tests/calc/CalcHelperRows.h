#pragma once
// Table rows of the edge helpers and their checks, shared by the helper tests.

#include "calc/CalcCase.h"
#include "calc/calc_EUR_Unit.h"

#include <gtest/gtest.h>

#include <span>

namespace quelvo::calc::test {

// Whether anchor `number` of layout `code` takes part in the failure towards `edge`.
struct TTakesPartRow {
    int edge;
    int32_t number, code;
    bool takesPart;
};

inline void ExpectTakesPart(std::span<const TTakesPartRow> rows) {
    for (const auto& r : rows)
        EXPECT_EQ(AnchorTakesPart(r.edge, r.number, r.code), r.takesPart)
            << "edge " << r.edge << " anchor " << r.number << " code " << r.code;
}

// The shear v towards `edge` in combination 0 of case c and its angle alpha to the edge.
struct TEdgeShearRow {
    const char* what;
    TCalcCase c;
    int edge;
    double v, alpha;
};

inline void ExpectEdgeShear(std::span<const TEdgeShearRow> rows) {
    for (const auto& r : rows) {
        double v = -1, alpha = -1;
        EdgeShearLoad(r.c, 0, r.edge, v, alpha);
        EXPECT_NEAR(v, r.v, 1e-9) << r.what;
        EXPECT_NEAR(alpha, r.alpha, 1e-9) << r.what;
    }
}

} // namespace quelvo::calc::test
