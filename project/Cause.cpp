/*
 * Keeps the English wording of every cause text in one map, built on the first call, and turns a
 * cause identifier with its values into said text. SayCause takes the language's text first and
 * falls back to the English map. It then fills each %s, in order, with the next UTF-8 value
 * converted to UTF-16. TCause gathers sentences through Verbatim and Then, and Say joins them with
 * a space. A sentence with Id 0 is given its first value as it is. English says the same with no
 * text function, so every sentence comes from the map.
 */
#include "project/Cause.h"

#include "platform/win/WideText.h"

#include <map>

namespace {

// The English library's texts of the causes (languages/texts/eng.txt).
const std::map<int32_t, const char16_t*>& EnglishCauses() {
    using namespace CauseText;
    // A function-local static is built once, on the first call. The same object is returned every
    // time, so a find on one call and end() on another belong to the same container.
    static const std::map<int32_t, const char16_t*> texts = {
        {ForceLibraryMissing, u"%s is missing from %s: the anchor forces were not calculated."},
        {LibraryMissing, u"%s is missing from %s."},
        {NoLibraryFolder, u"The installation names no folder of the calculation libraries."},
        {FileNotUsed, u"%s is not used."},
        {NoVersionRecord,
         u"It carries no version record naming it %s, so it is not known to be that library."},
        {InstalledUnderName, u"It is %s, installed under the name %s."},
        {NoCalcFunction, u"%s has no calculation function calc."},
        {FailedOnObject, u"%s failed on object %s:"},
        {Failed, u"%s failed:"},
        {AnswerUnreadable, u"the library's answer could not be read"},
        {ObjectNotWritten, u"the object could not be written for the library"},
        {NoReadableStream, u"the library left no readable stream"},
        {StreamWithoutSize, u"the library's stream has no size"},
        {StreamUnreadable, u"the library's stream could not be read"},
        {ObjectMissing, u"the object is missing"},
        {LibraryFailedWith, u"the library answered -1: %s"},
        {LibraryFailedSilently, u"the library answered -1 without naming a cause"},
        {NoResultsWritten, u"%s answered without writing the results of the checks."},
        {NoResultsWrittenShort, u"%s: no results of the checks written"},
        {RecordListsTwice,
         u"The installation record %s lists %s twice, with different digests, and so vouches for neither."},
        {RecordListsNone, u"The installation record %s lists no %s."},
        {NotTheRecordedFile,
         u"It is not the %s that the installation record %s lists: it is damaged, replaced or another file."},
        {CodeWithoutText, u"%s answered %s, a code without a text."},
        {AnchorTitle, u"Anchor %s \"%s\""},
        {RecordInstalledKey, u"%s is not added: it carries key %s, which marks the installed anchors (a "
                             u"user-defined anchor carries key %s)."},
        {RecordUnknownKey,
         u"%s is not added: it carries key %s, which marks no anchor (a user-defined anchor "
         u"carries key %s)."},
        {RecordRepeatsId, u"%s is not added: its id is that of %s in the catalogue."},
        {RecordOutsideDomains, u"%s is not added and not calculated: %s."},
        {ValueNotWhole, u"%s is held as another kind than a whole number"},
        {ValueNotDecimal, u"%s is held as another kind than a decimal number"},
        {ValueOutside, u"%s = %s is outside %s"},
        {MissingValueOutside, u"%s = %s (missing) is outside %s"},
        {ValueOutsideRelation, u"%s = %s is outside %s for %s = %s"},
        {ValueName, u"%s (id %s)"},
        {RecordMissing, u"The installation record %s is missing."},
        {RecordTooLarge, u"The installation record %s is larger than any record the installation writes."},
        {RecordUnreadable, u"The installation record %s cannot be read."},
        {RecordWithoutEntry, u"The installation record %s is empty or damaged: it names no file."},
        {CustomRecordsRefused, u"Not every anchor of %s is added:"},
        {LibrarySays, u"%s gives as the cause: %s"},
        {NoDatabase, u"Could not find database. Please perform an update or a new installation."},
        {NoCalcModule, u"Could not find calculation module. Please perform an update or a new installation."},
        {UntrustedInstallation,
         u"No library or catalogue of the installation can be trusted without it. Please "
         u"perform an update or a new installation."},
        {ProductFileRefused,
         u"The catalogue names the product file \"%s\", which does not lie in the installation's "
         u"product folder. The file is not opened."},
    };
    return texts;
}

} // namespace

std::u16string CauseEnglish(int32_t id) {
    const auto found = EnglishCauses().find(id);
    // An identifier that is not in the map gives an empty string, not an error.
    return found == EnglishCauses().end() ? std::u16string() : std::u16string(found->second);
}

const std::vector<int32_t>& CauseTextIds() {
    // The ids come from a std::map, so they are in ascending identifier order. They are collected
    // once and kept for every later call.
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> all;
        for (const auto& [id, text] : EnglishCauses()) all.push_back(id);
        return all;
    }();
    return ids;
}

std::u16string SayCause(const TCauseTexts& texts, int32_t id, const std::vector<std::string>& values) {
    // An empty std::function must not be called, so an empty texts goes straight to the English
    // wording. If neither source knows the id, text stays empty and the result is empty whatever
    // the values.
    std::u16string text = texts ? texts(id) : std::u16string();
    if (text.empty()) text = CauseEnglish(id);
    std::u16string said;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Values are used left to right. For example, "%s failed on object %s:" with only
        // {"Quelvo_EURO.so"} gives "Quelvo_EURO.so failed on object %s:". Values beyond the last
        // %s are ignored. A '%' not followed by 's' is copied as it is.
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's' && next < values.size()) {
            said += Win::Utf8ToUtf16(values[next++]);
            // Steps past the 's' of the replaced %s.
            ++i;
        } else {
            said += text[i];
        }
    }
    return said;
}

std::string SayCauseUtf8(const TCauseTexts& texts, int32_t id, const std::vector<std::string>& values) {
    return Win::Utf16ToUtf8(SayCause(texts, id, values));
}

TCause TCause::Verbatim(std::string words) {
    TCause cause;
    // Id 0 marks the words as verbatim; Say copies Values[0] without looking up a text.
    cause.sentences_.push_back(TCauseSentence{0, {std::move(words)}});
    return cause;
}

TCause& TCause::Then(int32_t id, std::vector<std::string> values) {
    // Returns *this, so calls can be chained: TCause(a).Then(b).Then(c).
    sentences_.push_back(TCauseSentence{id, std::move(values)});
    return *this;
}

TCause& TCause::Then(const TCause& next) {
    sentences_.insert(sentences_.end(), next.sentences_.begin(), next.sentences_.end());
    return *this;
}

std::u16string TCause::Say(const TCauseTexts& texts) const {
    std::u16string said;
    for (const TCauseSentence& s : sentences_) {
        if (!said.empty()) said += u' ';
        // A verbatim sentence without values adds nothing but its separating space.
        if (s.Id == 0)
            said += s.Values.empty() ? std::u16string() : Win::Utf8ToUtf16(s.Values[0]);
        else
            said += SayCause(texts, s.Id, s.Values);
    }
    return said;
}

std::string TCause::English() const {
    // An empty text function makes SayCause use the English map for every identified sentence.
    return Win::Utf16ToUtf8(Say({}));
}
