#include "project/AnchorRecordDomains.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "dataobjects/UniErrors.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorFamilyMarks.h"
#include "project/AnchorRecord.h"
#include "project/AnchorRecordIds.h"

namespace {

using R = TRecordRead;
namespace Id = RecordId;

// Each lower bound is one that the smallest post-installed anchors of the approvals lie above
// (4 to 6 mm anchors, 25 to 30 mm anchorage depth): a value below it describes no anchor, and the
// checks read some values near 0 as a resistance that is not there (a pull-out, cone, splitting or
// pry-out resistance of at most 1e-5 kN, a bending resistance that vanishes in the lever arm's
// quotient, an edge beyond ten anchorage depths, a drill hole that adds nothing to the lever arm).

// Diameters of the anchor, its drill hole and clearance hole, in mm: from 3 mm (the smallest
// approved anchors have 4 to 6 mm) within the thickest member the inputs allow.
constexpr TRecordDomain kDiameter{3, 2000};
// The anchorage depth and the effective length in mm: from 20 mm (the shortest approved anchorage
// depths are 25 to 30 mm, and l_f is h_ef but at most 8 d_nom).
constexpr TRecordDomain kAnchorLength{20, 2000};
// The approval's member thickness in mm: from 30 mm (it holds the anchorage depth).
constexpr TRecordDomain kMemberThickness{30, 10000};
// Minimum spacings and edge distances of the approval, in mm: from 10 mm (the smallest approved
// ones are 30 to 40 mm), and far beyond any member.
constexpr TRecordDomain kDistance{10, 10000};
// A minimum value of which 0 reads another one (c_min reads c at s_min, ...).
constexpr TRecordDomain kDistanceOrNone{10, 10000, false, true};
// The critical spacings and edge distances of cone and splitting, in mm: from 20 mm (they are
// 1.5 to 4 anchorage depths; the critical spacings reach three of them).
constexpr TRecordDomain kCriticalDistance{20, 10000};
// ... of the alternative value set, 0 naming none.
constexpr TRecordDomain kCriticalDistanceOrNone{20, 10000, false, true};
// Characteristic resistances in kN: from 0.1 kN (the smallest approved anchors resist 1 to 2 kN)
// up to far beyond any post-installed anchor.
constexpr TRecordDomain kResistance{0.1, 10000};
// A pull-out resistance of 0 says pull-out is not decisive: the design library skips that check.
constexpr TRecordDomain kResistanceOrNone{0.1, 10000, false, true};
// The bending resistance in Nm: from 1 Nm (an M5 bolt of the weakest steel has about 4 Nm).
constexpr TRecordDomain kBendingResistance{1, 100000};
// A partial factor below 1 would raise the resistance it divides.
constexpr TRecordDomain kPartialFactor{1, 10};
// The pry-out factor: 1 or 2 in the approvals.
constexpr TRecordDomain kPryoutFactor{1, 10};

// psi_c of a concrete class: at most (f_ck,cube / 25)^0.5, the largest increase an approval
// gives for the class, rounded up to the two decimals the approvals print. A value below 1
// (and a missing one) is written into the project as 1.
constexpr TRecordDomain PsiC(double max) {
    return {0, max};
}

// The kind of a record id as the one table of the record's ids gives it (the table lists only
// numbers).
TRecordKind KindOf(int32_t id) {
#define QUELVO_RECORD_KIND(Name, RecordIdValue, Key, Kind)                                                   \
    if (id == (RecordIdValue))                                                                               \
        return std::string_view(#Kind) == "Integer" ? TRecordKind::Integer : TRecordKind::Real;
    QUELVO_ANCHOR_RECORD_TABLE(QUELVO_RECORD_KIND)
#undef QUELVO_RECORD_KIND
    return TRecordKind::Real;
}

TRecordField Row(int32_t id, const char* symbol, const char* unit, TRecordRead read, TRecordDomain domain) {
    return {id, symbol, unit, KindOf(id), read, domain};
}

std::vector<TRecordField> MakeTable() {
    const TRecordDomain psi[] = {PsiC(1.10), PsiC(1.22), PsiC(1.35), PsiC(1.42), PsiC(1.49), PsiC(1.55)};
    std::vector<TRecordField> rows = {
        Row(Id::Diameter, "d", "mm", R::Always, kDiameter),
        Row(Id::EmbedmentDepth, "h_ef", "mm", R::Always, kAnchorLength),
        Row(Id::DrillDiameter, "d0", "mm", R::Always, kDiameter),
        Row(Id::ClearanceHoleDiameter, "d_f", "mm", R::Always, kDiameter),
        Row(Id::MinMemberThickness, "h_min", "mm", R::Always, kMemberThickness),
        Row(Id::MinSpacingCracked, "s_min (cracked)", "mm", R::WhileApprovedCracked, kDistance),
        Row(Id::EdgeAtMinSpacingCracked, "c at s_min (cracked)", "mm", R::WhileApprovedCracked, kDistance),
        Row(Id::MinEdgeDistanceCracked, "c_min (cracked)", "mm", R::WhileApprovedCracked, kDistanceOrNone),
        Row(Id::SpacingAtMinEdgeCracked, "s at c_min (cracked)", "mm", R::WhileApprovedCracked,
            kDistanceOrNone),
        Row(Id::MinSpacingUncracked, "s_min (non-cracked)", "mm", R::WhileApprovedUncracked, kDistance),
        Row(Id::EdgeAtMinSpacingUncracked, "c at s_min (non-cracked)", "mm", R::WhileApprovedUncracked,
            kDistance),
        Row(Id::MinEdgeDistanceUncracked, "c_min (non-cracked)", "mm", R::WhileApprovedUncracked,
            kDistanceOrNone),
        Row(Id::SpacingAtMinEdgeUncracked, "s at c_min (non-cracked)", "mm", R::WhileApprovedUncracked,
            kDistanceOrNone),
        Row(Id::SteelTensionResistance, "N_Rk,s", "kN", R::Always, kResistance),
        Row(Id::SteelTensionPartialFactor, "gamma_Ms", "", R::Always, kPartialFactor),
        Row(Id::PulloutResistanceCracked, "N_Rk,p (cracked)", "kN", R::Always, kResistanceOrNone),
        Row(Id::PulloutResistanceUncracked, "N_Rk,p (non-cracked)", "kN", R::Always, kResistanceOrNone),
        Row(Id::SplittingSpacing, "s_cr,sp", "mm", R::Always, kCriticalDistance),
        Row(Id::SplittingEdgeDistance, "c_cr,sp", "mm", R::Always, kCriticalDistance),
        Row(Id::PulloutResistanceAlt, "N_Rk,p (alternative set)", "kN", R::Always, kResistanceOrNone),
        Row(Id::SplittingSpacingAlt, "s_cr,sp (alternative set)", "mm", R::Always, kCriticalDistanceOrNone),
        Row(Id::SplittingEdgeDistanceAlt, "c_cr,sp (alternative set)", "mm", R::Always,
            kCriticalDistanceOrNone),
        Row(Id::PulloutPartialFactor, "gamma_Mp", "", R::Always, kPartialFactor),
        Row(Id::ConeSpacing, "s_cr,N", "mm", R::Always, kCriticalDistance),
        Row(Id::ConeEdgeDistance, "c_cr,N", "mm", R::Always, kCriticalDistance),
        Row(Id::ConePartialFactor, "gamma_Mc", "", R::Always, kPartialFactor),
        Row(Id::SteelShearResistance, "V_Rk,s", "kN", R::Always, kResistance),
        Row(Id::SteelShearPartialFactor, "gamma_Ms,V", "", R::Always, kPartialFactor),
        Row(Id::BendingResistance, "M0_Rk,s", "Nm", R::Always, kBendingResistance),
        Row(Id::LeverArmPartialFactor, "gamma_Ms (lever arm)", "", R::Always, kPartialFactor),
        Row(Id::PryoutFactor, "k", "", R::Always, kPryoutFactor),
        Row(Id::PryoutPartialFactor, "gamma_Mc (pry-out)", "", R::Always, kPartialFactor),
        Row(Id::EffectiveLength, "l_f", "mm", R::Always, kAnchorLength),
        Row(Id::OutsideDiameter, "d_nom", "mm", R::Always, kDiameter),
        Row(Id::EdgePartialFactor, "gamma_Mc (edge)", "", R::Always, kPartialFactor),
        Row(Id::SplittingPartialFactor, "gamma_Msp", "", R::Always, kPartialFactor),
        Row(Id::PulloutPsiC25, "psi_c (pull-out, C25/30)", "", R::Always, psi[0]),
        Row(Id::PulloutPsiC30, "psi_c (pull-out, C30/37)", "", R::Always, psi[1]),
        Row(Id::PulloutPsiC35, "psi_c (pull-out, C35/45)", "", R::Always, psi[2]),
        Row(Id::PulloutPsiC40, "psi_c (pull-out, C40/50)", "", R::Always, psi[3]),
        Row(Id::PulloutPsiC45, "psi_c (pull-out, C45/55)", "", R::Always, psi[4]),
        Row(Id::PulloutPsiC50, "psi_c (pull-out, C50/60)", "", R::Always, psi[5]),
        Row(Id::ConePsiC25, "psi_c (cone, C25/30)", "", R::Always, psi[0]),
        Row(Id::ConePsiC30, "psi_c (cone, C30/37)", "", R::Always, psi[1]),
        Row(Id::ConePsiC35, "psi_c (cone, C35/45)", "", R::Always, psi[2]),
        Row(Id::ConePsiC40, "psi_c (cone, C40/50)", "", R::Always, psi[3]),
        Row(Id::ConePsiC45, "psi_c (cone, C45/55)", "", R::Always, psi[4]),
        Row(Id::ConePsiC50, "psi_c (cone, C50/60)", "", R::Always, psi[5]),
    };
    return rows;
}

// The relations. The design method sets c_cr,N = 1.5 h_ef and s_cr,N = 2 c_cr,N for the cone
// (3 h_ef), and s_cr,sp = 2 c_cr,sp for splitting; approvals give c_cr,sp from about 1 h_ef
// (bonded anchors in thick members) to about 2.5 h_ef (expansion anchors), and bonded anchors a
// c_cr,Np from about 0.4 h_ef (weak bond, deep anchorage) up to 1.5 h_ef. The bounds are generous
// around that: the critical spacings half to twice their method's factor 2 of the edge distance;
// c_cr,N from 0.25 h_ef to twice the method's 1.5 h_ef; c_cr,sp from 0.5 h_ef to 5 h_ef. Every
// anchor of the sample catalogue (c_cr,N = 1.5 h_ef, s_cr,N = 2 c_cr,N, c_cr,sp = 1.5 or 2 h_ef,
// s_cr,sp = 2 c_cr,sp) lies well within them, and so do the per-value lower bounds all at once
// (20 mm each).
constexpr double kSpacingPerEdgeMin = 1;
constexpr double kSpacingPerEdgeMax = 4;

std::vector<TRecordRelation> MakeRelations() {
    return {
        {Id::ConeEdgeDistance, Id::EmbedmentDepth, 0.25, 3},
        {Id::ConeSpacing, Id::ConeEdgeDistance, kSpacingPerEdgeMin, kSpacingPerEdgeMax},
        {Id::SplittingEdgeDistance, Id::EmbedmentDepth, 0.5, 5},
        {Id::SplittingSpacing, Id::SplittingEdgeDistance, kSpacingPerEdgeMin, kSpacingPerEdgeMax},
        {Id::SplittingEdgeDistanceAlt, Id::EmbedmentDepth, 0.5, 5, true},
        {Id::SplittingSpacingAlt, Id::SplittingEdgeDistanceAlt, kSpacingPerEdgeMin, kSpacingPerEdgeMax, true},
    };
}

// "3 h_ef", "h_ef" for a factor of 1.
std::string Multiple(double factor, const char* symbol) {
    return factor == 1 ? std::string(symbol) : UniFormatGeneral(factor) + " " + symbol;
}

// Whether the design library takes the record for a bonded or an undercut anchor, whose cone and
// splitting checks read the pull-out resistance of the alternative set as the bond resistance:
// there 0 names no value set but a resistance that is not there.
bool ReadsBondResistance(const TUniversalObject* rec) {
    const std::u16string title = GetAnchorName(rec) + u" " + GetAnchorType(rec);
    for (std::u16string_view bonded : AnchorFamilyMarks::Bonded)
        if (title.find(bonded) != std::u16string::npos) return true;
    return title.find(AnchorFamilyMarks::Undercut) != std::u16string::npos;
}

} // namespace

const std::vector<TRecordField>& AnchorRecordFieldTable() {
    static const std::vector<TRecordField> table = MakeTable();
    return table;
}

const TRecordField* FindAnchorRecordField(int32_t id) {
    for (const TRecordField& row : AnchorRecordFieldTable())
        if (row.Id == id) return &row;
    return nullptr;
}

const std::vector<TRecordRelation>& AnchorRecordRelationTable() {
    static const std::vector<TRecordRelation> table = MakeRelations();
    return table;
}

namespace {

// A finite number as its shortest text that reads back as the same double gives it (the decimal
// it was written as, for every value written with up to 15 digits): (-1)^Negative x Digits x
// 10^Exponent. Products of two such numbers are held exactly too (at most 34 digits).
struct TWrittenDecimal {
    bool Negative = false;
    unsigned __int128 Digits = 0;
    int Exponent = 0;
};

TWrittenDecimal Written(double value) {
    char text[64];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific);
    *end.ptr = '\0';
    TWrittenDecimal d;
    const char* at = text;
    if (*at == '-') d.Negative = true, ++at;
    int fractionDigits = 0;
    bool fraction = false;
    for (; at < end.ptr && *at != 'e'; ++at) {
        if (*at == '.') {
            fraction = true;
            continue;
        }
        d.Digits = d.Digits * 10 + static_cast<unsigned>(*at - '0');
        if (fraction) ++fractionDigits;
    }
    d.Exponent = (at < end.ptr ? std::atoi(at + 1) : 0) - fractionDigits;
    return d;
}

TWrittenDecimal Times(const TWrittenDecimal& a, const TWrittenDecimal& b) {
    return {a.Negative != b.Negative, a.Digits * b.Digits, a.Exponent + b.Exponent};
}

int DigitCount(unsigned __int128 digits) {
    int n = 0;
    for (; digits != 0; digits /= 10) ++n;
    return n;
}

// -1, 0 or 1 as a is below, equal to or above b.
int Compare(const TWrittenDecimal& a, const TWrittenDecimal& b) {
    const bool aZero = a.Digits == 0, bZero = b.Digits == 0;
    if (aZero && bZero) return 0;
    const int aSign = aZero ? 0 : a.Negative ? -1 : 1;
    const int bSign = bZero ? 0 : b.Negative ? -1 : 1;
    if (aSign != bSign) return aSign < bSign ? -1 : 1;
    // Equal signs, both not zero: compare the magnitudes, then turn for negative numbers.
    const int aCount = DigitCount(a.Digits), bCount = DigitCount(b.Digits);
    int magnitude = 0;
    if (aCount + a.Exponent != bCount + b.Exponent) {
        magnitude = aCount + a.Exponent < bCount + b.Exponent ? -1 : 1;
    } else {
        // The same number of digits before the point: align the digits (at most 34 each).
        unsigned __int128 x = a.Digits, y = b.Digits;
        for (int i = aCount; i < bCount; ++i) x *= 10;
        for (int i = bCount; i < aCount; ++i) y *= 10;
        magnitude = x < y ? -1 : x > y ? 1 : 0;
    }
    return aSign * magnitude;
}

} // namespace

bool InRecordRelation(const TRecordRelation& relation, double value, double other) {
    // The bounds are compared as the values are written, not as their binary products round:
    // 3 x 20.2 is 60.599999999999994 in binary, yet c_cr,N = 60.6 is 3 h_ef for h_ef = 20.2.
    // The decimals differ from the doubles by less than half a unit in their last place, which
    // is all the allowance made; a value a step beside an exact bound (3 x 46 = 138) is outside.
    if (!std::isfinite(value) || !std::isfinite(other))
        return value >= relation.Min * other && value <= relation.Max * other;
    const TWrittenDecimal v = Written(value), o = Written(other);
    return Compare(v, Times(Written(relation.Min), o)) >= 0 &&
           Compare(v, Times(Written(relation.Max), o)) <= 0;
}

std::string RecordRelationText(const TRecordRelation& relation) {
    const char* symbol = FindAnchorRecordField(relation.Id)->Symbol;
    const char* other = FindAnchorRecordField(relation.OtherId)->Symbol;
    return Multiple(relation.Min, other) + " <= " + symbol + " <= " + Multiple(relation.Max, other);
}

bool InRecordDomain(const TRecordDomain& domain, double value) {
    if (domain.ZeroNone && value == 0) return true;
    if (!std::isfinite(value) || value > domain.Max) return false;
    return domain.MinExclusive ? value > domain.Min : value >= domain.Min;
}

std::string RecordDomainText(const TRecordField& field) {
    std::string text = UniFormatGeneral(field.Domain.Min) + (field.Domain.MinExclusive ? " < " : " <= ") +
                       field.Symbol + " <= " + UniFormatGeneral(field.Domain.Max);
    if (field.Domain.ZeroNone) text = field.Symbol + std::string(" = 0 or ") + text;
    if (*field.Unit != 0) text += std::string(" ") + field.Unit;
    return text;
}

namespace {

// The shortest text that reads back as the value itself (2.9999999999999996, 60.6): it tells the
// value from every other, a bound too, and it is the value as it was written.
std::string ExactText(double value) {
    if (!std::isfinite(value)) return UniFormatGeneral(value);
    for (int digits = 15; digits < 17; ++digits) {
        char text[64];
        const std::to_chars_result end =
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
        double back = 0;
        std::from_chars(text, end.ptr, back);
        if (back == value) return UniFormatGeneral(value, digits);
    }
    return UniFormatGeneral(value, 17);
}

// The number the text UniFormatGeneral gives a value reads as.
double ShortTextReads(double value) {
    if (!std::isfinite(value)) return value;
    char text[64];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    double back = 0;
    std::from_chars(text, end.ptr, back);
    return back;
}

// A value as a fault names it: as short as the bounds are written, unless that text would read
// as a bound the value is not (2.9999999999999996 is no "3"); then with every digit that tells
// the two apart (the shortest text that reads back as the value).
std::string RecordValueText(double value, const TRecordDomain& domain) {
    const std::string shortText = UniFormatGeneral(value);
    for (const double bound : {domain.Min, domain.Max})
        if (std::isfinite(bound) && value != bound && shortText == UniFormatGeneral(bound))
            return ExactText(value);
    return shortText;
}

// Whether a fault of the relation names the value and the one it is related to exactly: as short
// as written, unless the short texts read as a pair within the relation (c_cr,N =
// 138.00000000000003 is no "138", 3 h_ef for h_ef = 46); then the value exactly (the shortest
// text that reads back as it), and the other value exactly too where its short text still reads
// as a pair within.
std::pair<bool, bool> RelationNamesExactly(const TRecordRelation& relation, double value, double other) {
    if (!InRecordRelation(relation, ShortTextReads(value), ShortTextReads(other))) return {false, false};
    if (!InRecordRelation(relation, value, ShortTextReads(other))) return {true, false};
    return {true, true};
}

} // namespace

std::vector<std::string> AnchorRecordDomainFaults(const TUniversalObject* rec, const TCauseTexts& texts) {
    std::vector<std::string> faults;
    if (rec == nullptr) return faults;
    const bool cracked = IsApprovedCracked(rec);
    const bool uncracked = IsApprovedUncracked(rec);
    const auto nameOf = [&texts](const TRecordField& field) {
        return SayCauseUtf8(texts, CauseText::ValueName, {field.Symbol, std::to_string(field.Id)});
    };
    // The values within their domains, for the relations.
    std::map<int32_t, double> inDomain;
    for (const TRecordField& field : AnchorRecordFieldTable()) {
        if ((field.Read == TRecordRead::WhileApprovedCracked && !cracked) ||
            (field.Read == TRecordRead::WhileApprovedUncracked && !uncracked))
            continue;
        const std::string name = nameOf(field);
        // As the accessors read it: the id's kind, 0 when missing.
        double value = 0;
        bool ofKind = true;
        if (field.Kind == TRecordKind::Integer) {
            int32_t v = 0;
            ofKind = rec->GetLongInt(field.Id, v) != nullptr;
            value = v;
        } else {
            ofKind = rec->GetDouble(field.Id, value) != nullptr;
        }
        if (!ofKind && rec->FindShortProp(field.Id) != nullptr) {
            faults.push_back(SayCauseUtf8(texts,
                                          field.Kind == TRecordKind::Integer ? CauseText::ValueNotWhole
                                                                             : CauseText::ValueNotDecimal,
                                          {name}));
            continue;
        }
        TRecordField checked = field;
        if (field.Id == Id::PulloutResistanceAlt && ReadsBondResistance(rec)) checked.Domain.ZeroNone = false;
        if (!InRecordDomain(checked.Domain, value))
            faults.push_back(
                SayCauseUtf8(texts, ofKind ? CauseText::ValueOutside : CauseText::MissingValueOutside,
                             {name, RecordValueText(value, checked.Domain), RecordDomainText(checked)}));
        else if (ofKind)
            inDomain[field.Id] = value;
    }
    // The relations the values break; a value is written one way in every fault that names it,
    // exactly where any of them needs it so.
    std::vector<const TRecordRelation*> broken;
    std::set<int32_t> exact;
    for (const TRecordRelation& relation : AnchorRecordRelationTable()) {
        const auto value = inDomain.find(relation.Id);
        const auto other = inDomain.find(relation.OtherId);
        if (value == inDomain.end() || other == inDomain.end()) continue;
        if (relation.AlternativeSet) {
            const auto spacing = inDomain.find(Id::SplittingSpacingAlt);
            const auto edge = inDomain.find(Id::SplittingEdgeDistanceAlt);
            if (spacing == inDomain.end() || edge == inDomain.end() || !(spacing->second > 0) ||
                !(edge->second > 0))
                continue;
        }
        if (InRecordRelation(relation, value->second, other->second)) continue;
        broken.push_back(&relation);
        const auto [valueExactly, otherExactly] =
            RelationNamesExactly(relation, value->second, other->second);
        if (valueExactly) exact.insert(relation.Id);
        if (otherExactly) exact.insert(relation.OtherId);
    }
    const auto textOf = [&](int32_t id) {
        const double value = inDomain.at(id);
        return exact.count(id) != 0 ? ExactText(value) : UniFormatGeneral(value);
    };
    for (const TRecordRelation* relation : broken)
        faults.push_back(
            SayCauseUtf8(texts, CauseText::ValueOutsideRelation,
                         {nameOf(*FindAnchorRecordField(relation->Id)), textOf(relation->Id),
                          RecordRelationText(*relation), nameOf(*FindAnchorRecordField(relation->OtherId)),
                          textOf(relation->OtherId)}));
    return faults;
}
