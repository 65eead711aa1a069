// Data objects and object lists: adding, ids, finding, copying, deleting, typed values.
#include <climits>

#include "tests/dataobjects/StoreTestSupport.h"

namespace {
// Ids of a list's objects in order.
std::vector<int32_t> Ids(const TUniversalList& list) {
    std::vector<int32_t> ids;
    // Indexes run from 0 up to Count, so the ids come in list order.
    for (int32_t i = 0; i < list.Count(); ++i) ids.push_back(list.Items(i)->Id);
    return ids;
}
} // namespace

TEST(UniversalList, AddKeepsOrderOwnerIdsAndListIndex) {
    TUniversalList root;
    // Add takes the id, id level, key and name in that order, as the key and id lookups further
    // down confirm.
    TUniversalObject* parent = root.Add(101, 0, 101, "Geometrie");
    // IdLevel is set before any child is added, because each child takes its parent's id and level
    // at the time it is added.
    parent->IdLevel = 3;
    TUniversalObject* a = parent->Children()->Add(1, 0, 106, "Anker 1");
    TUniversalObject* b = parent->Children()->Add(2, 0, 106, "Anker 2");
    TUniversalObject* c = parent->Children()->Add(3, 0, 106, "Anker 3");
    EXPECT_EQ(a->ParentId, 101);
    EXPECT_EQ(a->ParentIdLevel, 3);
    EXPECT_EQ(parent->ParentId, 0);
    EXPECT_EQ(a->OwnerList(), parent->Children());
    // A newly added object starts out marked changed.
    EXPECT_TRUE(a->IsChanged());
    EXPECT_EQ(a->Date, 36526.0);
    // Deleting index 0 renumbers the rest, so b and c move down to 0 and 1.
    EXPECT_TRUE(parent->Children()->Delete(0, true));
    EXPECT_EQ(b->ListIndex(), 0);
    EXPECT_EQ(c->ListIndex(), 1);
    // Remove answers the index the object had before it was taken out.
    EXPECT_EQ(parent->Children()->Remove(c, true), 1);
    EXPECT_EQ(Ids(*parent->Children()), (std::vector<int32_t>{2}));
    // RootList climbs from a nested list to the top list, and OwnerId answers the id of the object
    // that holds the list.
    EXPECT_EQ(parent->Children()->RootList(), &root);
    EXPECT_EQ(parent->Children()->OwnerId(), 101);
}

TEST(UniversalList, NewIdRule) {
    struct Row {
        const char* Name;
        std::vector<std::pair<int32_t, uint8_t>> Existing; // id, level
        int32_t Id;
        uint8_t Level;
    };
    const Row rows[] = {
        {"empty tree", {}, -2, 0},
        {"ids 101..109", {{101, 0}, {105, 0}, {109, 0}}, -2, 0},
        {"after -5", {{101, 0}, {-5, 0}}, -6, 0},
        {"a level-1 object", {{-9, 0}, {7, 1}}, 6, 1},
        {"level raised before wrapping", {{-2147483646, 0}}, -1, 1},
        {"lower levels ignored", {{-100, 0}, {-3, 2}, {-50, 1}}, -4, 2},
    };
    // Each case fills a fresh holder and lets AddWithNewId pick. With nothing or only positive ids
    // it picks -2 at level 0, and a lowest -5 gives -6. Only objects at the highest level present
    // count: -3 at level 2 gives -4 at level 2, and 7 at level 1 gives 6 at level 1. An id next to
    // the lower limit moves the new id to level 1 as -1.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TUniversalList root;
        TUniversalObject* holder = root.Add(1, 0, 0, "holder");
        for (auto [id, level] : r.Existing) holder->Children()->Add(id, level, 0, "x");
        // The second argument becomes the key, as the last check confirms.
        TUniversalObject* added = holder->Children()->AddWithNewId(nullptr, 5, "neu");
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->Id, r.Id);
        EXPECT_EQ(added->IdLevel, r.Level);
        EXPECT_EQ(added->Key, 5);
    }
}

TEST(UniversalList, NewIdRuleRefusesToWrapOntoExistingIds) {
    struct Row {
        const char* Name;
        int32_t Id;
        uint8_t Level;
    };
    for (const Row& r :
         {Row{"id below -2147483647", INT_MIN, 0}, Row{"level 255 exhausted", -2147483646, 255}}) {
        SCOPED_TRACE(r.Name);
        TStoreScope scope;
        TUniversalList root;
        root.Add(r.Id, r.Level, 0, "x");
        root.Add(7, 0, 0, "y");
        EXPECT_EQ(root.AddWithNewId(nullptr, 0, "neu"), nullptr);
        EXPECT_EQ(root.Count(), 2);
        EXPECT_EQ(scope.LastText(), UniText::NoFreeId);
        scope.Messages(false);
        EXPECT_THROW(root.AddWithNewId(nullptr, 0, "neu"), EUniListError);
    }
}

TEST(UniversalList, FindDepthFirstByKeyAndById) {
    TUniversalList root;
    TUniversalObject* first = root.Add(1, 0, 1, "first");
    TUniversalObject* child = first->Children()->Add(10, 0, 2, "child");
    TUniversalObject* second = root.Add(2, 0, 2, "second");
    TUniversalObject* deep = child->Children()->Add(99, 4, 7, "deep");
    // The search is depth first, so the child under the first object, with key 2, is found before
    // the top-level second object with the same key. Passing true keeps the search to this list's
    // own objects.
    EXPECT_EQ(root.FindByKey(2), child);
    EXPECT_EQ(root.FindByKey(2, true), second);
    // An id matches only together with its level. 99 at level 4 is found, 99 at level 0 is not,
    // and a search kept to the top level misses the nested object.
    EXPECT_EQ(root.FindById(99, 4), deep);
    EXPECT_EQ(root.FindById(99, 0), nullptr);
    EXPECT_EQ(root.FindById(99, 4, true), nullptr);
    EXPECT_EQ(root.FindByKey(42), nullptr);
}

TEST(UniversalList, AssignCopiesTheAskedDepth) {
    TUniversalList source;
    TUniversalObject* a = source.Add(1, 0, 1, "a");
    a->SetDouble(2.5, 7);
    TUniversalObject* b = a->Children()->Add(2, 0, 2, "b");
    b->Children()->Add(3, 0, 3, "c");
    struct Row {
        const char* Name;
        bool Flat;
        uint16_t Depth;
        bool HasB, HasC;
    };
    for (const Row& r :
         {Row{"depth 0: whole tree", false, 0, true, true},
          Row{"depth 1: this level", false, 1, false, false},
          Row{"depth 2: two levels", false, 2, true, false}, Row{"flat", true, 0, false, false}}) {
        SCOPED_TRACE(r.Name);
        TUniversalList copy;
        copy.Add(50, 0, 0, "old");
        // The third argument copies properties. The fourth sets the depth: 0 is the whole tree, 1
        // this level only, and 2 two levels. The flat flag copies only the top level. The last
        // argument false replaces the old content, so each copy holds exactly one object.
        copy.Assign(&source, r.Flat, true, r.Depth, false);
        ASSERT_EQ(copy.Count(), 1);
        EXPECT_EQ(copy.FindByKey(2) != nullptr, r.HasB);
        EXPECT_EQ(copy.FindByKey(3) != nullptr, r.HasC);
        double v;
        EXPECT_NE(copy.Items(0)->GetDouble(7, v), nullptr);
        EXPECT_EQ(v, 2.5);
    }
    TUniversalList appended;
    appended.Add(50, 0, 0, "old");
    // Appending keeps the existing object 50 in front of the copied object 1.
    appended.Assign(&source, true, false, 0, true);
    EXPECT_EQ(Ids(appended), (std::vector<int32_t>{50, 1}));
    double v;
    EXPECT_EQ(appended.Items(1)->GetDouble(7, v), nullptr); // no properties asked
}

TEST(UniversalList, DeepCloneIsIndependent) {
    TUniversalList source;
    TUniversalObject* a = source.Add(1, 2, 3, "a");
    a->StoredInt1 = 11;
    a->SetRights(1 << 8);
    a->SetWideString(u"Träger", 20);
    a->Children()->Add(4, 0, 5, "kid")->SetLongInt(9, 1);
    TUniversalList clone;
    // The clone is deep. Fields, rights, wide strings and the child with its long integer all
    // arrive in the new list.
    TUniversalObject* copy = clone.AddClone(a, true, true, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->OwnerList(), &clone);
    EXPECT_EQ(copy->Name, "a");
    EXPECT_EQ(copy->IdLevel, 2);
    EXPECT_EQ(copy->StoredInt1, 11);
    EXPECT_EQ(copy->Rights(), 1 << 8);
    std::u16string w;
    EXPECT_NE(copy->GetWideString(20, w), nullptr);
    EXPECT_EQ(w, u"Träger");
    // Changing the clone's wide string leaves the source's value as it was, so the two do not
    // share properties.
    copy->SetWideString(u"neu", 20);
    a->GetWideString(20, w);
    EXPECT_EQ(w, u"Träger");
    int32_t n;
    ASSERT_NE(copy->ChildList(), nullptr);
    EXPECT_NE(copy->ChildList()->Items(0)->GetLongInt(1, n), nullptr);
    EXPECT_EQ(n, 9);
    // A null source yields nullptr and adds nothing.
    EXPECT_EQ(clone.AddClone(nullptr, true, true, 0), nullptr);
    EXPECT_EQ(clone.Count(), 1);
}

TEST(UniversalList, AssignFromOwnDescendantIsSafe) {
    TUniversalList root;
    TUniversalObject* parent = root.Add(1, 0, 1, "parent");
    TUniversalObject* child = parent->Children()->Add(2, 0, 2, "child");
    child->Children()->Add(3, 0, 3, "grandchild");
    // The parent takes over its own child, which the copy frees afterwards.
    parent->Assign(child, true, true, 0);
    // The parent now carries the child's id, and the grandchild as its only child.
    EXPECT_EQ(parent->Id, 2);
    ASSERT_NE(parent->ChildList(), nullptr);
    ASSERT_EQ(parent->ChildList()->Count(), 1);
    EXPECT_EQ(parent->ChildList()->Items(0)->Id, 3);
    // A list assigned from a list inside its own objects.
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    o->Children()->Add(8, 0, 0, "inner");
    // The source list sits inside an object of the target list. The copy still survives the
    // target's content being replaced, and holds only id 8.
    list.Assign(o->Children(), false, true, 0, false);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{8}));
}

TEST(UniversalObject, AssignNullIsANoOpAndReleaseFrees) {
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    // A null source changes nothing: the object stays in its list under its old name.
    o->Assign(nullptr, true, true, 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0), o);
    EXPECT_EQ(o->Name, "o");
    // Release takes the object out of its owning list as it frees it.
    o->Release();
    EXPECT_EQ(list.Count(), 0);
    auto* free = new TUniversalObject(5, 0, 0, 0, 0, "free", nullptr);
    free->Release(); // frees a free-standing object (checked by the sanitizers)
}

TEST(UniversalList, AddObjectMovesOwnership) {
    TUniversalList a, b;
    TUniversalObject* o = a.Add(1, 0, 0, "o");
    a.Add(2, 0, 0, "p");
    // Adding an object that another list owns moves it. List a loses it and renumbers, and b
    // becomes its owner.
    EXPECT_EQ(b.AddObject(o, true), o);
    EXPECT_EQ(Ids(a), (std::vector<int32_t>{2}));
    EXPECT_EQ(a.Items(0)->ListIndex(), 0);
    EXPECT_EQ(Ids(b), (std::vector<int32_t>{1}));
    EXPECT_EQ(o->OwnerList(), &b);
    EXPECT_EQ(b.AddObject(o, false), o); // already there: not twice
    EXPECT_EQ(b.Count(), 1);
    // An object cannot go into its own subtree.
    TUniversalList* inner = o->Children()->Add(3, 0, 0, "inner")->Children();
    // Adding an object into a list inside its own subtree is refused with nullptr, and b stays the
    // owner.
    EXPECT_EQ(inner->AddObject(o, true), nullptr);
    EXPECT_EQ(o->OwnerList(), &b);
    // A free-standing object is adopted.
    TUniversalObject* adopted =
        b.AddObject(std::make_unique<TUniversalObject>(9, 0, 0, 0, 0, "free", nullptr));
    EXPECT_EQ(adopted->OwnerList(), &b);
    EXPECT_EQ(adopted->ListIndex(), 1);
    // Taken out without freeing: the caller owns it.
    std::unique_ptr<TUniversalObject> out = b.Extract(1);
    EXPECT_EQ(out.get(), adopted);
    EXPECT_EQ(out->OwnerList(), nullptr);
    EXPECT_EQ(b.Count(), 1);
}

TEST(UniversalList, DeleteIndexError) {
    TStoreScope scope;
    TUniversalList list;
    list.Add(1, 0, 0, "a");
    list.Add(2, 0, 0, "b");
    // Index 2 lies past the last index 1, so nothing is deleted, and the report names both
    // numbers.
    EXPECT_FALSE(list.Delete(2, true));
    EXPECT_EQ(scope.LastText(),
              "Der angegebene Index liegt außerhalb der Grenzwerte.  -  Index: 2, Maximal möglicher Wert: 1");
    EXPECT_EQ(list.Count(), 2);
    // Removing nullptr finds nothing and answers -1.
    EXPECT_EQ(list.Remove(nullptr, true), -1);
    // Reserving 0 answers false, and reserving 10 answers true.
    EXPECT_FALSE(list.Reserve(0));
    EXPECT_TRUE(list.Reserve(10));
}

TEST(UniversalObject, StateBitsRightsAndChildren) {
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    o->SetMarked(true);
    o->SetHasResult(true);
    o->SetChecked(true);
    o->SetStateBit9(true);
    o->ClearChanges(false);
    // After ClearChanges(false) exactly bits 6 and 7 are set, and the result and checked flags
    // still answer true. Those two flags therefore survive, while the mark, bit 9 and the changed
    // flag are cleared.
    EXPECT_EQ(o->State(), (1 << 6) | (1 << 7));
    EXPECT_TRUE(o->HasResult());
    EXPECT_TRUE(o->IsChecked());
    o->SetRights(0);
    // Setting rights counts as a change, even right after the clear.
    EXPECT_TRUE(o->IsChanged());
    EXPECT_FALSE(o->HasChildren(8));
    o->Children();
    // An empty child list, created by Children(), does not count as having children.
    EXPECT_FALSE(o->HasChildren(8));
    o->Children()->Add(2, 0, 0, "c")->SetRights(1 << 5);
    // With one child whose rights are 1 << 5, the arguments 8 and 5 answer true and 4 answers
    // false.
    EXPECT_TRUE(o->HasChildren(8));
    EXPECT_TRUE(o->HasChildren(5));
    EXPECT_FALSE(o->HasChildren(4));
}

TEST(UniversalObject, TypedGettersAnswerDefaultsForMissingAndOtherKinds) {
    TStoreScope scope;
    // The date getter falls back to this hook, which pins its value to 45000.25.
    UniNowFunction = [] { return 45000.25; };
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    o->SetBoolean(true, 5); // id 5 holds a Boolean
    for (int32_t id : {5, 6}) {
        SCOPED_TRACE(id);
        std::string text = "x";
        std::u16string wide = u"x";
        uint8_t byte = 1;
        int32_t integer = 1;
        float single = 1;
        double real = 1, date = 1;
        // The non-null start values show that each getter overwrites its output even when it
        // fails.
        TMemoryStream* stream = reinterpret_cast<TMemoryStream*>(1);
        // Id 5 holds a Boolean and id 6 holds nothing. For both, every getter of another kind
        // answers nullptr and resets its output to empty, zero or null.
        EXPECT_EQ(o->GetText(id, text), nullptr);
        EXPECT_EQ(text, "");
        EXPECT_EQ(o->GetWideString(id, wide), nullptr);
        EXPECT_EQ(wide, u"");
        EXPECT_EQ(o->GetByte(id, byte), nullptr);
        EXPECT_EQ(byte, 0);
        EXPECT_EQ(o->GetLongInt(id, integer), nullptr);
        EXPECT_EQ(integer, 0);
        EXPECT_EQ(o->GetSingle(id, single), nullptr);
        EXPECT_EQ(single, 0.0f);
        EXPECT_EQ(o->GetDouble(id, real), nullptr);
        EXPECT_EQ(real, 0.0);
        EXPECT_EQ(o->GetStream(id, stream), nullptr);
        EXPECT_EQ(stream, nullptr);
        EXPECT_EQ(o->GetDateTime(id, date), nullptr);
        EXPECT_EQ(date, 45000.25);
    }
    bool flag = false;
    // Only the matching kind answers with a non-null property. A missing id gives nullptr and
    // false.
    EXPECT_NE(o->GetBoolean(5, flag), nullptr);
    EXPECT_TRUE(flag);
    EXPECT_EQ(o->GetBoolean(6, flag), nullptr);
    EXPECT_FALSE(flag);
}

TEST(UniversalObject, TypedSettersRefuseAnotherKindWithoutStoring) {
    TStoreScope scope;
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    ASSERT_NE(o->SetDouble(2.5, 3), nullptr);
    // Each setter for another kind answers nullptr without replacing or adding anything. One
    // property remains, still holding 2.5, and nothing is reported.
    EXPECT_EQ(o->SetText("a", 3), nullptr);
    EXPECT_EQ(o->SetLongInt(1, 3), nullptr);
    EXPECT_EQ(o->SetBoolean(true, 3), nullptr);
    EXPECT_EQ(o->SetByte(1, 3), nullptr);
    EXPECT_EQ(o->SetSingle(1, 3), nullptr);
    EXPECT_EQ(o->SetWideString(u"a", 3), nullptr);
    EXPECT_EQ(o->SetDateTime(1, 3), nullptr);
    EXPECT_EQ(o->SetStream(nullptr, 3), nullptr);
    EXPECT_EQ(o->ShortPropList()->Count(), 1);
    double v;
    EXPECT_NE(o->GetDouble(3, v), nullptr);
    EXPECT_EQ(v, 2.5);
    EXPECT_TRUE(scope.Reports.empty());
    // The text getter also reads character and link kinds.
    TPropertyObject_Short* chars = o->ShortProps()->AddNew(nullptr, pkChar5);
    chars->SetId(40);
    static_cast<TPr_CharN_Short*>(chars)->SetValue("ABCDEFG");
    std::string text;
    // GetText also reads the character property and gives back five characters, ABCDE.
    EXPECT_NE(o->GetText(40, text), nullptr);
    EXPECT_EQ(text, "ABCDE");
    EXPECT_EQ(o->SetText("x", 40), nullptr); // setters insist on the exact kind
}

TEST(UniversalObject, TypedValuesAndStreams) {
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    o->SetText(std::string("\xE4\xF6\xFC", 3), 1); // 8-bit text stays raw bytes
    o->SetByte(200, 2);
    o->SetLongInt(-7, 3);
    o->SetSingle(0.5f, 4);
    o->SetDateTime(45000.5, 5);
    TMemoryStream diameters;
    const double d[] = {8, 10, 12};
    diameters.Write(d, sizeof d);
    // Three doubles of 8 bytes each make the 24 bytes checked below.
    o->SetStream(&diameters, 6);
    diameters.Clear();
    std::string text;
    o->GetText(1, text);
    EXPECT_EQ(text, "\xE4\xF6\xFC");
    uint8_t b;
    o->GetByte(2, b);
    EXPECT_EQ(b, 200);
    int32_t i;
    o->GetLongInt(3, i);
    EXPECT_EQ(i, -7);
    double dt;
    o->GetDateTime(5, dt);
    EXPECT_EQ(dt, 45000.5);
    TMemoryStream* own = nullptr;
    // The stream handed back is read from its start after rewinding, and its first double is 8.
    ASSERT_NE(o->GetStream(6, own), nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Size(), 24); // a copy, unaffected by clearing the source
    own->Rewind();
    double first;
    own->ReadBuffer(&first, 8);
    EXPECT_EQ(first, 8.0);
}

TEST(UniversalObject, LongAccessors) {
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "settings");
    o->AddLongText("Farbe", "rot", 1);
    o->AddLongText("Farbe", "blau", 1); // always appends
    EXPECT_EQ(o->LongPropList()->Count(), 2);
    std::string text;
    // With two entries under id 1, the getter answers the first one, rot.
    o->GetLongText(1, text);
    EXPECT_EQ(text, "rot");
    o->SetLongSmallInt(12, 2);
    // Unlike AddLongText, SetLongSmallInt overwrites the entry for id 2, so 13 replaces 12.
    o->SetLongSmallInt(13, 2);
    int16_t small;
    o->GetLongSmallInt(2, small);
    EXPECT_EQ(small, 13);
    // The AddLong methods return the new property, so its name or value can be read at once.
    EXPECT_EQ(o->AddLongDouble("x", 3, 1.25)->Name, "x");
    double d;
    o->GetLongDouble(3, d);
    EXPECT_EQ(d, 1.25);
    EXPECT_TRUE(o->AddLongBoolean("b", true, 4)->GetValue());
    EXPECT_EQ(o->SetLongText("x", 3), nullptr); // id 3 is a double
}

TEST(Properties, DefinitionsNeverDangle) {
    TStoreScope scope;
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    // This long property serves as a definition, and its maximum of 10 applies to values created
    // from it.
    TPropertyObject* def = o->LongProps()->AddNew(14, "Laenge", pkDouble);
    static_cast<TPr_Double*>(def)->SetMaxAsReal(10);
    auto* value = static_cast<TPr_Double_Short*>(o->ShortProps()->AddNew(def, pkDouble));
    // A short value built from a definition takes the definition's id, 14.
    EXPECT_EQ(value->Id(), 14);
    EXPECT_EQ(value->Definition(), def);
    // 11 exceeds the maximum, so the set is refused with one report. With CheckLimits off, the
    // same value is accepted.
    EXPECT_FALSE(value->SetAsReal(11));
    EXPECT_EQ(scope.Reports.size(), 1u);
    value->CheckLimits = false;
    EXPECT_TRUE(value->SetAsReal(11));
    value->CheckLimits = true;
    // A copy keeps the definition.
    TUniversalList other;
    TUniversalObject* copy = other.AddClone(o, true, false, 0);
    auto* copied = static_cast<TPr_Double_Short*>(copy->ShortPropList()->Items(0));
    // The clone points to the same definition object, not to a copy of it.
    EXPECT_EQ(copied->Definition(), def);
    // Once the definition is gone, no value refers to it any more.
    o->LongProps()->Clear();
    EXPECT_EQ(value->Definition(), nullptr);
    EXPECT_EQ(copied->Definition(), nullptr);
    EXPECT_TRUE(copied->SetAsReal(1000));
    // Freeing the source object leaves the clone in the other list detached as well.
    list.Clear();
    EXPECT_EQ(copied->Definition(), nullptr);
}

TEST(Properties, FactoriesAndRefusedKinds) {
    TStoreScope scope;
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    // A long pkError property comes out with id 999 and name Fehler, whatever id and name are
    // passed.
    TPropertyObject* error = o->LongProps()->AddNew(5, "egal", pkError);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Id(), 999);
    EXPECT_EQ(error->Name, "Fehler");
    // These kinds are refused quietly in both forms, with no report.
    for (uint8_t kind : {24, 25, 26, 40}) {
        EXPECT_EQ(o->ShortProps()->AddNew(nullptr, kind), nullptr) << int(kind);
        EXPECT_EQ(o->LongProps()->AddNew(1, "", kind), nullptr) << int(kind);
    }
    EXPECT_EQ(o->ShortProps()->Count(), 0);
    EXPECT_TRUE(scope.Reports.empty());
    const std::string refusal =
        "Die angeforderte Eigenschaftsart wird nicht unterstützt.\r\nBeim Erzeugen eines "
        "Eigenschaftswertes vom Typ pkError ist ein Fehler aufgetreten.";
    // A short pkError is refused with a report. With messages off, the same refusal is thrown as
    // EUniListError carrying the text.
    EXPECT_EQ(o->ShortProps()->AddNew(nullptr, pkError), nullptr);
    EXPECT_EQ(scope.LastText(), refusal);
    scope.Messages(false);
    try {
        o->ShortProps()->AddNew(nullptr, pkError);
        FAIL();
    } catch (const EUniListError& e) {
        EXPECT_EQ(std::string(e.what()), refusal);
    }
    EXPECT_EQ(o->ShortProps()->Count(), 0);
    // Every other kind has both forms.
    for (uint8_t kind = 0; kind <= 31; ++kind) {
        if (kind == 22 || (kind >= 24 && kind <= 26)) continue;
        TPropertyObject_Short* s = o->ShortProps()->AddNew(nullptr, kind);
        ASSERT_NE(s, nullptr) << int(kind);
        EXPECT_EQ(s->Kind(), kind);
        TPropertyObject* l = o->LongProps()->AddNew(kind, "", kind);
        ASSERT_NE(l, nullptr) << int(kind);
        EXPECT_EQ(l->Kind(), kind);
    }
}

TEST(Properties, FlagsAttributesRightsAndNames) {
    TPr_Double_Short p(nullptr, nullptr);
    // A property built without an owner or definition starts out new and changed.
    EXPECT_TRUE(p.IsNew());
    EXPECT_TRUE(p.IsChanged());
    p.SetAttribute(1, 0);
    // Attribute value 0 creates no attribute table.
    EXPECT_EQ(p.AttributeTable(), nullptr);
    p.ClearChanges();
    // After ClearChanges, filter 33 matches and 0 does not. Once the property is changed, 11 and
    // 21 match while 10 and 12 do not.
    EXPECT_TRUE(p.MatchesChangeFilter(33));
    EXPECT_FALSE(p.MatchesChangeFilter(0));
    p.SetChanged(true);
    EXPECT_FALSE(p.MatchesChangeFilter(10));
    EXPECT_TRUE(p.MatchesChangeFilter(11));
    EXPECT_TRUE(p.MatchesChangeFilter(21));
    EXPECT_FALSE(p.MatchesChangeFilter(12));
    p.ClearChanges();
    // A nonzero attribute creates a two-column table with the row 4, 17 and marks the property
    // changed.
    p.SetAttribute(4, 17);
    ASSERT_NE(p.AttributeTable(), nullptr);
    EXPECT_EQ(p.AttributeTable()->ColumnCount(), 2);
    EXPECT_EQ(p.AttributeTable()->Rows(0)->Values(), (std::vector<int32_t>{4, 17}));
    EXPECT_TRUE(p.IsChanged());
    p.RightsBit = 40;
    // With the rights bit at 40, even -1 answers false.
    EXPECT_FALSE(p.HasRight(-1));
    p.RightsBit = 3;
    EXPECT_TRUE(p.HasRight(1 << 3));
    // 1.0 + 1e-16 rounds to 1.0 in double arithmetic, so the comparison answers equal.
    EXPECT_EQ(UniCompareDouble(1.0, 1.0 + 1e-16), 0);
    // Kind 26 has no name, matching its refusal above, while 142 and 31 map to names.
    EXPECT_EQ(UniPropertyKindName(142), "pkDouble");
    EXPECT_EQ(UniPropertyKindName(26), "");
    EXPECT_EQ(UniPropertyKindName(31), "pkWideString");
    EXPECT_EQ(UniCharNLength(7), 100);
    EXPECT_EQ(UniCharNLength(8), 0);
}
