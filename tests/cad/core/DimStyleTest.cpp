/*
 * Tests the dimension-style variables and their table. The definitions table is sorted by name,
 * and a free style reads its defaults from it. Typed getters and setters refuse unknown names and
 * wrong types. Setters raise the table's change flags only when a value differs. The table looks
 * styles up by name, id and handle, and reports bad indexes to a listener. A replaced global
 * operator new can make one allocation of a chosen size throw, so a table's Add can be driven to
 * fail. The fixture's table starts with one style at index 0.
 */
#include "cad/core/CADDimStyles.h"
#include "tests/cad/entities/ShapesTestSupport.h"

#include <QString>

#include <cstdlib>
#include <new>

// This program's allocations: one of the size given here fails (once), so that a test can make
// the creation of an object fail where nothing else would.
static std::size_t gFailAllocationOf = 0;

// A request of exactly the armed size throws, and the size is cleared first so only that one
// request fails. A zero-size request never matches and gets one byte from malloc, so it still
// returns a distinct non-null pointer.
void* operator new(std::size_t size) {
    if (size != 0 && size == gFailAllocationOf) {
        gFailAllocationOf = 0;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// Frees what the replaced operator new got from malloc.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form ignores the size and frees the same way.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

class DimStyleTest : public ShapesFixture {
protected:
    // The table whose styles, ids and change flags the tests check.
    TCAD_DimStyleList& Table() { return *Doc.DimStyles; }
};

TEST(DimStyleVariables, TableOfNamesTypesAndDefaults) {
    const auto& defs = DimVarDefs();
    ASSERT_EQ(defs.size(), 66u); // 63 variables and 3 slots without setter
    int setters = 0;
    for (size_t i = 0; i < defs.size(); ++i) {
        setters += defs[i].HasSetter;
        if (i > 0) {
            // Each name must sort strictly after the one before, so the table holds no duplicate
            // name.
            EXPECT_LT(std::string(defs[i - 1].Name), std::string(defs[i].Name)) << defs[i].Name;
        }
    }
    EXPECT_EQ(setters + 2, 65); // with Name and Handle
    // A style made with no owning table has no id and no handle.
    TCAD_DimStyle s("Free", nullptr);
    EXPECT_EQ(s.Id, -1);
    EXPECT_TRUE(s.Handle.empty());
    struct Row {
        const char* name;
        double number;
    } numbers[] = {{"DIMALTF", 0.0394}, {"DIMASZ", 2.5},   {"DIMCEN", 2.5},   {"DIMDLI", 3.75},
                   {"DIMEXE", 1.25},    {"DIMEXO", 0.625}, {"DIMGAP", 0.625}, {"DIMLFAC", 1.0},
                   {"DIMTXT", 2.5},     {"DIMRND", 0}};
    // The comparison is exact, so each default must be stored as the value written here.
    for (const Row& r : numbers) EXPECT_EQ(s.GetDouble(r.name), r.number) << r.name;
    struct IntRow {
        const char* name;
        int16_t value;
    } ints[] = {{"DIMALTD", 4}, {"DIMALTU", 8}, {"DIMATFIT", 3}, {"DIMLWD", -2},
                {"DIMLWE", -2}, {"DIMTAD", 1},  {"DIMTOFL", 1},  {"DIMTOLJ", 1},
                {"DIMZIN", 8},  {"DIMFIT", 0},  {"DIMUNIT", 0},  {"DIMSAH", 0}};
    for (const IntRow& r : ints) EXPECT_EQ(s.GetInt(r.name), r.value) << r.name;
    EXPECT_EQ(s.GetWide("DIMBLK"), u"00");
    EXPECT_EQ(s.GetWide("DIMLDRBLK"), u"00");
    EXPECT_EQ(s.GetWide("DIMTXSTY"), u"STANDARD");
    EXPECT_EQ(s.GetText("DIMPOST"), "");
    // Unknown names and other types read 0 or empty and set nothing; slots without setter stay.
    EXPECT_EQ(s.GetDouble("DIMTAD"), 0);
    EXPECT_FALSE(s.SetDouble("DIMNONE", 1));
    // An int setter on a double variable is refused.
    EXPECT_FALSE(s.SetInt("DIMASZ", 1));
    EXPECT_FALSE(s.SetInt("DIMUNIT", 3));
    EXPECT_EQ(s.GetInt("DIMUNIT"), 0);
    // Without a table a change is stored and nothing is reported.
    EXPECT_TRUE(s.SetWide("DIMBLK", u"_DOT"));
    EXPECT_TRUE(s.SetText("DIMPOST", "<> mm"));
    EXPECT_TRUE(s.SetInt("DIMTAD", 0));
    // Reset restores every variable, including those just set, to its default.
    s.Reset();
    EXPECT_EQ(s.GetWide("DIMBLK"), u"00");
    EXPECT_EQ(s.GetText("DIMPOST"), "");
    EXPECT_EQ(s.GetInt("DIMTAD"), 1);
}

// Each row clears both flag words and then calls one setter. An equal value must leave both words
// at 0, and a different one must set both to 8.
TEST_F(DimStyleTest, SettersReportOnlyChanges) {
    TCAD_DimStyle* s = Table().GetItem(0);
    ASSERT_NE(s, nullptr);
    struct Row {
        const char* what;
        std::function<void()> set;
        int32_t flags;
    } rows[] = {
        {"equal double", [&] { s->SetDIMASZ(2.5); }, 0},
        {"other double", [&] { s->SetDIMASZ(3); }, 8},
        {"equal int", [&] { s->SetInt("DIMZIN", 8); }, 0},
        {"other int", [&] { s->SetInt("DIMZIN", 0); }, 8},
        {"equal wide", [&] { s->SetWide("DIMTXSTY", u"STANDARD"); }, 0},
        {"other name", [&] { s->SetName("ISO-25"); }, 8},
        {"equal handle", [&] { s->SetHandle(s->Handle); }, 0},
    };
    for (const Row& r : rows) {
        Table().ChangeFlags = 0;
        Table().ChangeFlags32 = 0;
        r.set();
        EXPECT_EQ(Table().ChangeFlags32, r.flags) << r.what;
        EXPECT_EQ(Table().ChangeFlags, r.flags) << r.what;
    }
    // The rows run in order, so the one different double, 3, is what remains.
    EXPECT_EQ(s->DIMASZ(), 3);
}

TEST_F(DimStyleTest, AStyleThatCannotBeMadeIsAFailureAndNotAnExistingName) {
    const int32_t before = Table().Count();
    // The next allocation of a style's size throws inside Add.
    gFailAllocationOf = sizeof(TCAD_DimStyle);
    EXPECT_THROW(Table().Add("A"), std::bad_alloc);
    // Also cleared here so that, if Add threw nothing, later allocations are not hit.
    gFailAllocationOf = 0;
    EXPECT_EQ(Table().Count(), before);
    // The failed Add reserved nothing, so "A" gets the old count as its index.
    EXPECT_EQ(Table().Add("A"), before); // the name was free
}

TEST_F(DimStyleTest, TableNamesIdsAndHandles) {
    // The name matches the existing style despite its case, and Add answers -1. New styles then
    // get indexes 1 and 2, which equal their ids.
    EXPECT_EQ(Table().Add("standard"), -1);
    EXPECT_EQ(Table().Add("A"), 1);
    EXPECT_EQ(Table().Add("B"), 2);
    EXPECT_EQ(Table().GetItem(2)->Id, 2);
    EXPECT_EQ(Table().IndexOfName("b"), 2);
    const std::u16string h = Table().GetItem(1)->Handle;
    ASSERT_FALSE(h.empty());
    const std::u16string lower = QString::fromStdU16String(h).toLower().toStdU16String();
    // The handle lookup ignores case as well.
    EXPECT_EQ(Table().FindByHandle(lower), Table().GetItem(1));
    EXPECT_EQ(Table().FindByHandle(u"ZZZZ"), nullptr);
    EXPECT_EQ(Doc.CurrentDimStyle, Table().GetItem(0));
    // Clearing the table also clears the document's current style.
    Table().Clear(false);
    EXPECT_EQ(Table().Count(), 0);
    EXPECT_EQ(Doc.CurrentDimStyle, nullptr);
}

TEST_F(DimStyleTest, IndexErrorGoesToTheOwner) {
    // With no listener, an index out of range gives null and nothing else.
    EXPECT_EQ(Table().GetItem(7), nullptr); // nobody listening
    std::vector<std::pair<int32_t, Tdqxerrorarray>> got;
    Table().OnIndexError = [&](int32_t kind, const Tdqxerrorarray& r) { got.push_back({kind, r}); };
    // The table holds one style, so both -1 and 1 are out of range. Each is reported with kind 4,
    // the index and the table's name. A valid index reports nothing.
    EXPECT_EQ(Table().GetItem(-1), nullptr);
    EXPECT_EQ(Table().GetItem(1), nullptr);
    EXPECT_NE(Table().GetItem(0), nullptr);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, 4);
    EXPECT_EQ(got[0].second.Index, -1);
    EXPECT_EQ(got[1].second.Index, 1);
    EXPECT_EQ(got[1].second.TableName, u"DimStylelist");
}

} // namespace
