// Number lists: order, duplicates, events, sorting, stream blocks.
#include "dataobjects/UniStreamIO.h"
#include "tests/dataobjects/StoreTestSupport.h"

TEST(NumberLists, SortedAddKeepsOrderAndPutsEqualValuesAfter) {
    TIntegerList list;
    for (int v : {1, 5, 9}) list.Add(v);
    list.SetSorted(true);
    list.Add(5);
    EXPECT_EQ(list.Values(), (std::vector<int32_t>{1, 5, 5, 9}));
    list.Add(0);
    list.Add(10);
    EXPECT_EQ(list.Values(), (std::vector<int32_t>{0, 1, 5, 5, 9, 10}));

    TDoubleList d;
    d.Add(10);
    d.Add(8);
    d.SetSorted(true);
    EXPECT_EQ(d.Values(), (std::vector<double>{8, 10}));
}

TEST(NumberLists, DuplicatesRefusedAndRemoved) {
    TDoubleList d;
    for (double v : {3.0, 1.0, 3.0, 2.0}) d.Add(v);
    // Turning duplicates off removes repeats that are already there and keeps each first
    // occurrence, so 3, 1, 3, 2 becomes 3, 1, 2.
    d.SetAllowDuplicates(false);
    EXPECT_EQ(d.Values(), (std::vector<double>{3, 1, 2}));
    // A refused Add answers false and leaves the count at 3.
    EXPECT_FALSE(d.Add(1.0));
    EXPECT_EQ(d.Count(), 3);
    // Remove answers the index the value had, which is 1 for 1.0, and answers -1 for a value not
    // in the list.
    EXPECT_EQ(d.Remove(1.0), 1);
    EXPECT_EQ(d.Remove(7.0), -1);

    TIntegerList i;
    i.SetAllowDuplicates(false);
    EXPECT_TRUE(i.Add(4));
    EXPECT_FALSE(i.Add(4));

    TIntegerDoubleList pairs;
    pairs.Add(2, 1.5);
    pairs.Add(1, 2.5);
    pairs.Add(2, 9.0);
    // Pairs count as duplicates by key here. (2, 9.0) is dropped although its value differs, and
    // the earlier (2, 1.5) stays.
    pairs.SetAllowDuplicates(false);
    ASSERT_EQ(pairs.Count(), 2);
    TIntDblEntry e;
    EXPECT_TRUE(pairs.Items(0, e));
    EXPECT_EQ(e.Key, 2);
    EXPECT_EQ(e.Value, 1.5);
    // Sorting pairs orders them by key, so key 1 moves ahead of key 2.
    pairs.SetSorted(true);
    pairs.Items(0, e);
    EXPECT_EQ(e.Key, 1);
}

TEST(NumberLists, ShellSortSortsEveryPermutationOfFive) {
    std::vector<int32_t> values{5, 1, 4, 2, 3};
    // std::next_permutation walks orders lexicographically from the sorted one, so sorting first
    // makes the loop visit all 120 orders of five values.
    std::sort(values.begin(), values.end());
    do {
        TIntegerList list;
        for (int32_t v : values) list.Add(v);
        list.Sort();
        EXPECT_EQ(list.Values(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    } while (std::next_permutation(values.begin(), values.end()));
}

TEST(NumberLists, IntegerListEvents) {
    std::vector<std::string> log; // declared first: the list's destructor still reports deletes
    bool allow = true;
    TIntegerList list;
    list.OnChange = [&](TIntegerList* l) { log.push_back("change " + std::to_string(l->Count())); };
    list.OnAdd = [&](TIntegerList*, int32_t i) { log.push_back("add " + std::to_string(i)); };
    list.OnDelete = [&](TIntegerList*, int32_t i, bool& ok) {
        log.push_back("delete " + std::to_string(i));
        ok = allow;
    };
    // The change event fires before the value is stored and reports count 0. The add event then
    // reports index 0.
    list.Add(7);
    EXPECT_EQ(log, (std::vector<std::string>{"change 0", "add 0"}));
    log.clear();
    allow = false;
    // Because the handler sets ok to false, Delete answers false and keeps the item.
    EXPECT_FALSE(list.Delete(0));
    EXPECT_EQ(list.Count(), 1);
    list.Add(8);
    log.clear();
    list.Clear(); // permission ignored
    EXPECT_EQ(list.Count(), 0);
    // Clear reports each index, 0 then 1, through OnDelete and empties the list even though the
    // handler refuses.
    EXPECT_EQ(log, (std::vector<std::string>{"delete 0", "delete 1"}));
    allow = true;
    list.Add(1);
    log.clear();
    EXPECT_TRUE(list.SetItem(0, 1)); // equal value: nothing
    EXPECT_TRUE(log.empty());
    // Only a real change of value fires an event, and it is the change event with count 1, not an
    // add.
    EXPECT_TRUE(list.SetItem(0, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"change 1"}));
    log.clear();
    TIntegerList other;
    other.Add(3);
    other.Add(4);
    list.Assign(&other); // deletes and adds, no change event
    EXPECT_EQ(log, (std::vector<std::string>{"delete 0", "add 0", "add 1"}));
    EXPECT_TRUE(list.Equals(&other));
}

TEST(NumberLists, MoveAndIndexChecks) {
    TStoreScope scope;
    TIntegerList list;
    for (int v : {1, 2, 3, 4}) list.Add(v);
    // Move takes the item out of index 0 and puts it at index 3, so 2, 3 and 4 shift down.
    EXPECT_TRUE(list.Move(0, 3));
    EXPECT_EQ(list.Values(), (std::vector<int32_t>{2, 3, 4, 1}));
    // With four items the highest index is 3, so 4 is refused and reported with both numbers.
    EXPECT_FALSE(list.Move(0, 4));
    EXPECT_EQ(scope.LastText(),
              "Der angegebene Index liegt außerhalb der Grenzwerte.  -  Index: 4, Maximal möglicher Wert: 3");
    // Reading past the end answers 0 instead of failing.
    EXPECT_EQ(list.Items(9), 0);
}

TEST(NumberLists, TwoDimensionalRowsLengthAndSort) {
    TStoreScope scope;
    TDoubleList2D table(3);
    TDoubleList shortRow;
    shortRow.Add(1);
    shortRow.Add(2);
    // The table was built for 3 columns, so a row of 2 values is refused with nullptr and is not
    // stored.
    EXPECT_EQ(table.Add(&shortRow), nullptr);
    EXPECT_EQ(scope.LastText(),
              "Das gegebene Listenelement hat nicht die richtige Länge! ( 3 Spalten sind erforderlich)");
    EXPECT_EQ(table.Count(), 0);

    TIntegerList2D ints(2);
    for (auto [a, b] : {std::pair{3, 30}, {1, 10}, {2, 20}}) {
        TIntegerList row;
        row.Add(a);
        row.Add(b);
        ASSERT_NE(ints.Add(&row), nullptr);
    }
    // The first argument is the value and the second the column. 20 sits in column 1 of the third
    // row added, which gives 2. A two-column table has no column 2, which gives -1.
    EXPECT_EQ(ints.FindRowByColumn(20, 1), 2);
    EXPECT_EQ(ints.FindRowByColumn(20, 2), -1);
    // Sorting orders rows by the first column, so (3,30), (1,10), (2,20) become (1,10), (2,20),
    // (3,30).
    ints.SetSorted(true);
    EXPECT_EQ(ints.Rows(0)->Values(), (std::vector<int32_t>{1, 10}));
    EXPECT_EQ(ints.Rows(2)->Values(), (std::vector<int32_t>{3, 30}));
    ints.SortByColumn(1);
    EXPECT_EQ(ints.Rows(0)->Items(1), 10);
    TIntegerList dup;
    dup.Add(2);
    dup.Add(20);
    // IndexOf compares row contents, so a separate list holding 2, 20 matches row 1.
    EXPECT_EQ(ints.IndexOf(&dup), 1);
    ints.SetAllowDuplicates(false);
    EXPECT_EQ(ints.Add(&dup), nullptr);
}

TEST(NumberLists, BlockSizesAndRoundTrips) {
    TIntegerList2D table(3);
    for (int r = 0; r < 2; ++r) {
        TIntegerList* row = table.AddRow();
        row->SetItem(0, r + 1);
        row->SetItem(2, -r);
    }
    table.SetAllowDuplicates(false);
    // The stream written with the flag set is 3 bytes longer than this StreamSize estimate.
    EXPECT_EQ(table.StreamSize(), 42);
    TMemoryStream s;
    table.WriteToStream(s, true);
    EXPECT_EQ(s.Size(), 45);
    s.Rewind();
    // The leading byte is consumed before ReadFromStream, which then takes the rest up to the end.
    EXPECT_EQ(UniReadByte(s), 22);
    TIntegerList2D back(1);
    // Reading takes the column count and the duplicate switch from the stream, so the 1-column
    // list comes back with 3 columns and duplicates off.
    back.ReadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(back.ColumnCount(), 3);
    EXPECT_FALSE(back.AllowDuplicates());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Rows(1)->Values(), table.Rows(1)->Values());
    // A column count that the rows read do not hold: the estimate counts what the rows hold.
    TMemoryStream odd;
    // The block claims 0x7FFFFFF0 columns, but the one row that follows holds no values.
    UniWriteValue<int32_t>(odd, 0x7FFFFFF0);
    UniWriteByte(odd, 0);
    UniWriteByte(odd, 1);
    UniWriteValue<int32_t>(odd, 1);
    UniWriteByte(odd, 21);
    UniWriteValue<int32_t>(odd, 0);
    odd.Rewind();
    TDoubleList2D wide(1);
    wide.ReadFromStream(odd);
    ASSERT_EQ(wide.Count(), 1);
    // The 13-byte estimate follows what the row read holds, so the huge claimed column count does
    // not enter it.
    EXPECT_EQ(wide.StreamSize(), 8 + 5);

    TIntegerDoubleList pairs;
    pairs.Add(5, 2.5);
    EXPECT_EQ(pairs.StreamSize(), 17);
    TMemoryStream p;
    pairs.WriteToStream(p, true);
    // The written pair block is 4 bytes longer than its 17-byte estimate. Reading from position 1,
    // past the first byte, still recovers key 5 and value 2.5.
    EXPECT_EQ(p.Size(), 21);
    p.SetPosition(1);
    TIntegerDoubleList pairsBack;
    pairsBack.ReadFromStream(p);
    TIntDblEntry e;
    pairsBack.Items(0, e);
    EXPECT_EQ(e.Key, 5);
    EXPECT_EQ(e.Value, 2.5);

    // A reading list applies its own switches and appends.
    TMemoryStream ints(std::vector<uint8_t>{3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    // The bytes hold count 3 and then values 2, 2, 3 as little-endian 32-bit integers. The list's
    // own duplicate switch drops the second 2.
    TIntegerList noDup;
    noDup.SetAllowDuplicates(false);
    noDup.ReadFromStream(ints);
    EXPECT_EQ(noDup.Values(), (std::vector<int32_t>{2, 3}));
}

TEST(NumberLists, TruncatedBlocksLeaveTheListEmptyWithTheListText) {
    struct Row {
        const char* Name;
        std::function<void(TMemoryStream&)> Read;
        std::vector<uint8_t> Bytes;
        std::string Text;
    };
    // Each row pairs a reader with a block whose data ends before what it claims, and gives the
    // text the list reports for it.
    const std::vector<Row> rows = {
        {"integers claiming 10",
         [](TMemoryStream& s) {
             TIntegerList l;
             l.Add(1);
             // The count claims 10 values but only 4 follow. The value added before reading is
             // gone afterwards, so a failed read leaves the list empty.
             l.ReadFromStream(s);
             EXPECT_EQ(l.Count(), 0);
         },
         {10, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0},
         "Beim Laden des Memory-Streams der IntegerListe ist ein Fehler aufgetreten."},
        {"doubles huge count",
         [](TMemoryStream& s) {
             TDoubleList l;
             // The count is 0x7FFFFFFF, with only three bytes after it.
             l.ReadFromStream(s);
             EXPECT_EQ(l.Count(), 0);
         },
         {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3},
         "Beim Laden des Memory-Streams der DoubleListe ist ein Fehler aufgetreten."},
        {"pairs truncated",
         [](TMemoryStream& s) {
             TIntegerDoubleList l;
             // The count 1 and the 4-byte key 5 are present, but the double value is not.
             l.ReadFromStream(s);
             EXPECT_EQ(l.Count(), 0);
         },
         {1, 0, 0, 0, 5, 0, 0, 0},
         "Beim Laden des Memory-Streams der IntegerDoubleListe ist ein Fehler aufgetreten."},
        {"2D without rows",
         [](TMemoryStream& s) {
             TIntegerList2D l(2);
             l.ReadFromStream(s);
             EXPECT_EQ(l.Count(), 0);
         },
         {2, 0, 0, 0, 0, 1, 5, 0, 0, 0},
         "Beim Laden des Memory-Streams der IntegerListe2D ist ein Fehler aufgetreten."},
        {"2D row truncated keeps the row text",
         [](TMemoryStream& s) {
             TDoubleList2D l(1);
             // A row that fails to read raises the row list's text (DoubleListe), not the 2D
             // list's text.
             l.ReadFromStream(s);
             EXPECT_EQ(l.Count(), 0);
         },
         {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 24, 1, 0, 0, 0, 1},
         "Beim Laden des Memory-Streams der DoubleListe ist ein Fehler aufgetreten."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TStoreScope scope;
        // With messages off, a failed read throws EUniListReadError carrying the text.
        scope.Messages(false);
        TMemoryStream s(row.Bytes);
        try {
            row.Read(s);
            ADD_FAILURE() << "no exception";
        } catch (const EUniListReadError& e) {
            EXPECT_EQ(std::string(e.what()), row.Text);
        }
        // With messages on, the same bytes are read without an exception, and the text goes to the
        // scope's reports instead.
        scope.Messages(true);
        TMemoryStream again(row.Bytes);
        row.Read(again);
        EXPECT_EQ(scope.LastText(), row.Text);
    }
}
