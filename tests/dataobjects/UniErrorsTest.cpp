// Store errors, switches, limit warnings and the number formats.
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "dataobjects/UniStreamIO.h"
#include "platform/win/NumberInput.h"
#include "tests/dataobjects/StoreTestSupport.h"
#include "tests/support/FailureLogCapture.h"

TEST(StoreErrors, IndexErrorIsMessageOrExceptionPerSwitch) {
    TStoreScope scope;
    TUniversalList list;
    for (int i = 0; i < 3; ++i) list.Add(i + 1, 0, 0, "o");
    const std::string expected =
        "Der angegebene Index liegt außerhalb der Grenzwerte.  -  Index: 3, Maximal möglicher Wert: 2";

    // With the switch on, a bad index is reported through the scope's collected reports and the
    // call returns null instead of throwing.
    UniIndexErrorsAsMessages = true;
    EXPECT_EQ(list.Items(3), nullptr);
    ASSERT_EQ(scope.Reports.size(), 1u);
    EXPECT_EQ(scope.Reports[0].Text, expected);
    EXPECT_EQ(scope.Reports[0].Type, umtError);
    EXPECT_EQ(scope.Reports[0].Buttons, UniButtonOK);
    EXPECT_EQ(scope.Reports[0].HelpContext, 0);
    // Delete with the same bad index fails in the same way and adds a second report with the same
    // text.
    EXPECT_FALSE(list.Delete(3, true));
    EXPECT_EQ(scope.LastText(), expected);

    // In exception mode the same text travels in the exception instead, so the report count stays
    // at the two from message mode.
    UniIndexErrorsAsMessages = false;
    try {
        list.Items(3);
        FAIL() << "no exception";
    } catch (const EUniListIndexError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(scope.Reports.size(), 2u); // nothing reported in exception mode
}

// Each row runs twice in a fresh scope: first in message mode, where the operation must return
// false and report its text, then in exception mode, where it must throw with that same text and
// add no report.
TEST(StoreErrors, EachSwitchTurnsItsErrorsIntoMessagesOrExceptions) {
    // One row per error kind: the operation, the exact text and the exception it raises.
    struct Row {
        const char* Name;
        std::function<bool()> Operation;
        std::string Text;
        std::function<void()> Rethrow; // rethrows the current exception as the expected class
    };
    TUniversalList list;
    const std::vector<Row> rows = {
        {"save version 14",
         [&] {
             // Version 14 is one of the versions the save-version rule refuses, so the save fails
             // with the unsupported-version text.
             TMemoryStream s;
             return list.SaveToStream(s, false, "", 14);
         },
         "Die angegebene Version 14, unter der die Liste gespeichert werden soll, wird nicht unterstützt.",
         [] {
             try {
                 // A bare throw rethrows the exception the caller is handling; if it is not of the
                 // named class, it escapes this lambda.
                 throw;
             } catch (const EUniListWriteError&) {
             }
         }},
        {"empty file name", [&] { return list.SaveToFile("", false, "", false, 0); },
         "Ein Dateiname muß mindestens aus einem Buchstaben bestehen!",
         [] {
             try {
                 throw;
             } catch (const EUniListWriteError&) {
             }
         }},
        {"missing file", [&] { return list.LoadFromFile("/nonexistent/x.rzq", "", false); },
         "Die Datei >/nonexistent/x.rzq< wurde nicht gefunden!",
         [] {
             try {
                 throw;
             } catch (const EUniListReadError&) {
             }
         }},
        {"wrong magic",
         [&] {
             // These bytes are not a header the loader accepts, so the load fails with the
             // invalid-list text.
             TMemoryStream s(std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 1});
             return list.LoadFromStream(s, "", false);
         },
         "Diese Datei ist keine gültige UniversalListe !",
         [] {
             try {
                 throw;
             } catch (const EUniListReadError&) {
             }
         }},
    };
    for (const auto& row : rows) {
        // Labels any failure in this iteration with the row's name.
        SCOPED_TRACE(row.Name);
        TStoreScope scope;
        scope.Messages(true);
        EXPECT_FALSE(row.Operation());
        EXPECT_EQ(scope.LastText(), row.Text);
        scope.Messages(false);
        // Counted before the throwing call, so the check after the catch proves that exception
        // mode added no report.
        const size_t before = scope.Reports.size();
        try {
            row.Operation();
            ADD_FAILURE() << "no exception";
        } catch (const EUniListError& e) {
            EXPECT_EQ(std::string(e.what()), row.Text);
            row.Rethrow(); // fails the test with an uncaught exception when the class is wrong
        }
        EXPECT_EQ(scope.Reports.size(), before);
    }
}

TEST(StoreErrors, LimitWarnings) {
    TStoreScope scope;
    // In these tests a first argument of 0 gives number text with three places, and 1 gives a
    // short date.
    UniRangeErrorsAsMessages = true;
    EXPECT_FALSE(UniCheckMinimum(0, 1.5, 2));
    EXPECT_EQ(scope.LastText(),
              "Der neue Wert (1.500) ist kleiner als der minimal erforderliche Wert von 2.000. "
              "Der Wert wird nicht übernommen.");
    EXPECT_EQ(scope.Reports.back().Type, umtWarning);
    EXPECT_FALSE(UniCheckMaximum(0, 3, 2.25));
    EXPECT_EQ(scope.LastText(), "Der neue Wert (3.000) ist größer als der maximal zulässige Wert von 2.250. "
                                "Der Wert wird nicht übernommen.");
    // The bounds are inclusive: 2 is neither below a minimum of 2 nor above a maximum of 2.
    EXPECT_TRUE(UniCheckMinimum(0, 2, 2));
    EXPECT_TRUE(UniCheckMaximum(0, 2, 2));
    // A NaN value is refused by both checks, even against a limit of 0.
    EXPECT_FALSE(UniCheckMinimum(0, std::nan(""), 0));
    EXPECT_FALSE(UniCheckMaximum(0, std::nan(""), 0));

    // The separator in the warning follows UniFormatSettings, so 1.5 shows as 1,500.
    UniFormatSettings.DecimalSeparator = ',';
    EXPECT_FALSE(UniCheckMinimum(0, 1.5, 2));
    EXPECT_EQ(scope.LastText(),
              "Der neue Wert (1,500) ist kleiner als der minimal erforderliche Wert von 2,000. "
              "Der Wert wird nicht übernommen.");

    // With messages off, failing checks still return false but report nothing.
    const size_t before = scope.Reports.size();
    UniRangeErrorsAsMessages = false;
    EXPECT_FALSE(UniCheckMinimum(0, 1.5, 2));
    EXPECT_FALSE(UniCheckMaximum(0, 3, 2));
    EXPECT_EQ(scope.Reports.size(), before);
}

TEST(StoreErrors, DateLimitWarningUsesShortDate) {
    TStoreScope scope;
    UniFormatSettings.ShortDateFormat = "dd/mm/yyyy";
    UniFormatSettings.DateSeparator = '.';
    // The expected text shows day number 36526 as 01.01.2000 and the next day as 02.01.2000,
    // written in the short date format with '.' in place of '/'.
    EXPECT_FALSE(UniCheckMinimum(1, 36526.0, 36527.0));
    EXPECT_EQ(scope.LastText(),
              "Der neue Wert (01.01.2000) ist kleiner als der minimal erforderliche Wert von "
              "02.01.2000. Der Wert wird nicht übernommen.");
}

TEST(StoreErrors, RightsAndUserLevel) {
    // At the starting level 8, right 9 with its bit is refused while rights 8 and 7 with their own
    // bits are granted; right 3 paired with bit 4 is refused.
    ASSERT_EQ(UniUserLevel, 8);
    EXPECT_FALSE(UniHasRight(9, 1 << 9));
    EXPECT_TRUE(UniHasRight(8, 1 << 8));
    EXPECT_TRUE(UniHasRight(7, 1 << 7));
    EXPECT_FALSE(UniHasRight(3, 1 << 4));
    TStoreSwitchesGuard guard;
    UniUserLevel = 0;
    // At level 0, right 7 is still granted while right 1 is refused.
    EXPECT_TRUE(UniHasRight(7, 1 << 7));
    EXPECT_FALSE(UniHasRight(1, 1 << 1));
}

TEST(StoreErrors, ReportsWithoutHandlerAndFailingHandler) {
    TStoreScope scope;
    TFailureLogCapture log;
    UniOnError = nullptr;
    // With no handler set, a report returns 0.
    EXPECT_EQ(UniReportError("x", umtError, UniButtonOK, 0), 0);
    // A handler that throws is caught inside UniReportError, which returns 0 and writes one log
    // line holding the handler's message and the report text.
    UniOnError = [](const std::string&, TUniMsgDlgType, TUniMsgDlgButtons, int32_t) -> int32_t {
        throw std::runtime_error("dialog failed");
    };
    EXPECT_EQ(UniReportError("Index 7 out of range", umtError, UniButtonOK, 0), 0);
    // The report the handler could not show is kept, with the handler's failure.
    EXPECT_EQ(log.Lines,
              std::vector<std::string>{"Error report not shown (dialog failed): Index 7 out of range"});
    // A working handler's return value is passed back, and the log gains no line.
    UniOnError = [](const std::string&, TUniMsgDlgType, TUniMsgDlgButtons, int32_t) { return 7; };
    EXPECT_EQ(UniReportError("x", umtError, UniButtonOK, 0), 7);
    EXPECT_EQ(log.Lines.size(), 1u);
}

TEST(StoreErrors, SaveVersionRule) {
    TStoreScope scope;
    struct Row {
        int32_t In;
        bool Ok;
        int32_t Out;
    };
    // Each row is the input, whether it is accepted, and the value after the call: 0 becomes 16,
    // 15 and 16 pass unchanged, and 14 and 17 are refused and left as they are.
    for (const Row& r :
         {Row{0, true, 16}, Row{15, true, 15}, Row{16, true, 16}, Row{14, false, 14}, Row{17, false, 17}}) {
        int32_t v = r.In;
        EXPECT_EQ(UniCheckSaveVersion(v), r.Ok) << r.In;
        EXPECT_EQ(v, r.Out);
    }
}

TEST(StoreFormats, GeneralRealFormat) {
    TStoreScope scope;
    struct Row {
        double Value;
        const char* Point;
        const char* Comma;
    };
    // The exponent uses a capital E with no plus sign or leading zeros; the 15-digit value
    // 123456789012345 prints whole, while the 16-digit one rounds to 15 significant digits in
    // exponent form; 0.0001 stays plain, but 1e-5 takes the exponent.
    const Row rows[] = {
        {0, "0", "0"},
        {1.5, "1.5", "1,5"},
        {-2.25, "-2.25", "-2,25"},
        {100, "100", "100"},
        {1e20, "1E20", "1E20"},
        {1e-5, "1E-5", "1E-5"},
        {0.0001, "0.0001", "0,0001"},
        {1.5e-7, "1.5E-7", "1,5E-7"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15", "1,23456789012346E15"},
        {0.1, "0.1", "0,1"},
        {double(0.1f), "0.100000001490116", "0,100000001490116"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
    };
    for (const Row& r : rows) {
        UniFormatSettings.DecimalSeparator = '.';
        EXPECT_EQ(UniFormatGeneral(r.Value), r.Point);
        UniFormatSettings.DecimalSeparator = ',';
        EXPECT_EQ(UniFormatGeneral(r.Value), r.Comma);
    }
}

// The store's number texts under each system locale's separator (as the window toolkit names
// it) as the program sets it: a character a field reads back, never a NUL, and the number read is
// the number written.
TEST(StoreFormats, EveryLocaleWritesNumbersTheFieldsReadBack) {
    TStoreScope scope;
    struct Row {
        const char* Locale;
        std::u16string LocaleSeparator;
        const char* Fixed; // 1500 with three places
    };
    const Row rows[] = {
        {"C", u".", "1500.000"},          {"de_DE", u",", "1500,000"}, {"fr_FR", u",", "1500,000"},
        {"de_CH", u".", "1500.000"},      {"en_US", u".", "1500.000"}, {"ar_EG", u"\u066B", "1500.000"},
        {"fa_IR", u"\u066B", "1500.000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Locale);
        // Each row expects "1500.000" or "1500,000", so the separator chosen here fits in one byte
        // for every locale, including those whose own separator does not.
        const char16_t separator = ShownDecimalSeparator(r.LocaleSeparator);
        UniFormatSettings.DecimalSeparator = static_cast<char>(separator);
        const std::string fixed = UniFormatFixed(1500, 3);
        EXPECT_EQ(fixed, r.Fixed);
        // The text is widened byte by byte to UTF-16, which holds for these ASCII digits and
        // separators; the parse gets the same separator the text was written with.
        const TNumberInput read =
            ParseNumberInput({true, true, 1000, separator}, std::u16string(fixed.begin(), fixed.end()));
        EXPECT_TRUE(read.Accepted());
        EXPECT_DOUBLE_EQ(read.Value, 1500);
        // fixed[4] is the separator in the fixed text, so this checks that UniWithDecimalSeparator
        // replaces the point printed by %.1f, giving "8.0" or "8,0".
        EXPECT_EQ(UniWithDecimalSeparator(UniFormat("%.1f", 8.0)), std::string("8") + fixed[4] + "0");
    }
}

TEST(StoreFormats, DatesAndTimes) {
    TStoreScope scope;
    UniFormatSettings.ShortDateFormat = "dd/mm/yyyy";
    UniFormatSettings.LongTimeFormat = "hh:nn:ss";
    UniFormatSettings.DateSeparator = '.';
    EXPECT_EQ(UniFormatDate(36526.0), "01.01.2000");
    // These two values are the first and last days the tests expect the formatter to show in this
    // range.
    EXPECT_EQ(UniFormatDate(-53688.0), "01.01.1753");
    EXPECT_EQ(UniFormatDate(2958465.0), "31.12.9999");
    // 0.75 of a day is 18 hours.
    EXPECT_EQ(UniFormatTime(0.75), "18:00:00");
    EXPECT_EQ(UniFormatDateTime(45000.5), "15.03.2023 12:00:00");
    // A value with no fraction prints the date alone, without a time.
    EXPECT_EQ(UniFormatDateTime(45000.0), "15.03.2023");
    // Before 30 December 1899 the whole days count back and the fraction is the time of that day.
    EXPECT_EQ(UniFormatDateTime(-1.25), "29.12.1899 06:00:00");
    EXPECT_EQ(UniFormatDateTime(-1.75), "29.12.1899 18:00:00");
    EXPECT_EQ(UniFormatDateTime(-0.25), "30.12.1899 06:00:00");
    // Values outside the calendar, as a damaged file may hold them, show the zero date.
    for (double outside : {1e300, -1e300, -693594.0, 2958466.0, double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(UniFormatDate(outside), "00.00.0000");
        EXPECT_EQ(UniFormatDateTime(outside), "00.00.0000");
    }
    // -693593 prints as the first day of year 1, while -693594, one day earlier, is in the outside
    // list above.
    EXPECT_EQ(UniFormatDate(-693593.0), "01.01.0001");
}

// The read and nesting counters belong to the thread: a load running in one thread never
// switches another thread's error mode, nor spends its nesting budget.
TEST(StoreErrors, ReadScopeAndNestingArePerThread) {
    TStoreScope scope;
    scope.Messages(true);
    // Marks this thread as loading, so UniMessagesNow reports exception mode even though messages
    // are on.
    TUniReadScope reading;
    EXPECT_FALSE(UniMessagesNow()); // inside this thread's load: exceptions
    std::vector<std::unique_ptr<TUniDepthGuard>> mine;
    // Half the depth budget is spent in this thread; if the budget were shared, the other thread's
    // full loop would throw.
    for (int i = 0; i < UniMaxNestingDepth / 2; ++i) mine.push_back(std::make_unique<TUniDepthGuard>());
    bool otherThreadMessages = false;
    bool otherThreadNested = false;
    std::thread other([&] {
        // Captured before any guard, so it shows the other thread's mode is untouched by this
        // thread's read scope.
        otherThreadMessages = UniMessagesNow();
        std::vector<std::unique_ptr<TUniDepthGuard>> guards;
        try {
            for (int i = 0; i < UniMaxNestingDepth; ++i) guards.push_back(std::make_unique<TUniDepthGuard>());
            // Reached only when all UniMaxNestingDepth guards were created without an exception.
            otherThreadNested = true;
        } catch (const std::exception&) {
        }
    });
    // Joining before the flags are read makes the other thread's writes visible here.
    other.join();
    EXPECT_TRUE(otherThreadMessages);
    EXPECT_TRUE(otherThreadNested);
}
