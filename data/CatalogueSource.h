#pragma once
// Readers of the readable catalogue sources of the sample installation and the data objects
// they become.
//
// Anchor source (anchors.txt): blocks of "key = value" lines.
//     [template NAME]            values shared by several records
//     [template NAME : PARENT]   a template that starts from another one
//     [anchor ID : TEMPLATE]     one catalogue record (object id ID), starting from a template
// Keys are the field names of AnchorFields() plus: steel (galvanized-5.8, galvanized-6.8,
// galvanized-8.8, galvanized-10.9, A4, HCR), category (expansion, bonded, undercut, other),
// approved (the words cracked and/or uncracked), psi_pullout and psi_cone (six numbers for
// C25/30 to C50/60), and the repeatable article, document and picture lines of region group 1:
//     article  = item | designation | picture | length | tfix max | packing unit | tfix lever
//                [| DXF drawing | DWG drawing]   (file names in products/images; "-" for none)
//     document = file name (in products/pdf)
//     picture  = file name (in products/images)
// A later line of the same key replaces the value (repeatable keys append; "article = -"
// empties the inherited list). Lines starting with '#' are comments.
//
// Profile source (profiles.txt): "FAMILY | name | dimension 1 | dimension 2 | dimension 3" per
// line, FAMILY one of I HEA HEB HEM IPE IPEo IPEv HD FL VK R RH QH.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataobjects/UniObject.h"

// A source line that cannot be read; what() names the file and the line.
class ECatalogueSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TFieldKind { WideText, Real, Integer, Flag };

struct TAnchorField {
    const char* Name;
    int32_t Id;
    TFieldKind Kind;
};
// The plain fields of an anchor record, by name.
const std::vector<TAnchorField>& AnchorFields();

struct TArticleRow {
    std::string Item, Designation, Picture;
    std::string Dxf, Dwg; // the article's drawings; empty for none
    int32_t Length = 0, MaxFixture = 0, PackingUnit = 0, LeverFixture = 0;
};

struct TAnchorSource {
    int32_t Id = 0;
    std::map<std::string, std::string> Values; // key -> value as written
    std::vector<TArticleRow> Articles;
    std::vector<std::string> Documents;
    std::vector<std::string> Pictures;
};

struct TProfileSource {
    int32_t Family = 0;
    std::string Name;
    double Dimensions[3] = {0, 0, 0};
};

// The profile families in the order of the connection-profile dialog (index 1 to 13).
int32_t ProfileFamilyIndex(const std::string& code); // 0 for an unknown code

std::vector<TAnchorSource> ReadAnchorSource(const std::string& fileName);
std::vector<TProfileSource> ReadProfileSource(const std::string& fileName);

// Appends the catalogue record of the source to the list (object id = source id, key 0).
TUniversalObject* AddAnchorRecord(TUniversalList& list, const TAnchorSource& source);
// Appends one profile row (id = running number, key = family, name, dimensions 1 to 3).
TUniversalObject* AddProfileRow(TUniversalList& list, int32_t id, const TProfileSource& source);
