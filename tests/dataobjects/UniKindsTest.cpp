// Property kinds: limits, conversions, comparisons, display texts, copies.
#include <cmath>

#include "dataobjects/UniStreamIO.h"
#include "tests/dataobjects/StoreTestSupport.h"

// Each numeric kind has default limits, and a refusal comes in one of two forms. A value the
// storage type cannot hold is refused silently. A value that fits the type but lies outside the
// limits is refused with a message. The last block turns the messages off.
TEST(NumericKinds, DefaultLimitsAndRefusals) {
    // The scope gathers the messages the properties report; Reports counts them and LastText gives
    // the latest one.
    TStoreScope scope;
    TPr_LongInt longInt(1, nullptr, "n");
    // The long-integer minimum is one above INT32_MIN, so INT32_MIN itself is refused with a
    // message; both numbers in the message carry three decimals.
    EXPECT_EQ(longInt.Minimum(), -2147483647);
    EXPECT_FALSE(longInt.SetValue(INT32_MIN));
    EXPECT_EQ(scope.LastText(),
              "Der neue Wert (-2147483648.000) ist kleiner als der minimal erforderliche Wert von "
              "-2147483647.000. Der Wert wird nicht übernommen.");
    // A refused value leaves the stored value at its initial 0.
    EXPECT_EQ(longInt.Value(), 0);

    TPr_Byte byte(1, nullptr, "b");
    // The count is taken now so the next check can prove that the pre-check added no message.
    const size_t before = scope.Reports.size();
    EXPECT_FALSE(byte.SetAsInteger(300)); // pre-check: no message
    EXPECT_EQ(scope.Reports.size(), before);
    EXPECT_TRUE(byte.SetMaxAsInteger(150));
    // With the maximum lowered to 150, 200 fits the byte type but not the limit, so this refusal
    // does report.
    EXPECT_FALSE(byte.SetAsInteger(200));
    EXPECT_EQ(scope.LastText(),
              "Der neue Wert (200.000) ist größer als der maximal zulässige Wert von 150.000. "
              "Der Wert wird nicht übernommen.");
    // The maximum itself is accepted: the limits are inclusive.
    EXPECT_TRUE(byte.SetAsInteger(150));
    EXPECT_EQ(byte.GetDisplayText(), "150");

    TPr_SmallInt small(1, nullptr, "s");
    EXPECT_EQ(small.Minimum(), -32768);
    EXPECT_EQ(small.Maximum(), 32767);
    EXPECT_FALSE(small.SetAsInteger(40000));

    TPr_Double dbl(1, nullptr, "d");
    // The double limits are asymmetric, -1.6e307 and 1.7e307, and lie well inside the range of
    // double.
    EXPECT_EQ(dbl.Minimum(), -1.6e307);
    EXPECT_EQ(dbl.Maximum(), 1.7e307);
    dbl.SetValue(3);
    // A minimum above the current value 3 is refused with an error-type message, and a maximum
    // below it is refused the same way.
    EXPECT_FALSE(dbl.SetMinimum(5));
    EXPECT_EQ(scope.LastText(), UniText::MinAboveValue);
    EXPECT_EQ(scope.Reports.back().Type, umtError);
    EXPECT_FALSE(dbl.SetMaximum(2));
    EXPECT_EQ(scope.LastText(), UniText::MaxBelowValue);
    // The arguments are value, minimum and maximum; a minimum of 10 above a maximum of 1 refuses
    // the whole call, so value and minimum keep their old values.
    EXPECT_FALSE(dbl.SetValueAndLimits(5, 10, 1));
    EXPECT_EQ(scope.LastText(), "Der neue Maximalwert ist kleiner als der neue Minimalwert!");
    EXPECT_EQ(dbl.Value(), 3);
    EXPECT_EQ(dbl.Minimum(), -1.6e307);
    // Ordered limits 1..10 with the value 5 are taken together.
    EXPECT_TRUE(dbl.SetValueAndLimits(5, 1, 10));
    EXPECT_EQ(dbl.GetMinAsReal(), 1);

    TPr_Single single(1, nullptr, "f");
    // The single maximum 3.4e37 lies a decade below the float type's own limit near 3.4e38.
    EXPECT_EQ(single.Maximum(), static_cast<float>(3.4e37));
    EXPECT_FALSE(single.SetAsReal(3.5e38)); // pre-check, silent
    const size_t n = scope.Reports.size();
    // NaN is refused silently as well; the unchanged count proves it.
    EXPECT_FALSE(single.SetAsReal(std::nan("")));
    EXPECT_EQ(scope.Reports.size(), n);
    EXPECT_FALSE(single.SetAsReal(3.4e38)); // passes the pre-check, refused by the maximum
    EXPECT_EQ(scope.Reports.size(), n + 1);

    TPr_Cardinal cardinal(1, nullptr, "c");
    // Cardinal covers the full unsigned 32-bit range, so 4000000000, which lies above INT32_MAX,
    // is stored and shown unchanged.
    EXPECT_EQ(cardinal.Maximum, 4294967295u);
    EXPECT_TRUE(cardinal.SetValueAndLimits(4000000000u, 0, 4294967295u));
    EXPECT_EQ(cardinal.GetDisplayText(), "4000000000");
    // Limits given in reverse order (5 above 2) are refused here too.
    EXPECT_FALSE(cardinal.SetValueAndLimits(1, 5, 2));

    // With the range switch off every refusal is silent.
    scope.Reports.clear();
    // The switch is global: refusals still return false, but no report reaches the scope.
    UniRangeErrorsAsMessages = false;
    EXPECT_FALSE(longInt.SetValue(INT32_MIN));
    EXPECT_FALSE(dbl.SetMinimum(50));
    EXPECT_FALSE(dbl.SetValueAndLimits(5, 10, 1));
    EXPECT_TRUE(scope.Reports.empty());
}

// Single and money values report false when the stored value differs from the real number given,
// yet they keep the rounded result.
TEST(NumericKinds, SingleAndMoneyConversions) {
    TStoreScope scope;
    TPr_Single single(1, nullptr, "f");
    // 0.1 has no exact float form, so the nearest float is stored and the call answers false.
    EXPECT_FALSE(single.SetAsReal(0.1));
    EXPECT_EQ(single.Value(), 0.1f);
    // The display shows that float with 15 significant digits, not the 0.1 that was given.
    EXPECT_EQ(single.GetDisplayText(), "0.100000001490116");
    // 0.5 is exact in float, so the call succeeds.
    EXPECT_TRUE(single.SetAsReal(0.5));

    TPr_Money money(1, nullptr, "m");
    // Money is held as an integer count of ten-thousandths.
    EXPECT_EQ(money.Minimum(), -9100000000000000000LL);
    EXPECT_FALSE(money.SetAsReal(0.03125)); // 312.5 ten-thousandths, halves to even
    // 312.5 ten-thousandths round to the even 312, so GetAsReal reads back 0.0312.
    EXPECT_EQ(money.Value(), 312);
    EXPECT_EQ(money.GetAsReal(), 0.0312);
    EXPECT_FALSE(money.SetAsReal(0.03135)); // 313.5 -> 314
    EXPECT_EQ(money.Value(), 314);
    // 1.25 is exactly 12500 ten-thousandths, so no rounding happens and the call answers true.
    EXPECT_TRUE(money.SetAsReal(1.25));
    // The display drops trailing zeros after the separator.
    EXPECT_EQ(money.GetDisplayText(), "1.25");
    const size_t n = scope.Reports.size();
    // 922337203685478 × 10000 exceeds the int64 maximum of 9223372036854775807, so the value is
    // refused silently and 12500 stays.
    EXPECT_FALSE(money.SetAsReal(922337203685478.0));
    EXPECT_EQ(scope.Reports.size(), n);
    EXPECT_EQ(money.Value(), 12500);
    // The display follows the global decimal separator.
    UniFormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(money.GetDisplayText(), "1,25");
}

TEST(NumericKinds, CompareAssignValueAndDisplay) {
    TStoreScope scope;
    TPr_Double_Short zero(nullptr, nullptr), tiny(nullptr, nullptr), big(nullptr, nullptr),
        bigger(nullptr, nullptr);
    tiny.SetValue(5e-16);
    big.SetValue(1e20);
    bigger.SetValue(1e20 + 16384);
    // 5e-16 against zero compares as equal, so very small differences count as none.
    EXPECT_EQ(zero.Compare(&tiny), 0);
    // 1e20 + 16384 is the next double above 1e20, and Compare still tells the two apart in both
    // directions.
    EXPECT_EQ(bigger.Compare(&big), 1);
    EXPECT_EQ(big.Compare(&bigger), -1);
    TPr_Boolean_Short flag(nullptr, nullptr);
    // -2 marks kinds that cannot be compared.
    EXPECT_EQ(big.Compare(&flag), -2);
    TPr_Double longForm(1, nullptr, "");
    // A long-form double compared even with itself answers -2.
    EXPECT_EQ(longForm.Compare(&longForm), -2);

    TPr_LongInt_Short seven(nullptr, nullptr);
    seven.SetValue(7);
    TPr_Double_Short target(nullptr, nullptr);
    // AssignValue converts between numeric kinds: the long integer 7 becomes 7.0.
    EXPECT_TRUE(target.AssignValue(&seven));
    EXPECT_EQ(target.Value(), 7.0);
    // A boolean source is refused by a double.
    EXPECT_FALSE(target.AssignValue(&flag));
    TPr_Byte_Short byte(nullptr, nullptr);
    EXPECT_FALSE(byte.AssignValue(&target)); // integer kinds take only integer kinds
    EXPECT_TRUE(byte.AssignValue(&seven));
    EXPECT_EQ(byte.Value(), 7);

    flag.SetValue(true);
    TPr_Boolean_Short off(nullptr, nullptr);
    // A boolean shows "Ja" or "Nein", and true sorts above false.
    EXPECT_EQ(flag.GetDisplayText(), "Ja");
    EXPECT_EQ(off.GetDisplayText(), "Nein");
    EXPECT_EQ(flag.Compare(&off), 1);
    EXPECT_EQ(off.Compare(&flag), -1);
    TPr_Condition_Short condition(nullptr, nullptr);
    // Boolean and condition cannot be compared, yet a condition takes a boolean's value.
    EXPECT_EQ(flag.Compare(&condition), -2);
    EXPECT_TRUE(condition.AssignValue(&flag));
    EXPECT_TRUE(condition.GetValue());

    target.SetValue(-1234.5);
    // The double prints without trailing zeros and follows the separator set next.
    EXPECT_EQ(target.GetDisplayText(), "-1234.5");
    UniFormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(target.GetDisplayText(), "-1234,5");
    // The hook gets the formatted text by reference and may change it; it runs after the separator
    // has been applied.
    target.OnGetDisplayText() = [](TCustomPropertyObject*, std::string& text) { text += " mm"; };
    EXPECT_EQ(target.GetDisplayText(), "-1234,5 mm");
}

// A short value created from a long definition takes the definition's default and obeys its
// limits.
TEST(NumericKinds, ValuesFollowTheirDefinition) {
    TStoreScope scope;
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    // AddNew returns the base type, so it is cast to the kind that was asked for.
    auto* def = static_cast<TPr_Byte*>(o->LongProps()->AddNew(3, "b", pkByte));
    def->SetValueAndLimits(5, 2, 9);
    auto* value = static_cast<TPr_Byte_Short*>(o->ShortProps()->AddNew(def, pkByte));
    // LoadDefault copies the definition's value 5.
    value->LoadDefault();
    EXPECT_EQ(value->Value(), 5);
    // The definition's limits 2..9 apply to the value: 1 is refused and 9 is accepted.
    EXPECT_FALSE(value->SetAsInteger(1));
    EXPECT_TRUE(value->SetAsInteger(9));
    value->ClearChanges();
    // 10 is refused because it lies above the definition's maximum 9.
    EXPECT_FALSE(value->SetValue(10));
    EXPECT_FALSE(value->IsChanged()); // a refused value leaves the flags
}

TEST(TextKinds, CharactersLinksAndWideStrings) {
    TStoreScope scope;
    TPr_Char5 chars(1, nullptr, "c");
    // Char5 keeps only the first five characters.
    chars.SetValue("ABCDEFG");
    EXPECT_EQ(chars.GetValue(), "ABCDE");
    EXPECT_EQ(chars.Kind(), pkChar5);
    TPr_Text text(2, nullptr, "t");
    text.SetValue("Langer Text");
    // Assigning from a text truncates the same way: "Langer Text" becomes "Lange".
    EXPECT_TRUE(chars.AssignValue(&text));
    EXPECT_EQ(chars.GetValue(), "Lange");

    // Links copy without touching the changed flag; texts set it.
    TPr_Link a(3, nullptr, "a"), b(4, nullptr, "b");
    a.SetValue("Datei");
    // LinkType and the ids are plain fields, so setting them needs no call.
    a.LinkType = 2;
    a.LinkId1 = 7;
    b.ClearChanges();
    EXPECT_TRUE(b.AssignValue(&a));
    EXPECT_EQ(b.GetValue(), "Datei");
    EXPECT_EQ(b.LinkId1, 7);
    EXPECT_FALSE(b.IsChanged());
    TPr_Text t2(5, nullptr, "");
    t2.ClearChanges();
    EXPECT_TRUE(t2.AssignValue(&text));
    EXPECT_TRUE(t2.IsChanged());
    // A link refuses a plain text source.
    EXPECT_FALSE(a.AssignValue(&text));

    TPr_Link_Short l1(nullptr, nullptr), l2(nullptr, nullptr);
    l1.SetValue("a");
    l2.SetValue("b");
    EXPECT_EQ(l1.Compare(&l2), -1); // type 1 compares texts
    l1.LinkType = 2;
    // The mode comes from the object Compare is called on: l1 now compares ids, and both sets are
    // still zero.
    EXPECT_EQ(l1.Compare(&l2), 0); // ids equal
    l2.LinkId2 = 4;
    // l2's LinkId2 of 4 is above l1's 0, so l1 ranks lower.
    EXPECT_EQ(l1.Compare(&l2), -1);
    EXPECT_EQ(l2.Compare(&l1), 1); // type 1 again: by text

    TPr_Text_Short lower(nullptr, nullptr), upper(nullptr, nullptr);
    lower.SetValue("abc");
    upper.SetValue("ABC");
    // Lower case ranks before upper case, the opposite of plain ASCII byte order, and equal texts
    // give 0.
    EXPECT_EQ(lower.Compare(&upper), -1);
    EXPECT_EQ(upper.Compare(&lower), 1);
    EXPECT_EQ(lower.Compare(&lower), 0);

    TPr_WideString_Short wide(nullptr, nullptr);
    wide.SetValue(u"Stütze €");
    // The display text is a single-byte string with one byte per character, as the escapes show.
    EXPECT_EQ(wide.GetDisplayText(), "St\xFCtze \x80");
    TPr_Text_Short notWide(nullptr, nullptr);
    // A wide string takes only wide-string sources.
    EXPECT_FALSE(wide.AssignValue(&notWide));
}

// Links take type, ids and text from a long or a short link; wide strings take the text
// from a long or a short wide string.
TEST(TextKinds, LinksAndWideStringsTakeValuesFromBothForms) {
    TStoreScope scope;
    TPr_Link longLink(1, nullptr, "l");
    longLink.SetValue("Lang");
    longLink.LinkType = 3;
    longLink.LinkId1 = 11;
    longLink.LinkId2 = 12;
    TPr_Link_Short shortLink(nullptr, nullptr);
    shortLink.SetValue("Kurz");
    shortLink.LinkType = 4;
    shortLink.LinkId1 = 21;
    shortLink.LinkId2 = 22;
    // The generic lambda checks that the text, the type and both ids arrive whatever form the
    // source and target have.
    auto expectLinkCopied = [](auto& target, const auto& source) {
        EXPECT_TRUE(target.AssignValue(&source));
        EXPECT_EQ(target.GetValue(), source.GetValue());
        EXPECT_EQ(target.LinkType, source.LinkType);
        EXPECT_EQ(target.LinkId1, source.LinkId1);
        EXPECT_EQ(target.LinkId2, source.LinkId2);
    };
    TPr_Link toLong(2, nullptr, "t");
    TPr_Link_Short toShort(nullptr, nullptr);
    expectLinkCopied(toLong, shortLink);
    expectLinkCopied(toShort, longLink);
    expectLinkCopied(toShort, shortLink);

    TPr_WideString longWide(3, nullptr, "w");
    longWide.SetValue(u"Träger");
    TPr_WideString_Short shortWide(nullptr, nullptr);
    shortWide.SetValue(u"Stütze");
    TPr_WideString wideTarget(4, nullptr, "x");
    EXPECT_TRUE(wideTarget.AssignValue(&shortWide));
    EXPECT_EQ(wideTarget.GetValue(), u"Stütze");
    TPr_WideString_Short shortTarget(nullptr, nullptr);
    EXPECT_TRUE(shortTarget.AssignValue(&longWide));
    EXPECT_EQ(shortTarget.GetValue(), u"Träger");
    EXPECT_TRUE(shortTarget.AssignValue(&shortWide));
    EXPECT_EQ(shortTarget.GetValue(), u"Stütze");
}

TEST(DateKinds, LimitsModesAndConversions) {
    TStoreScope scope;
    // Now becomes serial day 45000 plus 0.6 of a day plus 0.4 seconds.
    UniNowFunction = [] { return 45000.6 + 0.4 / 86400.0; }; // 14:24:00.4
    // The date separator replaces the slashes of the format when dates are shown.
    UniFormatSettings.ShortDateFormat = "dd/mm/yyyy";
    UniFormatSettings.DateSeparator = '.';

    TPr_Date date(1, nullptr, "d");
    // A new date defaults to today's whole day; the time part is dropped.
    EXPECT_EQ(date.Value, 45000.0);
    // -53689 is one day below the minimum, and the message shows both values as dates.
    EXPECT_FALSE(date.SetValue(-53689));
    EXPECT_EQ(scope.LastText(),
              "Der neue Wert (31.12.1752) ist kleiner als der minimal erforderliche Wert von "
              "01.01.1753. Der Wert wird nicht übernommen.");
    // The value 100 lies below the new minimum 200, so the whole call is refused.
    EXPECT_FALSE(date.SetValueAndLimits(100, 200, 300));

    TPr_DateTime dt(2, nullptr, "dt");
    // The default keeps today's time but not the 0.4 seconds: the value equals 45000.6 within
    // double precision.
    EXPECT_DOUBLE_EQ(dt.Value, 45000.6);
    const size_t n = scope.Reports.size();
    EXPECT_TRUE(dt.SetValue(-60000)); // mode 0 takes any value
    EXPECT_EQ(scope.Reports.size(), n);
    // Mode 4 enforces a minimum of -53688, and its message shows plain numbers with three
    // decimals, unlike the date kind.
    dt.Mode = 4;
    EXPECT_FALSE(dt.SetValue(-60000));
    EXPECT_EQ(scope.LastText(),
              "Der neue Wert (-60000.000) ist kleiner als der minimal erforderliche Wert von "
              "-53688.000. Der Wert wird nicht übernommen.");

    TPr_DateTime_Short source(nullptr, nullptr);
    source.SetValue(45000.75);
    TPr_Date_Short day(nullptr, nullptr);
    TPr_Time_Short time(nullptr, nullptr);
    // A date takes the whole part 45000 and a time the fraction 0.75.
    EXPECT_TRUE(day.AssignValue(&source));
    EXPECT_TRUE(time.AssignValue(&source));
    EXPECT_EQ(day.Value, 45000.0);
    EXPECT_EQ(time.Value, 0.75);
    // A date cannot take a time, while a date-time takes the time's 0.75 as it is.
    EXPECT_FALSE(day.AssignValue(&time));
    TPr_DateTime_Short back(nullptr, nullptr);
    EXPECT_TRUE(back.AssignValue(&time));
    EXPECT_EQ(back.Value, 0.75);
    // 0.75 of a day is 18:00:00.
    EXPECT_EQ(source.GetDisplayText(), "15.03.2023 18:00:00");
    EXPECT_EQ(day.GetDisplayText(), "15.03.2023");
}

TEST(DateKinds, LoadDefaultFollowsTheDefinition) {
    TStoreScope scope;
    UniNowFunction = [] { return 45000.75; }; // afternoon
    TUniversalList list;
    TUniversalObject* o = list.Add(1, 0, 0, "o");
    auto* def = static_cast<TPr_Time*>(o->LongProps()->AddNew(1, "t", pkTime));
    // The definition's value is 0.25, with limits 0 to 0.5.
    def->SetValueAndLimits(0.25, 0.0, 0.5);
    auto* value = static_cast<TPr_Time_Short*>(o->ShortProps()->AddNew(def, pkTime));
    value->LoadDefault();
    EXPECT_EQ(value->Value, 0.25); // bit 3 clear: the definition's value
    // Setting bit 3 makes LoadDefault use the clock's time of day, 0.75 here, which lies above the
    // definition's maximum.
    def->AttributeFlags = 1 << 3;
    value->LoadDefault();
    EXPECT_EQ(value->Value, 0.5); // the current time held to the maximum
}

TEST(StructuredKinds, TablesChoicesAndStreams) {
    TStoreScope scope;
    TPr_Table_Short table(nullptr, nullptr);
    // Rows added with false get their keys set by hand.
    table.AddRow(false)->SetRowKey(-1);
    table.AddRow(false)->SetRowKey(-2);
    table.Rows(1)->RowNumber = 7;
    // A row added with true gets -3 and 8, which follow from the keys -1 and -2 and the row number
    // 7, and is marked as changed.
    TRowPropertyList_Short* row = table.AddRow(true);
    EXPECT_EQ(row->RowKey, -3);
    EXPECT_EQ(row->RowNumber, 8);
    EXPECT_TRUE(row->IsChanged());
    TPr_Text_Short text(nullptr, nullptr);
    // The refused assignment leaves the table without rows.
    EXPECT_FALSE(table.AssignValue(&text));
    EXPECT_EQ(table.RowCount(), 0);

    TPr_Choose_Short choice(nullptr, nullptr);
    choice.ClearChanges();
    // Adding an item sets the changed flag.
    choice.Items.Add(3);
    EXPECT_TRUE(choice.IsChanged()); // a change of the items marks the property
    TPr_Choose_Short other(nullptr, nullptr);
    other.ClearChanges();
    EXPECT_TRUE(other.AssignValue(&choice));
    EXPECT_FALSE(other.IsChanged()); // the list copy fires no change
    EXPECT_EQ(other.Compare(&choice), 0);
    other.Items.Add(4);
    // With the items 3 and 4 against 3 alone, other compares as -1.
    EXPECT_EQ(other.Compare(&choice), -1);

    TPr_Image_Short image(nullptr, nullptr);
    // Setting no picture still leaves a picture object in place.
    image.SetPicture(nullptr);
    ASSERT_NE(image.GetPicture(), nullptr);
    TMemoryStream s;
    image.WriteToStream(s, 16);
    EXPECT_EQ(s.Bytes().back(), 0xFF); // size -1 alone
    // The expected size adds the field widths 2, 4, 1, 1, 8, 2, 4, 1 and 4, which come to 27
    // bytes.
    EXPECT_EQ(s.Size(), 2 + 4 + 1 + 1 + 8 + 2 + 4 + 1 + 4);

    // Structured kinds show a fixed name instead of their contents.
    EXPECT_EQ(table.GetDisplayText(), "Tabelle");
    EXPECT_EQ(choice.GetDisplayText(), "Auswahleigenschaft");
    EXPECT_EQ(image.GetDisplayText(), "Image");
    TPr_GraphicLink_Short graphic(nullptr, nullptr);
    EXPECT_EQ(graphic.GetDisplayText(), "Grafikverknüpfung");
    TPr_MultiList_Short multi(nullptr, nullptr);
    EXPECT_EQ(multi.GetDisplayText(), "Multiliste");
    TPr_Error error(nullptr);
    error.ErrText2 = "zweiter";
    // An error shows its ErrText2.
    EXPECT_EQ(error.GetDisplayText(), "zweiter");
}

TEST(StructuredKinds, EmptyStreamSurvivesOnlyInTheLongForm) {
    TStoreScope scope;
    TMemoryStream empty;
    TPr_Stream longForm(1, nullptr, "s");
    longForm.SetStream(&empty);
    TPr_Stream_Short shortForm(nullptr, nullptr);
    shortForm.SetStream(&empty);
    TMemoryStream bytes;
    // Both forms are written into one stream, one after the other.
    longForm.WriteToStream(bytes, 16);
    shortForm.WriteToStream(bytes, 16);
    bytes.Rewind();
    TPr_Stream longBack(0, nullptr, "");
    TPr_Stream_Short shortBack(nullptr, nullptr);
    // Each record starts with two bytes that ReadFromStream does not read, so they are skipped by
    // hand.
    UniReadByte(bytes);
    UniReadByte(bytes);
    longBack.ReadFromStream(bytes, 16);
    UniReadByte(bytes);
    UniReadByte(bytes);
    shortBack.ReadFromStream(bytes, 16);
    // Nothing left over means each reader consumed exactly its own record.
    EXPECT_EQ(bytes.Remaining(), 0);
    ASSERT_NE(longBack.GetStream(), nullptr);
    EXPECT_EQ(longBack.GetStream()->Size(), 0);
    // The long form brings back an empty stream object, while the short form brings back none.
    EXPECT_EQ(shortBack.GetStream(), nullptr);
}

// The size estimate of a short table follows the rows it holds: a large first row among many
// small ones neither inflates it nor overflows it.
TEST(StructuredKinds, TableEstimateFollowsTheRowsHeld) {
    TStoreScope scope;
    TPr_Table_Short table(nullptr, nullptr);
    // One row holds 1200000 bytes and 2000 rows are empty.
    const TMemoryStream big(std::vector<uint8_t>(1200000, 7));
    TRowPropertyList_Short* first = table.AddRow(false);
    first->AddNew(nullptr, pkStream);
    static_cast<TPr_Stream_Short*>(first->Items(0))->SetStream(&big);
    for (int i = 0; i < 2000; ++i) table.AddRow(false);
    TMemoryStream written;
    table.WriteToStream(written, 16);
    const int32_t estimate = table.StreamSize();
    EXPECT_GT(estimate, 1200000);
    // Scaling the first row by all 2001 rows would give about 2.4e9, above INT32_MAX; the estimate
    // must instead stay below twice the size actually written.
    EXPECT_LT(estimate, int32_t(written.Size()) * 2);
}

TEST(StructuredKinds, MultiListWritesOnlyThePresentLists) {
    TStoreScope scope;
    TPr_MultiList_Short multi(nullptr, nullptr);
    // Doubles() creates the list when it is first used, while the IfAny getters answer null for a
    // list that is absent.
    multi.Doubles()->Add(1.5);
    TMemoryStream s;
    multi.WriteToStream(s, 16);
    const TStreamBytes& bytes = s.Bytes();
    // ... the double-list block (marker 24, count 1, the value) and then the end byte 26.
    ASSERT_GE(bytes.size(), 15u);
    // The last 14 bytes are 1 marker, 4 count, 8 value and 1 end byte.
    EXPECT_EQ(bytes[bytes.size() - 14], UniMarkDoubleList);
    EXPECT_EQ(bytes.back(), 26);
    // Position 2 skips the record's two leading bytes.
    s.SetPosition(2);
    TPr_MultiList_Short back(nullptr, nullptr);
    back.ReadFromStream(s, 16);
    EXPECT_EQ(s.Remaining(), 0);
    ASSERT_NE(back.DoublesIfAny(), nullptr);
    EXPECT_EQ(back.DoublesIfAny()->Values(), (std::vector<double>{1.5}));
    // Lists that were never written stay absent after reading.
    EXPECT_EQ(back.ObjectsIfAny(), nullptr);
    EXPECT_EQ(back.IntegersIfAny(), nullptr);
    EXPECT_EQ(back.Integers2DIfAny(), nullptr);
    EXPECT_EQ(back.IntegerDoublesIfAny(), nullptr);
}

TEST(StructuredKinds, TableRowsCopyWithTheirFlags) {
    TStoreScope scope;
    TPr_Table_Short source(nullptr, nullptr);
    TRowPropertyList_Short* row = source.AddRow(true);
    row->ClearChanges();
    row->SetMarked(true);
    row->RowIndex = 4;
    row->AddNew(nullptr, pkDouble)->SetId(3);
    source.TableInt16 = 12;
    TPr_Table_Short copy(nullptr, nullptr);
    copy.AddRow(false);
    copy.AddRow(false);
    // The copy's two rows are replaced by the source's single row.
    ASSERT_TRUE(copy.AssignValue(&source));
    ASSERT_EQ(copy.RowCount(), 1);
    EXPECT_EQ(copy.Rows(0)->RowKey, -1);
    EXPECT_EQ(copy.Rows(0)->RowIndex, 4);
    EXPECT_TRUE(copy.Rows(0)->IsMarked());
    // The copied row keeps the source's flags: marked, and not new since ClearChanges.
    EXPECT_FALSE(copy.Rows(0)->IsNew());
    EXPECT_EQ(copy.Rows(0)->Count(), 1);
    EXPECT_EQ(copy.TableInt16, 12);
    // Filter 32 matches a table that holds a marked row; ClearChanges removes that mark.
    EXPECT_TRUE(copy.MatchesChangeFilter(32)); // a marked row
    copy.ClearChanges();
    EXPECT_FALSE(copy.MatchesChangeFilter(32));
}

// Every kind, long or short, hands its display text to the display hook.
TEST(PropertyKinds, DisplayTextPassesThroughTheHook) {
    TStoreScope scope;
    TPr_Text text(1, nullptr, "t");
    text.SetValue("Wert");
    TPr_Text_Short shortText(nullptr, nullptr);
    shortText.SetValue("kurz");
    TPr_WideString_Short wide(nullptr, nullptr);
    wide.SetValue(u"Stütze");
    TPr_Boolean flag(2, nullptr, "b");
    TPr_Cardinal_Short count(nullptr, nullptr);
    count.Value = 7;
    TPr_Table table(3, nullptr, "tab");
    TPr_Choose_Short choice(nullptr, nullptr);
    TPr_Error error(nullptr);
    error.ErrText2 = "Fehler";
    // A plain property of text kind shows an empty text.
    TPropertyObject plain(4, pkText, nullptr, "p");
    const struct {
        TCustomPropertyObject* Property;
        std::string Text;
    } rows[] = {{&text, "Wert"},
                {&shortText, "kurz"},
                {&wide, "St\xFCtze"},
                {&flag, "Nein"},
                {&count, "7"},
                {&table, "Tabelle"},
                {&choice, "Auswahleigenschaft"},
                {&error, "Fehler"},
                {&plain, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(row.Property->GetDisplayText(), row.Text);
        // The hook wraps whatever text the kind produced, so the result is "<" + text + ">".
        row.Property->OnGetDisplayText() = [](TCustomPropertyObject*, std::string& shown) {
            shown = "<" + shown + ">";
        };
        EXPECT_EQ(row.Property->GetDisplayText(), "<" + row.Text + ">");
    }
}

// Assign takes over a source of its own class and refuses any other; the typed accessors of an
// object answer a property of their own kind and nothing for another.
TEST(PropertyKinds, AssignAndAccessorsRecogniseTheClass) {
    TStoreScope scope;
    TPr_Double_Short dbl(nullptr, nullptr);
    dbl.SetId(7);
    dbl.SetValue(2.5);
    TPr_Double_Short copy(nullptr, nullptr);
    // Assign copies the id together with the value.
    copy.Assign(&dbl);
    EXPECT_EQ(copy.Id(), 7);
    EXPECT_EQ(copy.GetValue(), 2.5);
    TPr_Single_Short single(nullptr, nullptr);
    TPr_LongInt_Short longInt(nullptr, nullptr);
    TPr_Double longDouble(7, nullptr, "d");
    const TCustomPropertyObject* others[] = {&single, &longInt, &longDouble};
    // Any other class throws, even the long double with the same id, and the target keeps 2.5.
    for (const TCustomPropertyObject* other : others) EXPECT_THROW(copy.Assign(other), std::invalid_argument);
    EXPECT_EQ(copy.GetValue(), 2.5);
    EXPECT_THROW(single.Assign(&dbl), std::invalid_argument);

    TUniversalObject object(0, 0, 0, 0, 0, "o", nullptr);
    // SetDouble takes the value first and then the id, and returns the property it set.
    ASSERT_NE(object.SetDouble(1.25, 10), nullptr);
    ASSERT_NE(object.SetLongInt(3, 11), nullptr);
    double d = -1;
    int32_t n = -1;
    EXPECT_NE(object.GetDouble(10, d), nullptr);
    EXPECT_EQ(d, 1.25);
    // Asking for the wrong kind returns null and sets the output to zero.
    EXPECT_EQ(object.GetLongInt(10, n), nullptr); // a double is no long integer
    EXPECT_EQ(n, 0);
    EXPECT_EQ(object.GetDouble(11, d), nullptr);
    EXPECT_EQ(d, 0.0);
    // An id that holds a long integer refuses a double, and its 3 stays.
    EXPECT_EQ(object.SetDouble(4.0, 11), nullptr); // the id holds a long integer
    EXPECT_NE(object.GetLongInt(11, n), nullptr);
    EXPECT_EQ(n, 3);
}
