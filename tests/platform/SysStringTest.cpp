/*
 * Tests counted UTF-16 strings. Allocation copies the text with its length and a trailing zero,
 * null yields null and zero length, and reallocation from a counted string keeps an embedded NUL.
 */
#include "platform/win/SysString.h"

#include <gtest/gtest.h>

TEST(SysString, AllocCopiesTextAndKeepsLength) {
    char16_t* s = SysAllocString(u"Dübel");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(SysStringToU16(s), u"Dübel");
    // A zero unit follows the five counted units.
    EXPECT_EQ(s[5], 0);
    SysFreeString(s);
}

TEST(SysString, NullAndEmpty) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringToU16(nullptr), u"");
    SysFreeString(nullptr);
    char16_t* e = SysAllocString(u"");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(SysStringLen(e), 0u);
    SysFreeString(e);
}

TEST(SysString, ReAllocReplacesAndKeepsEmbeddedNul) {
    char16_t* v = nullptr;
    SysReAllocString(&v, u"alt");
    // The counted std::u16string carries the middle NUL, so the length is 3, not 1.
    SysReAllocString(&v, std::u16string(u"a\0b", 3));
    EXPECT_EQ(SysStringLen(v), 3u);
    EXPECT_EQ(SysStringToU16(v), std::u16string(u"a\0b", 3));
    SysFreeString(v);
}
