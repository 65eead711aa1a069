// The message a calculation's code is shown with: its own text, else the initialisation error,
// with the code kept in the failure log when it had no text.
#include "project/CalcOutcome.h"

#include "tests/support/FailureLogCapture.h"

#include <gtest/gtest.h>

using namespace quelvo::app;

TEST(CalcMessageTextId, TheCodesOwnTextElseTheInitialisationErrorWithTheCodeLogged) {
    const auto hasText = [](int32_t id) { return id == 9 || id == CalcInitError; };
    struct Row {
        int32_t code;
        int32_t shown;
        std::vector<std::string> log;
    } rows[] = {
        {9, 9, {}},
        {CalcInitError, CalcInitError, {}},
        {0, CalcInitError, {}},
        {-1, CalcInitError, {}}, // the driver's own failure: its cause is logged by the driver
        {4711, CalcInitError, {"Calculation answered 4711, a code without a text"}},
    };
    for (const Row& r : rows) {
        const TFailureLogCapture log;
        EXPECT_EQ(CalcMessageTextId(r.code, hasText), r.shown) << r.code;
        EXPECT_EQ(log.Lines, r.log) << r.code;
    }
}

// The line of a case that was not calculated: a code with a text of its own says itself and asks
// for another fastening; otherwise the initialisation error carries what is known of its cause,
// in the language of the texts.
TEST(CalcFailureLine, TheCodesTextOrTheInitialisationErrorWithItsCause) {
    // "T<id>", the causes as German words; 4711 has no text.
    const TCauseTexts texts = [](int32_t id) -> std::u16string {
        if (id == 4711) return {};
        if (id == CauseText::NoResultsWritten)
            return u"%s hat geantwortet, ohne die Ergebnisse zu schreiben.";
        if (id == CauseText::CodeWithoutText) return u"%s antwortete %s, ein Code ohne Text.";
        if (id == CauseText::FailedOnObject) return u"%s ist bei Objekt %s gescheitert:";
        if (id == CauseText::LibraryFailedWith) return u"die Bibliothek antwortete -1: %s";
        if (id == CauseText::LibrarySays) return u"%s nennt als Ursache: %s";
        const std::string t = "T" + std::to_string(id);
        return std::u16string(t.begin(), t.end());
    };
    struct Row {
        const char* what;
        int32_t code;
        const char* library;
        TCause fault;
        const char16_t* line;
        const char* words = ""; // the library's own words on its answer
    } rows[] = {
        {"a refused case", TextId::InputInvalid, "", {}, u"T60004 T200035"},
        {"a refused case, with the run's fault", TextId::InputInvalid, kDesignLibrary,
         TCause(CauseText::NoResultsWritten, {kDesignLibrary}), u"T60004 T200035"},
        {"answered without results", 0, kDesignLibrary, TCause(CauseText::NoResultsWritten, {kDesignLibrary}),
         u"T60015 (Quelvo_EURO.so hat geantwortet, ohne die Ergebnisse zu schreiben.)"},
        {"failed on an object with the library's words", CalcInitError, kAnchorForceLibrary,
         TCause(CauseText::FailedOnObject, {kAnchorForceLibrary, "2"})
             .Then(CauseText::LibraryFailedWith, {"the tree could not be read"}),
         u"T60015 (Quelvo_SK.so ist bei Objekt 2 gescheitert: die Bibliothek antwortete -1: the tree could "
         u"not "
         u"be read)"},
        {"a code without a text",
         4711,
         kAnchorForceLibrary,
         {},
         u"T60015 (Quelvo_SK.so antwortete 4711, ein Code ohne Text.)"},
        {"a library named without a cause", CalcInitError, kDesignLibrary, {}, u"T60015 (Quelvo_EURO.so)"},
        {"nothing known", CalcInitError, "", {}, u"T60015 T200035"},
        // The library's words on its answer come with the code's own text, or with the
        // initialisation error's cause; a negative answer is a code without a text.
        {"a refused case with the library's words",
         TextId::InputInvalid,
         kDesignLibrary,
         {},
         u"T60004 (Quelvo_EURO.so nennt als Ursache: h_ef below the approval) T200035",
         "h_ef below the approval"},
        {"a code without a text, with words",
         4711,
         kAnchorForceLibrary,
         {},
         u"T60015 (Quelvo_SK.so antwortete 4711, ein Code ohne Text. Quelvo_SK.so nennt als Ursache: no "
         u"case)",
         "no case"},
        {"a negative answer",
         -2,
         kDesignLibrary,
         {},
         u"T60015 (Quelvo_EURO.so antwortete -2, ein Code ohne Text.)"},
        {"a negative answer with words",
         -2,
         kDesignLibrary,
         {},
         u"T60015 (Quelvo_EURO.so antwortete -2, ein Code ohne Text. Quelvo_EURO.so nennt als Ursache: x)",
         "x"},
        {"the run's fault goes before words", 0, kDesignLibrary,
         TCause(CauseText::NoResultsWritten, {kDesignLibrary}),
         u"T60015 (Quelvo_EURO.so hat geantwortet, ohne die Ergebnisse zu schreiben.)", "x"},
    };
    for (const Row& r : rows) {
        const TFailureLogCapture log;
        EXPECT_EQ(CalcFailureLine(r.code, r.library, r.fault, texts, r.words), r.line) << r.what;
    }
}

// A cause is said sentence by sentence in the language of the texts, with its values in order;
// a text the language lacks is said in English, and words of a library stay as they are.
TEST(Cause, SaidInTheLanguageOfTheTextsWithEnglishWhereATextIsMissing) {
    const TCause cause = TCause(CauseText::FileNotUsed, {"/opt/Quelvo_EURO.so"})
                             .Then(CauseText::InstalledUnderName, {"Quelvo_SK.so", "Quelvo_EURO.so"})
                             .Then(TCause::Verbatim("(the library's own words)"));
    const TCauseTexts french = [](int32_t id) {
        return id == CauseText::FileNotUsed ? std::u16string(u"%s n'est pas utilisé.") : std::u16string();
    };
    EXPECT_EQ(cause.Say(french),
              u"/opt/Quelvo_EURO.so n'est pas utilisé. It is Quelvo_SK.so, installed under the "
              u"name Quelvo_EURO.so. (the library's own words)");
    EXPECT_EQ(cause.English(),
              "/opt/Quelvo_EURO.so is not used. It is Quelvo_SK.so, installed under the name "
              "Quelvo_EURO.so. (the library's own words)");
    // Fewer values than places: the place stays; more: the rest are not said.
    EXPECT_EQ(SayCause({}, CauseText::InstalledUnderName, {"A"}), u"It is A, installed under the name %s.");
    EXPECT_EQ(SayCause({}, CauseText::FileNotUsed, {"A", "B"}), u"A is not used.");
    EXPECT_TRUE(TCause().Say(french).empty());
}

// The run's notice: the text of the run's code with its cause; where the last call answered 0
// after a library refused an earlier object, that refusal with its library and its words.
TEST(CalcRunNotice, TheRunsCodeElseTheFirstRefusalOfAnObject) {
    const auto hasText = [](int32_t id) { return id == TextId::InputInvalid || id == CalcInitError; };
    const auto said = [](const TCause& cause) {
        const TCauseTexts texts = [](int32_t id) -> std::u16string {
            if (id == CauseText::CodeWithoutText) return u"%s answered %s.";
            if (id == CauseText::LibrarySays) return u"%s says: %s";
            if (id == CauseText::NoResultsWritten) return u"%s wrote no results.";
            return {};
        };
        return cause.Say(texts);
    };
    TCalcObjectOutcome done;
    done.ForcesRun = done.DesignRun = true;
    TCalcObjectOutcome refused = done;
    refused.DesignResult = TextId::InputInvalid;
    refused.DesignWords = "h_ef below the approval";
    TCalcObjectOutcome negative = done;
    negative.ForcesResult = -2;
    const auto run = [](int32_t result, std::vector<TCalcObjectOutcome> objects, TCause fault = {}) {
        TCalcRunOutcome r;
        r.Result = result;
        r.Objects = std::move(objects);
        r.Fault = std::move(fault);
        if (result != 0) r.ResultLibrary = kDesignLibrary;
        return r;
    };
    struct Row {
        const char* what;
        TCalcRunOutcome run;
        int32_t textId;
        const char16_t* cause;
    } rows[] = {
        {"every object calculated", run(0, {done, done}), CalcInitError, u""},
        {"the last call refused", run(TextId::InputInvalid, {done, refused}), TextId::InputInvalid, u""},
        {"an earlier object refused, the last answered 0", run(0, {done, refused, done}),
         TextId::InputInvalid, u"Quelvo_EURO.so says: h_ef below the approval"},
        {"the first of two refusals", run(0, {negative, refused, done}), CalcInitError,
         u"Quelvo_SK.so answered -2."},
        {"the run's fault goes first",
         run(0, {refused}, TCause(CauseText::NoResultsWritten, {kDesignLibrary})), CalcInitError,
         u"Quelvo_EURO.so wrote no results."},
    };
    for (const Row& r : rows) {
        const TFailureLogCapture log;
        const TCalcRunOutcome::TNotice notice = r.run.Notice(hasText);
        EXPECT_EQ(notice.TextId, r.textId) << r.what;
        EXPECT_EQ(said(notice.Cause), r.cause) << r.what;
    }
}
