#include "Berechne_mit_dlls.h"

#include "../../calc/QuelvoCalc.h"
#include "DynamicLibrary.h"
#include "Paths.h"
#include "TextConvert.h"
#include "UniObject.h"

#include <filesystem>
#include <system_error>

namespace quelvo::app {

namespace {

// Format version of the exchange stream.
constexpr int32_t ExchangeVersion = 15;

// The driver's memory stream as the libraries see it.
struct TDriverStream {
    TMemoryStream Stream;
    TStreamRef Ref{this, &GetSize, &ReadAt, &Clear, &Write};

    static TMemoryStream& Of(void* s) { return static_cast<TDriverStream*>(s)->Stream; }
    static int64_t GetSize(void* s) { return Of(s).Size(); }
    static int64_t ReadAt(void* s, int64_t position, void* buffer, int64_t count) {
        TMemoryStream& stream = Of(s);
        if (position < 0 || count <= 0 || position >= stream.Size()) return 0;
        stream.SetPosition(position);
        return stream.Read(buffer, count);
    }
    static void Clear(void* s) { Of(s).Clear(); }
    static int64_t Write(void* s, const void* buffer, int64_t count) {
        if (count <= 0) return 0;
        TMemoryStream& stream = Of(s);
        stream.SetPosition(stream.Size());
        return stream.Write(buffer, count);
    }
};

// Raised for a failure of the driver's own (missing file, library or export, refused stream).
struct ECalcStep {};

// The bytes the stream reference holds after the call (the callee may have set another one).
std::vector<uint8_t> BytesOf(TStreamRef* ref, TDriverStream& own) {
    if (ref == &own.Ref) return own.Stream.TakeBytes();
    if (ref == nullptr || ref->GetSize == nullptr || ref->ReadAt == nullptr) throw ECalcStep{};
    const int64_t size = ref->GetSize(ref->stream);
    if (size < 0) throw ECalcStep{};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && ref->ReadAt(ref->stream, 0, bytes.data(), size) != size) throw ECalcStep{};
    return bytes;
}

// Runs one library over the list. Answers true when it completed; false after any failure,
// with the object in progress as the failure left it.
bool RunLibrary(const std::string& path, TUniversalList& list, const TCalcProgress& progress,
                TCalcRunOutcome& outcome, bool forces) {
    Win::TModuleHandle module = nullptr;
    try {
        module = Win::LoadModule(std::filesystem::path(path));
        if (module == nullptr) throw ECalcStep{};
        auto* calc = reinterpret_cast<TCalcFunction>(Win::GetProcAddress(module, "calc"));
        if (calc == nullptr) throw ECalcStep{};
        const int32_t count = list.Count();
        for (int32_t i = 0; i < count; ++i) {
            TUniversalObject* object = list.Items(i);
            if (object == nullptr) throw ECalcStep{};
            TDriverStream stream;
            if (!object->Children()->SaveToStream(stream.Stream, false, std::string(), ExchangeVersion))
                throw ECalcStep{};
            TStreamRef* ref = &stream.Ref;
            const int32_t result = calc(&ref);
            outcome.Result = result;
            if (result == -1) throw ECalcStep{}; // the library caught an exception of its own
            TMemoryStream back(BytesOf(ref, stream));
            object->Children()->Clear();
            if (!object->Children()->LoadFromStream(back, std::string(), true)) {
                object->Children()->Clear();
                throw ECalcStep{};
            }
            TCalcObjectOutcome& o = outcome.Objects[static_cast<size_t>(i)];
            (forces ? o.ForcesRun : o.DesignRun) = true;
            (forces ? o.ForcesResult : o.DesignResult) = result;
            if (progress) progress();
        }
    } catch (...) {
        Win::FreeModule(module);
        outcome.Result = CalcInitError;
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

int32_t TCalcObjectOutcome::FailureTextId() const {
    if (ForcesRun && ForcesResult > 0) return ForcesResult;
    if (DesignRun && DesignResult > 0) return DesignResult;
    return CalcInitError;
}

bool TCalcRunOutcome::AllCalculated() const {
    for (const TCalcObjectOutcome& o : Objects)
        if (!o.Calculated()) return false;
    return true;
}

std::optional<std::string> CalcLibraryFolder() {
    const std::optional<std::u16string> common = GetCommonFilesFolder();
    if (!common) return std::nullopt;
    return ProjectText::WideToUtf8(*common) + "Quelvo Shared/DLL/";
}

TCalcRunOutcome CalcWithDlls(bool trySK, TUniversalList& resultList, const TCalcProgress& progress,
                             const std::optional<std::string>& libraryFolder) {
    TCalcRunOutcome outcome;
    outcome.Objects.resize(static_cast<size_t>(resultList.Count()));
    if (trySK && libraryFolder) {
        const std::string path = *libraryFolder + kAnchorForceLibrary;
        if (FileExists(path) && !RunLibrary(path, resultList, progress, outcome, true)) return outcome;
    }
    if (outcome.Result != 0) return outcome;
    if (!libraryFolder || !FileExists(*libraryFolder + kDesignLibrary)) {
        outcome.Result = CalcInitError;
        return outcome;
    }
    RunLibrary(*libraryFolder + kDesignLibrary, resultList, progress, outcome, false);
    return outcome;
}

TCalcRunOutcome CalcWithDlls(bool trySK, TUniversalList& resultList, const TCalcProgress& progress) {
    return CalcWithDlls(trySK, resultList, progress, CalcLibraryFolder());
}

} // namespace quelvo::app
