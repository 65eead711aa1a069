#include "app/core/Berechne_mit_dlls.h"

#include "calc/QuelvoCalc.h"
#include "dataobjects/UniObject.h"
#include "platform/win/DynamicLibrary.h"
#include "platform/win/FailureLog.h"
#include "platform/win/TextConvert.h"
#include "project/InstallationRecord.h"
#include "project/Paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace quelvo::app {

namespace {

// A library's words (calc_cause), read no further than its buffer reaches: to their terminating
// 0 within CalcCauseSize bytes; without one, as much as the buffer holds beside a terminator, cut
// at a character's start.
std::string LibraryWords(const char* said) {
    size_t n = strnlen(said, CalcCauseSize);
    if (n == CalcCauseSize)
        while (n > 0 && (static_cast<unsigned char>(said[--n]) & 0xC0) == 0x80) {
        }
    return std::string(said, n);
}

// The driver's memory stream as the libraries see it. It may start on bytes it does not own
// (Source): they are read where they are and copied only when the library writes without
// clearing first, so they are never changed.
struct TDriverStream {
    TMemoryStream Stream;
    const TStreamBytes* Source = nullptr;
    TStreamRef Ref{this, &GetSize, &ReadAt, &Clear, &Write};

    // The bytes the library sees.
    const uint8_t* Data() const { return Source ? Source->data() : Stream.Memory(); }
    int64_t Size() const { return Source ? static_cast<int64_t>(Source->size()) : Stream.Size(); }

    static TDriverStream& Of(void* s) { return *static_cast<TDriverStream*>(s); }
    static int64_t GetSize(void* s) { return Of(s).Size(); }
    static int64_t ReadAt(void* s, int64_t position, void* buffer, int64_t count) {
        const TDriverStream& d = Of(s);
        const int64_t size = d.Size();
        if (position < 0 || count <= 0 || position >= size) return 0;
        const int64_t n = std::min(count, size - position);
        std::memcpy(buffer, d.Data() + position, static_cast<size_t>(n));
        return n;
    }
    static void Clear(void* s) {
        Of(s).Source = nullptr;
        Of(s).Stream.Clear();
    }
    static int64_t Write(void* s, const void* buffer, int64_t count) {
        if (count <= 0) return 0;
        TDriverStream& d = Of(s);
        if (d.Source) {
            d.Stream.SetBytes(StreamBytesOf(*d.Source));
            d.Source = nullptr;
        }
        d.Stream.SetPosition(d.Stream.Size());
        return d.Stream.Write(buffer, count);
    }
    // The bytes the stream holds (handed over).
    TStreamBytes Take() {
        if (Source) return StreamBytesOf(*Source);
        return Stream.TakeBytes();
    }
};

// The anchor-force library's answers, kept as the design library's input. Each object's tree is
// read back from the answer (which checks it), written again at once while its objects are still
// fresh, and freed; its list stays empty until the design library's answer is read into it, or
// until the run ends, when the kept tree is read back. A list holds the same tree either way, and
// the design library gets the same bytes as from the tree itself.
using TKeptTrees = std::vector<TStreamBytes>;

// Reads every kept tree back into its object's list.
void RestoreKept(TUniversalList& list, TKeptTrees& kept) {
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].empty()) continue;
        TMemoryStream stream(std::move(kept[i]));
        kept[i].clear();
        if (TUniversalObject* object = list.Items(static_cast<int32_t>(i)))
            object->Children()->LoadFromStream(stream, std::string(), true);
    }
}

// Raised for a failure of the driver's own (missing file, library or export, refused stream),
// with what failed.
struct ECalcStep {
    TCause What;
};

// The bytes the stream reference holds after the call (the callee may have set another one).
TStreamBytes BytesOf(TStreamRef* ref, TDriverStream& own) {
    if (ref == &own.Ref) return own.Take();
    if (ref == nullptr || ref->GetSize == nullptr || ref->ReadAt == nullptr)
        throw ECalcStep{TCause(CauseText::NoReadableStream)};
    const int64_t size = ref->GetSize(ref->stream);
    if (size < 0) throw ECalcStep{TCause(CauseText::StreamWithoutSize)};
    TStreamBytes bytes(static_cast<size_t>(size));
    if (size > 0 && ref->ReadAt(ref->stream, 0, bytes.data(), size) != size)
        throw ECalcStep{TCause(CauseText::StreamUnreadable)};
    return bytes;
}

// Ends the run with the initialisation error; its cause is kept in the outcome and the failure
// log for the developer (the engineer is shown the error's own text).
void EndRun(TCalcRunOutcome& outcome, const std::string& cause) {
    outcome.Result = CalcInitError;
    outcome.FailureCause = cause;
    Win::LogFailure("Calculation ended: " + cause);
}

// The calculation libraries checked in this session, by path: each held sealed with the digest
// it was checked against. A run whose record still lists that digest loads the held bytes, which
// are exactly the ones the record vouches for, without reading and checking the file again; a
// changed record has the file read and checked anew.
struct TCheckedLibrary {
    std::string Digest;
    std::unique_ptr<Win::TSealedModuleImage> Image;
};

const Win::TSealedModuleImage* CheckedLibrary(const std::string& path, const std::string& name,
                                              const TInstallationRecord& record, TCause& fault) {
    static std::mutex guard;
    static std::map<std::string, TCheckedLibrary> checked;
    const std::lock_guard<std::mutex> lock(guard);
    const std::string digest = record.Digest(name);
    auto kept = checked.find(path);
    if (kept != checked.end() && !digest.empty() && kept->second.Digest == digest)
        return kept->second.Image.get();
    if (kept != checked.end()) checked.erase(kept);
    std::unique_ptr<Win::TSealedModuleImage> sealed =
        record.SealTrusted(std::filesystem::path(path), name, nullptr, &fault);
    if (!sealed) return nullptr;
    // The bytes the record vouches for must also say which library they are: a record written
    // over a mistaken installation vouches for whatever lies under the name.
    if (sealed->RecordedName() != name) {
        fault = TCause(CauseText::FileNotUsed, {path});
        if (sealed->RecordedName().empty())
            fault.Then(CauseText::NoVersionRecord, {name});
        else
            fault.Then(CauseText::InstalledUnderName, {sealed->RecordedName(), name});
        return nullptr;
    }
    return checked.emplace(path, TCheckedLibrary{digest, std::move(sealed)}).first->second.Image.get();
}

// Runs one library over the list. Answers true when it completed; false after any failure,
// with the object in progress as the failure left it. With keep, each answer is kept for the
// next library (TKeptTrees); a kept tree is the library's input in place of the object's list.
// The library runs only when its file is byte for byte the one the record lists under its name,
// and then from a sealed copy of the bytes checked: a damaged, swapped or replaced file never
// runs, and nothing done to the file after it was checked reaches the program.
bool RunLibrary(const std::string& folder, const char* name, const TInstallationRecord& record,
                TUniversalList& list, const TCalcProgress& progress, TCalcRunOutcome& outcome, bool forces,
                TKeptTrees& kept, bool keep) {
    Win::TModuleHandle module = nullptr;
    int32_t at = -1; // the object in progress
    try {
        TCause fault;
        if (const Win::TSealedModuleImage* image = CheckedLibrary(folder + name, name, record, fault)) {
            std::string why;
            module = image->Load(&why);
            if (module == nullptr) fault = TCause::Verbatim(why);
        }
        auto* calc = reinterpret_cast<TCalcFunction>(Win::GetProcAddress(module, "calc"));
        // Optional: the library's own words on a call that did not answer 0.
        auto* cause = reinterpret_cast<TCalcCauseFunction>(Win::GetProcAddress(module, "calc_cause"));
        if (module != nullptr && calc == nullptr) fault = TCause(CauseText::NoCalcFunction, {name});
        if (calc == nullptr) {
            outcome.Fault = fault;
            outcome.FaultLibrary = name;
            throw ECalcStep{fault};
        }
        const int32_t count = list.Count();
        for (int32_t i = 0; i < count; ++i) {
            at = i;
            TUniversalObject* object = list.Items(i);
            if (object == nullptr) throw ECalcStep{TCause(CauseText::ObjectMissing)};
            TStreamBytes& held = kept[static_cast<size_t>(i)];
            TDriverStream stream;
            if (!held.empty())
                stream.Source = &held;
            else if (!object->Children()->SaveToStream(stream.Stream, false, std::string(),
                                                       CalcExchangeVersion))
                throw ECalcStep{TCause(CauseText::ObjectNotWritten)};
            TStreamRef* ref = &stream.Ref;
            const int32_t result = calc(&ref);
            // After any answer other than 0 the library's words say why (which input it refused,
            // what failed); they are asked for at once, before its next call replaces them.
            const char* said = result != 0 && cause != nullptr ? cause() : nullptr;
            const std::string words = said != nullptr ? LibraryWords(said) : std::string();
            outcome.Result = result;
            outcome.ResultLibrary = name;
            outcome.ResultWords = words;
            if (result == -1) // the library caught a failure of its own; its words say which
                throw ECalcStep{!words.empty() ? TCause(CauseText::LibraryFailedWith, {words})
                                               : TCause(CauseText::LibraryFailedSilently)};
            TMemoryStream back(BytesOf(ref, stream));
            held = TStreamBytes(); // the list is cleared now, as if it had held the kept tree
            object->Children()->Clear();
            if (!object->Children()->LoadFromStream(back, std::string(), true)) {
                object->Children()->Clear();
                throw ECalcStep{TCause(CauseText::AnswerUnreadable)};
            }
            if (keep) {
                TMemoryStream again;
                if (object->Children()->SaveToStream(again, false, std::string(), CalcExchangeVersion) &&
                    again.Size() > 0) {
                    held = again.TakeBytes();
                    object->Children()->Clear();
                }
            }
            TCalcObjectOutcome& o = outcome.Objects[static_cast<size_t>(i)];
            (forces ? o.ForcesRun : o.DesignRun) = true;
            (forces ? o.ForcesResult : o.DesignResult) = result;
            (forces ? o.ForcesWords : o.DesignWords) = words;
            if (progress) progress();
        }
    } catch (...) {
        TCause what;
        try {
            throw;
        } catch (const ECalcStep& e) {
            what = e.What;
        } catch (...) {
            what = TCause::Verbatim(Win::HandledExceptionText());
        }
        Win::FreeModule(module);
        if (outcome.FaultLibrary != name) { // not yet said why (a refusal above says it)
            outcome.Fault = at >= 0 ? TCause(CauseText::FailedOnObject, {name, std::to_string(at + 1)})
                                    : TCause(CauseText::Failed, {name});
            outcome.Fault.Then(what);
            outcome.FaultLibrary = name;
        }
        EndRun(outcome, std::string(name) + (at >= 0 ? ", object " + std::to_string(at + 1) : std::string()) +
                            ": " + what.English());
        return false;
    }
    Win::FreeModule(module);
    return true;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

} // namespace

std::optional<std::string> CalcLibraryFolder() {
    const std::optional<std::u16string> common = GetCommonFilesFolder();
    if (!common) return std::nullopt;
    return ProjectText::WideToUtf8(*common) + "Quelvo Shared/DLL/";
}

TCalcRunOutcome CalcWithDlls(bool trySK, TUniversalList& resultList, const TCalcProgress& progress,
                             const std::optional<std::string>& libraryFolder) {
    TCalcRunOutcome outcome;
    outcome.Objects.resize(static_cast<size_t>(resultList.Count()));
    TKeptTrees kept(outcome.Objects.size());
    // Every path out reads the kept trees back that no design answer replaced.
    struct TRestore {
        TUniversalList& List;
        TKeptTrees& Kept;
        ~TRestore() { RestoreKept(List, Kept); }
    } restore{resultList, kept};
    const bool designThere = libraryFolder && FileExists(*libraryFolder + kDesignLibrary);
    // Read once per run, like the libraries it vouches for.
    const TInstallationRecord record = TInstallationRecord::BesideProgram();
    if (trySK && libraryFolder) {
        if (FileExists(*libraryFolder + kAnchorForceLibrary)) {
            if (!RunLibrary(*libraryFolder, kAnchorForceLibrary, record, resultList, progress, outcome, true,
                            kept, designThere))
                return outcome;
        } else {
            // Skipped without ending the run; no object counts as calculated (TCalcObjectOutcome),
            // and the fault says why.
            outcome.Fault = TCause(CauseText::ForceLibraryMissing, {kAnchorForceLibrary, *libraryFolder});
            outcome.FaultLibrary = kAnchorForceLibrary;
        }
    }
    // Intended: only the last anchor-force code decides, because each call's code replaces the run's.
    if (outcome.Result != 0) return outcome;
    if (!designThere) {
        if (libraryFolder) {
            outcome.Fault = TCause(CauseText::LibraryMissing, {kDesignLibrary, *libraryFolder});
            outcome.FaultLibrary = kDesignLibrary;
        } else {
            outcome.Fault = TCause(CauseText::NoLibraryFolder);
        }
        EndRun(outcome, libraryFolder ? std::string(kDesignLibrary) + ": not found in " + *libraryFolder
                                      : std::string("no library folder"));
        return outcome;
    }
    RunLibrary(*libraryFolder, kDesignLibrary, record, resultList, progress, outcome, false, kept, false);
    return outcome;
}

TCalcRunOutcome CalcWithDlls(bool trySK, TUniversalList& resultList, const TCalcProgress& progress) {
    return CalcWithDlls(trySK, resultList, progress, CalcLibraryFolder());
}

} // namespace quelvo::app
