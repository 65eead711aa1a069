#pragma once
// The values of an anchor catalogue record that the layout pre-check, the values written into
// the project before a calculation (the concrete class's factors) and the two calculation
// libraries read, one row each: the record id, the symbol the messages name it by, when it is
// read, and the domain its value must lie in. A record with a value outside its domain is not
// calculated: the catalogue does not take it (Extini_nav.h). The installed catalogue lies within
// the table; it guards the user's own catalogue, which no installation record vouches for.
//
// The value is checked as the accessors read it (AnchorRecord.h): a missing value reads 0 and
// must lie in the domain as 0; a value held as another kind than its id's (AnchorRecordIds.h) is
// outside every domain. Texts, the flags and the values only the report prints are not listed:
// every stored text and flag reads as one of its values, and a flag of another kind reads false,
// which no check takes as a licence.

#include "project/Cause.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class TUniversalObject;

// When the value is read.
enum class TRecordRead : uint8_t {
    Always,
    WhileApprovedCracked,   // the cracked spacings and edge distances: while approved for cracked concrete
    WhileApprovedUncracked, // ... for non-cracked concrete
};

// The kind a record value is read as.
enum class TRecordKind : uint8_t { Integer, Real };

// Finite and within [Min, Max], above Min where MinExclusive; or 0 where ZeroNone (the value
// names none: the check it belongs to is skipped, or another value is read).
struct TRecordDomain {
    double Min = 0;
    double Max = std::numeric_limits<double>::infinity();
    bool MinExclusive = false;
    bool ZeroNone = false;
};

struct TRecordField {
    int32_t Id;
    const char* Symbol; // as the approvals and the report write it
    const char* Unit;   // empty for a factor
    TRecordKind Kind;
    TRecordRead Read;
    TRecordDomain Domain;
};

// Every checked value, in record-id order of the accessors.
const std::vector<TRecordField>& AnchorRecordFieldTable();

// The row of a record id; nullptr for an id the table does not list.
const TRecordField* FindAnchorRecordField(int32_t id);

// Whether a number lies in the domain.
bool InRecordDomain(const TRecordDomain& domain, double value);

// The domain as a text, "1 <= M0_Rk,s <= 100000 Nm", "N_Rk,p = 0 or 0.1 <= N_Rk,p <= 10000 kN".
std::string RecordDomainText(const TRecordField& field);

// Values of the record that the design method relates to another value of it: the critical
// edge distances against the anchorage depth, the critical spacings against their edge distance.
// A record whose values each lie in their domain but not in these relations describes no anchor
// that an approval gives, and would let the narrow-member rule and the projected areas shrink a
// resistance to nothing. Bound: Min x Other <= value <= Max x Other.
struct TRecordRelation {
    int32_t Id;      // the value bounded
    int32_t OtherId; // the value it is bounded by
    double Min, Max;
    // Of the alternative splitting set: related only while both of its values are above 0, as
    // only then the design library reads the set.
    bool AlternativeSet = false;
};

// Every relation, in the order they are checked.
const std::vector<TRecordRelation>& AnchorRecordRelationTable();

// Whether a value lies within its relation to the other value, both read as they are written
// (their shortest decimal texts): a value written at a bound is within it (c_cr,N = 60.6 for
// h_ef = 20.2, though 3 x 20.2 rounds to 60.599999999999994 in binary), one a step beside an
// exact bound is not.
bool InRecordRelation(const TRecordRelation& relation, double value, double other);

// The relation as a text, "0.25 h_ef <= c_cr,N <= 3 h_ef", "c_cr,N <= s_cr,N <= 4 c_cr,N".
std::string RecordRelationText(const TRecordRelation& relation);

// The pull-out resistance of the alternative set names no value set when 0, except for a record the
// design library takes for a bonded or undercut anchor (AnchorFamilyMarks.h), which reads it as its
// bond resistance: there it lies in the domain's range.
//
// The values of the record outside their domain, one text each in the language of texts (UTF-8;
// English without: "M0_Rk,s (id 43) = 0 is outside 1 <= M0_Rk,s <= 100000 Nm"), in table order;
// then the values outside their relation to another value ("c_cr,N (id 39) = 10000 is outside
// 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = 20"), in relation order, each only where both
// values lie in their domains; a value that several of them name is written the same way in each.
// Empty when the record lies within both tables (also for no record).
std::vector<std::string> AnchorRecordDomainFaults(const TUniversalObject* rec, const TCauseTexts& texts = {});
