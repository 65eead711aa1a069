#pragma once
// Causes told to the engineer in the program's language: sentences of the language library, each
// a text identifier with the values it names (files, numbers, a library's own words) in the order
// of the text's %s. Code that finds a cause without a language library at hand (the calculation
// driver, the installation record) keeps it as a TCause and the window says it with its texts.
// A text the language library lacks is said in the English wording kept here, which is also the
// English library's text; so is every text said without a library (the failure log, the start).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/TextIds.h"

// The language library's text function (empty or answering empty: the English wording).
using TCauseTexts = std::function<std::u16string(int32_t id)>;

// The text identifiers of the causes (their English wording: TextIds.h, Cause.cpp).
namespace CauseText {
enum : int32_t {
    ForceLibraryMissing = TextId::CauseForceLibraryMissing,
    LibraryMissing = TextId::CauseLibraryMissing,
    NoLibraryFolder = TextId::CauseNoLibraryFolder,
    FileNotUsed = TextId::CauseFileNotUsed,
    NoVersionRecord = TextId::CauseNoVersionRecord,
    InstalledUnderName = TextId::CauseInstalledUnderName,
    NoCalcFunction = TextId::CauseNoCalcFunction,
    FailedOnObject = TextId::CauseFailedOnObject,
    Failed = TextId::CauseFailed,
    AnswerUnreadable = TextId::CauseAnswerUnreadable,
    ObjectNotWritten = TextId::CauseObjectNotWritten,
    NoReadableStream = TextId::CauseNoReadableStream,
    StreamWithoutSize = TextId::CauseStreamWithoutSize,
    StreamUnreadable = TextId::CauseStreamUnreadable,
    ObjectMissing = TextId::CauseObjectMissing,
    LibraryFailedWith = TextId::CauseLibraryFailedWith,
    LibraryFailedSilently = TextId::CauseLibraryFailedSilently,
    NoResultsWritten = TextId::CauseNoResultsWritten,
    NoResultsWrittenShort = TextId::CauseNoResultsWrittenShort,
    RecordListsTwice = TextId::CauseRecordListsTwice,
    RecordListsNone = TextId::CauseRecordListsNone,
    NotTheRecordedFile = TextId::CauseNotTheRecordedFile,
    CodeWithoutText = TextId::CauseCodeWithoutText,
    AnchorTitle = TextId::CauseAnchorTitle,
    RecordInstalledKey = TextId::CauseRecordInstalledKey,
    RecordRepeatsId = TextId::CauseRecordRepeatsId,
    RecordUnknownKey = TextId::CauseRecordUnknownKey,
    RecordOutsideDomains = TextId::CauseRecordOutsideDomains,
    ValueNotWhole = TextId::CauseValueNotWhole,
    ValueNotDecimal = TextId::CauseValueNotDecimal,
    ValueOutside = TextId::CauseValueOutside,
    MissingValueOutside = TextId::CauseMissingValueOutside,
    ValueOutsideRelation = TextId::CauseValueOutsideRelation,
    ValueName = TextId::CauseValueName,
    RecordMissing = TextId::CauseRecordMissing,
    RecordTooLarge = TextId::CauseRecordTooLarge,
    RecordUnreadable = TextId::CauseRecordUnreadable,
    RecordWithoutEntry = TextId::CauseRecordWithoutEntry,
    CustomRecordsRefused = TextId::CauseCustomRecordsRefused,
    LibrarySays = TextId::CauseLibrarySays,
    NoDatabase = TextId::CauseNoDatabase,
    NoCalcModule = TextId::CauseNoCalcModule,
    UntrustedInstallation = TextId::CauseUntrustedInstallation,
    ProductFileRefused = TextId::CauseProductFileRefused,
};
} // namespace CauseText

// The English wording of a cause text; empty for an identifier that is none.
std::u16string CauseEnglish(int32_t id);
// Every cause text identifier, in order.
const std::vector<int32_t>& CauseTextIds();

// The text of id from texts (its English wording when texts has none) with each %s replaced by
// the next value (UTF-8); a %s without a value stays as it is.
std::u16string SayCause(const TCauseTexts& texts, int32_t id, const std::vector<std::string>& values = {});
// The same in UTF-8.
std::string SayCauseUtf8(const TCauseTexts& texts, int32_t id, const std::vector<std::string>& values = {});

// One sentence of a cause: a cause text with its values, or (Id 0) the first value as it is,
// words of the system or of a library that have no text of the program.
struct TCauseSentence {
    int32_t Id = 0;
    std::vector<std::string> Values;
    bool operator==(const TCauseSentence&) const = default;
};

// A cause of one or more sentences, said one after the other, separated by a space.
class TCause {
public:
    TCause() = default;
    explicit TCause(int32_t id, std::vector<std::string> values = {}) { Then(id, std::move(values)); }
    // Words without a text of the program (a library's or the system's own).
    static TCause Verbatim(std::string words);

    TCause& Then(int32_t id, std::vector<std::string> values = {});
    TCause& Then(const TCause& next);

    bool Empty() const { return sentences_.empty(); }
    void Clear() { sentences_.clear(); }
    const std::vector<TCauseSentence>& Sentences() const { return sentences_; }

    // The cause in the language of texts.
    std::u16string Say(const TCauseTexts& texts) const;
    // In English (UTF-8): the failure log's and the developer's words.
    std::string English() const;

    bool operator==(const TCause&) const = default;

private:
    std::vector<TCauseSentence> sentences_;
};
