// The export calc of the design library: reads the exchange tree from the caller's stream,
// runs the design checks on every case and writes the tree back. Also the library's load
// and unload steps (store switches, CAD text binder).

#include "calc/QuelvoCalc.h"

#include "calc/CadTextBinder.h"
#include "calc/CalcCase.h"
#include "calc/CalcCause.h"
#include "calc/CalcStreamIO.h"
#include "calc/calc_EUR.h"

#include "dataobjects/UniObject.h"
#include "platform/win/FailureLog.h"
#include "project/AnchorRecord.h"
#include "project/CalcExchangeTree.h"
#include "project/Datenformat.h"
#include "project/DatenformatDuebel.h"
#include "project/DatenformatEinstellungen.h"
#include "project/DatenformatErgebnis.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvo::calc {

namespace {

// The store of this library reports every error as an exception: a calc call never shows
// a message and never carries on with a half-read tree.
void UseStoreExceptions() {
    UniErrorsAsMessages = false;
    UniIndexErrorsAsMessages = false;
    UniRangeErrorsAsMessages = false;
}

// Load and unload steps of the library.
struct TLibraryUnits {
    TLibraryUnits() {
        UseStoreExceptions();
        UniSkipObsoleteKinds = true; // trees of any age: the obsolete property kinds are passed over
        ResetCadTextSlots();
        BindCadTexts();
    }
    ~TLibraryUnits() { UnbindCadTexts(); }
};
TLibraryUnits LibraryUnits;

// ---- catalogue record ------------------------------------------------------------------

double RecordDouble(const TUniversalObject* rec, int32_t id) {
    double value = 0.0;
    if (rec == nullptr || rec->GetDouble(id, value) == nullptr) return 0.0;
    return value;
}

// Catalogue values that only this library reads (Double, 0 when absent).
double GetAnchorSplittingSpacing(const TUniversalObject* rec) {
    return RecordDouble(rec, RecordId::SplittingSpacing);
}
double GetAnchorSplittingSpacingAlt(const TUniversalObject* rec) {
    return RecordDouble(rec, RecordId::SplittingSpacingAlt);
}
double GetAnchorConeSpacing(const TUniversalObject* rec) {
    return RecordDouble(rec, RecordId::ConeSpacing);
}
double GetAnchorConeEdgeDistance(const TUniversalObject* rec) {
    return RecordDouble(rec, RecordId::ConeEdgeDistance);
}
double GetAnchorEffectiveLength(const TUniversalObject* rec) {
    return RecordDouble(rec, RecordId::EffectiveLength);
}
double GetAnchorOutsideDiameter(const TUniversalObject* rec) {
    return RecordDouble(rec, RecordId::OutsideDiameter);
}

TCalcProduct ReadProduct(const TUniversalObject* rec) {
    TCalcProduct p;
    p.Name = GetAnchorName(rec);
    p.Type = GetAnchorType(rec);
    p.Hef = GetAnchorEmbedmentDepth(rec);
    p.D0 = GetAnchorDrillDiameter(rec);
    p.NRks = GetSteelTensionResistance(rec);
    p.GammaMs = GetSteelTensionPartialFactor(rec);
    p.NRkpCracked = GetPulloutResistanceCracked(rec);
    p.NRkpUncracked = GetPulloutResistanceUncracked(rec);
    p.SplitSpacing = GetAnchorSplittingSpacing(rec);
    p.SplitEdge = GetAnchorSplittingEdgeDistance(rec);
    p.NRkpAlt = GetPulloutResistanceAlt(rec);
    p.SplitSpacingAlt = GetAnchorSplittingSpacingAlt(rec);
    p.SplitEdgeAlt = GetAnchorSplittingEdgeDistanceAlt(rec);
    p.GammaMp = GetPulloutPartialFactor(rec);
    p.ConeSpacing = GetAnchorConeSpacing(rec);
    p.ConeEdge = GetAnchorConeEdgeDistance(rec);
    p.GammaMc = GetAnchorConePartialFactor(rec);
    p.VRks = GetAnchorSteelShearResistance(rec);
    p.GammaMsV = GetAnchorSteelShearPartialFactor(rec);
    p.M0Rks = GetAnchorBendingResistance(rec);
    p.GammaMsLever = GetAnchorLeverArmPartialFactor(rec);
    p.Kcp = GetAnchorPryoutFactor(rec);
    p.GammaMcp = GetAnchorPryoutPartialFactor(rec);
    p.Lf = GetAnchorEffectiveLength(rec);
    p.DNom = GetAnchorOutsideDiameter(rec);
    p.GammaMcV = GetAnchorEdgePartialFactor(rec);
    p.GammaMsp = GetAnchorSplittingPartialFactor(rec);
    return p;
}

// ---- results through the results and loads views ------------------------------------

// Ids of the result object that the sink keeps a slot for: the doubles and booleans of the
// results table and the tension points, the values the checks write and read. Slot numbers are
// dense from 0.
constexpr int32_t SlotIdFirst = 700;
constexpr int32_t SlotIdEnd = 1201;
constexpr uint8_t NoSlot = 0xFF;

struct TSlotTable {
    std::array<uint8_t, SlotIdEnd - SlotIdFirst> Of{};
    std::array<uint8_t, SlotIdEnd - SlotIdFirst> KindOf{}; // by slot number: the kind the checks write
    int Count = 0;
};

constexpr TSlotTable MakeSlotTable() {
    TSlotTable t;
    for (auto& s : t.Of) s = NoSlot;
    auto add = [&t](int32_t id, uint8_t kind) {
        if (id >= SlotIdFirst && id < SlotIdEnd && t.Of[size_t(id - SlotIdFirst)] == NoSlot) {
            t.KindOf[size_t(t.Count)] = kind;
            t.Of[size_t(id - SlotIdFirst)] = static_cast<uint8_t>(t.Count++);
        }
    };
    auto addKind = [&add](std::string_view kind, int32_t id) {
        if (kind == "Double") add(id, pkDouble);
        if (kind == "Boolean") add(id, pkBoolean);
    };
#define QUELVO_RESULT_SLOT(Kind, Name, PropId, Absent) addKind(#Kind, PropId);
    QUELVO_ERGEBNIS_TABLE(QUELVO_RESULT_SLOT)
#undef QUELVO_RESULT_SLOT
    for (int32_t i = 0; i < 6; ++i) {
        add(ResultId::TensionResultantPoint + i, pkDouble);
        add(ResultId::TensionCentroid + i, pkDouble);
    }
    return t;
}

constexpr TSlotTable ResultSlots = MakeSlotTable();
static_assert(ResultSlots.Count < NoSlot, "every slot number fits a byte");

int SlotOf(int32_t id) {
    if (id < SlotIdFirst || id >= SlotIdEnd) return NoSlot;
    return ResultSlots.Of[size_t(id - SlotIdFirst)];
}

// The checks read back most of what they write, many times over. The sink indexes the result
// object's short properties once: for each id with a slot, the first property of that id, as
// the store's own lookup finds it. The result object only gains properties while the checks
// run, and only through this sink, so the index stays true: an id without a property gets the
// one the store appends for it. Values go through the properties as the store's typed
// accessors would (a setter stores only into a property of its own kind; a getter reads any
// property of the class). Ids without a slot go to the store each time.
// A result object that holds one of these ids as another kind could not take its result (the
// utilisation would read as 0): the case is refused before any check runs.
class TViewResultSink : public TCalcResultSink {
public:
    TViewResultSink(TErgebnis& results, TBelastung& loads) : Results(results), Loads(loads) {
        Slots.fill(TSlot{});
        if (const TPropertyList_Short* list = Results.Object()->ShortPropList()) {
            const int32_t count = list->Count();
            for (int32_t i = 0; i < count; ++i) {
                TPropertyObject_Short* p = list->Items(i);
                const int slot = SlotOf(p->Id());
                if (slot == NoSlot || Slots[size_t(slot)].Prop != nullptr) continue;
                if (p->Kind() != ResultSlots.KindOf[size_t(slot)])
                    throw ECalcError("Result " + std::to_string(p->Id()) + " is stored as another kind.");
                Slots[size_t(slot)].Take(p);
            }
        }
    }

    double GetResult(int32_t id) override {
        const int slot = SlotOf(id);
        if (slot == NoSlot) {
            double value = 0.0;
            Results.Object()->GetDouble(id, value);
            return value;
        }
        const TPr_Double_Short* p = Slots[size_t(slot)].Double;
        return p ? p->GetValue() : 0.0;
    }
    void SetResult(int32_t id, double value) override {
        const int slot = SlotOf(id);
        if (slot == NoSlot) {
            Results.Object()->SetDouble(value, id);
            return;
        }
        TSlot& s = Slots[size_t(slot)];
        if (s.Prop == nullptr) {
            s.Take(Results.Object()->SetDouble(value, id));
            return;
        }
        if (s.Double != nullptr && s.Prop->Kind() == pkDouble) s.Double->SetValue(value);
    }
    void SetResultBool(int32_t id, bool value) override {
        const int slot = SlotOf(id);
        if (slot == NoSlot) {
            Results.Object()->SetBoolean(value, id);
            return;
        }
        TSlot& s = Slots[size_t(slot)];
        if (s.Prop == nullptr) {
            s.Take(Results.Object()->SetBoolean(value, id));
            return;
        }
        if (s.Prop->Kind() != pkBoolean) return;
        if (auto* typed = UniPropertyCast<TPr_Boolean_Short>(s.Prop)) typed->SetValue(value);
    }
    // Switch 40 of the loads is read once and again only after a write.
    bool GetAltPulloutSet() override {
        if (!AltPulloutKnown) {
            AltPullout = Loads.GetAltPulloutSet();
            AltPulloutKnown = true;
        }
        return AltPullout;
    }
    void SetAltPulloutSet(bool value) override {
        Loads.SetAltPulloutSet(value);
        AltPulloutKnown = false;
    }

private:
    // The first property of an id, and the same as a double when it is one.
    struct TSlot {
        TPropertyObject_Short* Prop = nullptr;
        TPr_Double_Short* Double = nullptr;
        void Take(TPropertyObject_Short* p) {
            Prop = p;
            Double = UniPropertyCast<TPr_Double_Short>(p);
        }
    };
    TErgebnis& Results;
    TBelastung& Loads;
    std::array<TSlot, ResultSlots.Count> Slots;
    bool AltPulloutKnown = false;
    bool AltPullout = false;
};

// The position and forces of one anchor object, found in one pass over its short properties:
// for each id the first property of that id, read as the object's GetDouble reads it (0 when
// missing or not a double).
class TAnchorValues {
public:
    explicit TAnchorValues(const TUniversalObject* anchor) {
        const TPropertyList_Short* list = anchor ? anchor->ShortPropList() : nullptr;
        if (list == nullptr) return;
        const int32_t count = list->Count();
        for (int32_t i = 0; i < count; ++i) {
            TPropertyObject_Short* p = list->Items(i);
            // Widened first: an id near the bottom of the range must not wrap.
            const int64_t at = int64_t(p->Id()) - DuebelIdPositionX;
            if (at < 0 || at >= Ids || Found[size_t(at)]) continue;
            Found[size_t(at)] = true;
            if (const auto* d = UniPropertyCast<TPr_Double_Short>(p)) Values[size_t(at)] = d->GetValue();
        }
    }
    double Get(int32_t id) const { return Values[size_t(id - DuebelIdPositionX)]; }

private:
    // Ids 550 (position x) to 581 (the last force of combination 2).
    static constexpr int32_t Ids =
        DuebelIdReserved561 + 10 * (DuebelLoadCombinations - 1) - DuebelIdPositionX + 1;
    std::array<double, Ids> Values{};
    std::array<bool, Ids> Found{};
};

} // namespace

// The calculation object of one case: the views over the case list and the product.
class TCCEuropa_Neu {
public:
    // The views are members declared in the reverse of the order in which they are let go.
    TCCEuropa_Neu(TUniversalList* caseList, TUniversalObject* product)
        : Settings(caseList), Loads(caseList), Geometry(caseList), Material(caseList), Results(caseList),
          Anchors(caseList), Product(product) {
        UseStoreExceptions();
        Loads.Bind(caseList);
        Geometry.Bind(caseList);
        Material.Bind(caseList);
        Results.Bind(caseList);
        Anchors.Bind(caseList);
        Settings.Bind(caseList); // the program puts no settings into a case
    }

    TCCEuropa_Neu(const TCCEuropa_Neu&) = delete;
    TCCEuropa_Neu& operator=(const TCCEuropa_Neu&) = delete;

    void Calculate() {
        if (!Results.IsBound()) throw ECalcError("The case holds no result object.");
        // A case the anchor-force library marked as not calculable stays as it came.
        if (!Results.GetErrorText().empty()) return;
        if (!Loads.IsBound() || !Geometry.IsBound() || !Material.IsBound() || !Anchors.IsBound())
            throw ECalcError("The case lacks one of its project objects.");
        const TCalcCase data = ReadCase();
        const TCalcProduct product = ReadProduct(Product);
        TViewResultSink sink(Results, Loads);
        TDesignChecks checks(data, product, sink);
        checks.Calculate();
    }

private:
    TProgrammeinstellungen Settings;
    TBelastung Loads;
    TGeometrie Geometry;
    TMaterial Material;
    TErgebnis Results;
    TDuebelList Anchors;
    TUniversalObject* Product; // not owned: the tree holds it

    TCalcCase ReadCase() const {
        TCalcCase c;
        for (uint8_t k = 0; k < 3; ++k) {
            c.Loads.Vy[k] = Loads.GetCombinedVy(k);
            c.Loads.Vz[k] = Loads.GetCombinedVz(k);
            c.Loads.Mx[k] = Loads.GetCombinedMx(k);
        }
        auto& g = c.Geometry;
        g.LayoutCode = Geometry.GetPlateType();
        g.SpacingY1 = Geometry.GetAnchorSpacingY1();
        g.SpacingZ1 = Geometry.GetAnchorSpacingZ1();
        g.C1 = Geometry.GetEdgeDistanceLeft();
        g.C2 = Geometry.GetEdgeDistanceRight();
        g.C3 = Geometry.GetEdgeDistanceBottom();
        g.C4 = Geometry.GetEdgeDistanceTop();
        g.MemberThickness = Geometry.GetMemberThickness();
        g.SlottedMask = Geometry.GetSlottedHoleMask();
        g.EdgeFlags = Geometry.GetEdgeFlags();
        g.LeverArm = Geometry.GetLeverArm();
        g.RestraintFactor = Geometry.GetRestraintFactor();
        g.Clamped = Geometry.GetClamped();
        auto& m = c.Material;
        m.CubeStrength = Material.GetCubeStrength();
        m.Cracked = Material.GetCrackedConcrete();
        m.DenseReinforcement = Material.GetDenseReinforcement();
        m.PulloutPsiC = Material.GetPulloutPsiC();
        m.EdgeReinforcement = Material.GetEdgeReinforcement();
        m.CrackWidthLimited = Material.GetCrackWidthLimited();
        m.ConePsiC = Material.GetConePsiC();
        const int32_t count = Anchors.GetAnchorCount();
        c.Anchors.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const TPrivateDuebel* anchor = Anchors.GetAnchor(i);
            if (anchor == nullptr) throw ECalcError("An anchor of the case cannot be read.");
            TCalcAnchor a;
            a.Number = anchor->GetNumber();
            const TAnchorValues values(anchor->Object());
            a.Y = values.Get(DuebelIdPositionX);
            a.Z = values.Get(DuebelIdPositionY);
            for (int32_t k = 0; k < DuebelLoadCombinations; ++k) {
                a.Tension[k] = values.Get(DuebelIdTension + 10 * k);
                a.Shear[k] = values.Get(DuebelIdShear + 10 * k);
                a.ShearY[k] = values.Get(DuebelIdShearY + 10 * k);
                a.ShearZ[k] = values.Get(DuebelIdShearZ + 10 * k);
                a.TorsionShearY[k] = values.Get(DuebelIdTorsionShearY + 10 * k);
                a.TorsionShearZ[k] = values.Get(DuebelIdTorsionShearZ + 10 * k);
            }
            c.Anchors.push_back(a);
        }
        return c;
    }
};

namespace {

TUniversalObject* ChildAt(TUniversalList* list, int32_t index) {
    TUniversalObject* object = list->Items(index);
    if (object == nullptr) throw ECalcError("An object of the exchange tree is missing.");
    return object;
}

// The whole calculation of one call: the calculated tree as bytes. The input is read where it
// lies and handed back unchanged (a failed answer puts it back into the caller's stream).
TStreamBytes CalculateTree(TStreamBytes& input) {
    UseStoreExceptions();
    TUniversalList list(nullptr);
    {
        TMemoryStream in(std::move(input));
        struct TGiveBack {
            TMemoryStream& In;
            TStreamBytes& Input;
            ~TGiveBack() { Input = In.TakeBytes(); }
        } giveBack{in, input};
        bool loaded = false;
        try {
            loaded = list.LoadFromStream(in, std::string(), false);
        } catch (...) {
            throw std::runtime_error("The exchange tree cannot be read: " + Win::HandledExceptionText());
        }
        if (!loaded) throw std::runtime_error("The exchange tree cannot be read.");
    }

    TUniversalObject* anchorObject = list.FindByKey(quelvo::app::ExchangeAnchorKey, true);
    if (anchorObject == nullptr || !anchorObject->HasChildren(8))
        throw ECalcError("The exchange tree holds no anchor type.");
    TUniversalObject* product = ChildAt(anchorObject->ChildList(), 0);

    if (TUniversalObject* group = list.FindByKey(quelvo::app::ExchangeCaseGroupKey, true); group != nullptr) {
        TUniversalList* loadCases = group->ChildList();
        const int32_t loadCaseCount = loadCases ? loadCases->Count() : 0;
        for (int32_t i = 0; i < loadCaseCount; ++i) {
            TUniversalList* caseObjects = ChildAt(loadCases, i)->ChildList();
            const int32_t caseCount = caseObjects ? caseObjects->Count() : 0;
            for (int32_t j = 0; j < caseCount; ++j) {
                TUniversalList* caseList = ChildAt(caseObjects, j)->ChildList();
                if (caseList == nullptr) throw ECalcError("A case of the exchange tree holds no objects.");
                TCCEuropa_Neu calculation(caseList, product);
                calculation.Calculate();
            }
        }
    }

    TMemoryStream out;
    if (!list.SaveToStream(out, false, std::string(), CalcExchangeVersion))
        throw std::runtime_error("The calculated tree cannot be written.");
    return out.TakeBytes();
}

} // namespace

} // namespace quelvo::calc

namespace {

// Logs why the call ends with code, keeps it for calc_cause and answers code.
int32_t Fail(int32_t code, const std::string& cause) {
    Win::LogFailure("Quelvo_EURO.so: calc answers " + std::to_string(code) + ": " + cause);
    quelvo::calc::KeepLastCause(cause);
    return code;
}

} // namespace

extern "C" int32_t calc(TStreamRef** stream) {
    using namespace quelvo::calc;
    quelvo::calc::ClearLastCause();
    try {
        if (stream == nullptr || *stream == nullptr) return Fail(-1, "no stream was passed");
        const TStreamRef& ref = **stream;
        if (ref.GetSize == nullptr || ref.ReadAt == nullptr || ref.Clear == nullptr || ref.Write == nullptr)
            return Fail(-1, "the stream lacks one of its operations");
        TStreamBytes input;
        if (!ReadExchangeStream(ref, input))
            return Fail(-1, "the caller's stream could not be read (size " +
                                std::to_string(ref.GetSize(ref.stream)) + ")");
        try {
            const TStreamBytes output = CalculateTree(input);
            if (!AnswerExchangeStream(ref, output, input))
                return Fail(-1, "the answer could not be written into the caller's stream");
            return 0;
        } catch (const ECalcError& e) {
            // The input was handed back into `input`; the caller's stream was not touched.
            return Fail(CalcInputInvalid, e.what());
        }
    } catch (...) {
        try {
            return Fail(-1, Win::HandledExceptionText());
        } catch (...) {
            return -1;
        }
    }
}

extern "C" const char* calc_cause(void) {
    return quelvo::calc::LastCause();
}
