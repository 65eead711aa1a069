#pragma once
// Helpers of the project-model tests: reading a property with its exact kind.

#include <gtest/gtest.h>

#include <string>

#include "dataobjects/UniObject.h"

// Kinds of the expected-value rows.
enum class TExpectKind { Byte, LongInt, Double, Boolean, Text, WideString };

struct TExpectedProperty {
    int32_t Id;
    TExpectKind Kind;
    double Number = 0;         // Byte, LongInt, Double, Boolean (0/1)
    std::u16string Wide = u""; // WideString
    std::string Text = "";     // Text
};

// Checks that the object holds the property with that kind and value.
inline void ExpectProperty(const TUniversalObject* obj, const TExpectedProperty& row) {
    SCOPED_TRACE("property " + std::to_string(row.Id));
    ASSERT_NE(obj, nullptr);
    switch (row.Kind) {
    case TExpectKind::Byte: {
        uint8_t v = 0;
        EXPECT_NE(obj->GetByte(row.Id, v), nullptr);
        EXPECT_EQ(v, static_cast<uint8_t>(row.Number));
        break;
    }
    case TExpectKind::LongInt: {
        int32_t v = 0;
        EXPECT_NE(obj->GetLongInt(row.Id, v), nullptr);
        EXPECT_EQ(v, static_cast<int32_t>(row.Number));
        break;
    }
    case TExpectKind::Double: {
        double v = 0;
        EXPECT_NE(obj->GetDouble(row.Id, v), nullptr);
        EXPECT_DOUBLE_EQ(v, row.Number);
        break;
    }
    case TExpectKind::Boolean: {
        bool v = false;
        EXPECT_NE(obj->GetBoolean(row.Id, v), nullptr);
        EXPECT_EQ(v, row.Number != 0);
        break;
    }
    case TExpectKind::Text: {
        std::string v;
        EXPECT_NE(obj->GetText(row.Id, v), nullptr);
        EXPECT_EQ(v, row.Text);
        break;
    }
    case TExpectKind::WideString: {
        std::u16string v;
        EXPECT_NE(obj->GetWideString(row.Id, v), nullptr);
        EXPECT_TRUE(v == row.Wide);
        break;
    }
    }
}

// Number of top-level objects of the list with the type id at id level 0.
inline int CountObjects(const TUniversalList& list, int32_t typeId) {
    int n = 0;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.Items(i)->Id == typeId && list.Items(i)->IdLevel == 0) ++n;
    return n;
}
