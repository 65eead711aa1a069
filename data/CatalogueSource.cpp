/*
 * Reads the plain-text catalogue sources for anchors and steel profiles and builds
 * TUniversalObject records from them. The anchor source is made of blocks: "[template name :
 * parent]" or "[anchor id : parent]" headers, each followed by "key = value" lines. A block starts
 * as a copy of its parent template. Its article, document and picture keys append to lists, and
 * every other known key is kept as text in Values. AddAnchorRecord turns one such source into a
 * record, with typed fields, one-hot steel and category flags, approval flags, psi factors and a
 * child region of articles, documents and pictures. Profile rows are five '|'-separated columns,
 * added by AddProfileRow. Every failure throws ECatalogueSourceError, prefixed with "file:line" or
 * "anchor id".
 */
#include "data/CatalogueSource.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/win/TextConvert.h"
#include "project/AnchorRecordIds.h"

namespace {

// Strips spaces, tabs and carriage returns from both ends, so Windows line endings read the same.
// A string made only of those characters gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// getline drops a final empty field, so it is added back below. For example, "a|b|" gives "a", "b"
// and "" (three parts), while an empty string gives no parts. Each part is trimmed.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, separator)) parts.push_back(Trim(part));
    if (!s.empty() && s.back() == separator) parts.push_back(std::string());
    return parts;
}

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ECatalogueSourceError(where + ": " + what);
}

// from_chars must consume the whole text, so "1.5x", an empty text and surrounding garbage all
// fail. Infinities and NaN are rejected as well, so every stored real is finite.
double ParseReal(const std::string& text, const std::string& where) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        Fail(where, "not a number: '" + text + "'");
    return v;
}

// Values outside the int32_t range come back as result_out_of_range and fail here, just like text
// that is not a whole number.
int32_t ParseInteger(const std::string& text, const std::string& where) {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        Fail(where, "not a whole number: '" + text + "'");
    return v;
}

// Only these exact, case-sensitive spellings are accepted; "Yes" fails.
bool ParseFlag(const std::string& text, const std::string& where) {
    if (text == "yes" || text == "true" || text == "1") return true;
    if (text == "no" || text == "false" || text == "0") return false;
    Fail(where, "not yes or no: '" + text + "'");
}

// Keys that AddAnchorRecord reads itself rather than through AnchorFields. IsKnownKey accepts them
// alongside the field names.
const std::set<std::string>& SpecialKeys() {
    static const std::set<std::string> keys = {"steel", "category", "approved", "psi_pullout", "psi_cone"};
    return keys;
}

bool IsKnownKey(const std::string& key) {
    if (SpecialKeys().count(key)) return true;
    for (const TAnchorField& f : AnchorFields())
        if (key == f.Name) return true;
    return false;
}

// The seven mandatory columns are item, designation and picture, then four integers. For example,
// "A1|Bolt|p.png|100|20|50|10" has no drawings, and an eighth column "x.dxf" adds a DXF drawing.
// Fewer than 7 or more than 9 columns fail.
TArticleRow ParseArticle(const std::string& value, const std::string& where) {
    const std::vector<std::string> p = Split(value, '|');
    if (p.size() < 7 || p.size() > 9)
        Fail(where, "an article has 7 columns, and optionally a DXF and a DWG drawing");
    TArticleRow row;
    row.Item = p[0];
    row.Designation = p[1];
    row.Picture = p[2];
    row.Length = ParseInteger(p[3], where);
    row.MaxFixture = ParseInteger(p[4], where);
    row.PackingUnit = ParseInteger(p[5], where);
    row.LeverFixture = ParseInteger(p[6], where);
    // "-" or nothing: the article has no drawing of that kind.
    if (p.size() > 7 && p[7] != "-") row.Dxf = p[7];
    if (p.size() > 8 && p[8] != "-") row.Dwg = p[8];
    return row;
}

std::u16string Wide(const std::string& utf8) {
    return ProjectText::Utf8ToWide(utf8);
}

} // namespace

// Built once from the record table macro. Entries with an empty Key are skipped, so those record
// ids cannot be set from a source file. Table order is also the order in which AddAnchorRecord
// sets fields.
const std::vector<TAnchorField>& AnchorFields() {
    static const std::vector<TAnchorField> fields = [] {
        std::vector<TAnchorField> plain;
#define QUELVO_SOURCE_FIELD(Name, Id, Key, Kind)                                                             \
    if (Key[0] != '\0') plain.push_back({Key, Id, TFieldKind::Kind});
        QUELVO_ANCHOR_RECORD_TABLE(QUELVO_SOURCE_FIELD)
#undef QUELVO_SOURCE_FIELD
        return plain;
    }();
    return fields;
}

// Answers the 1-based position of the code, for example "IPE" gives 5, or 0 for an unknown code.
// The match is case-sensitive, and the bound 13 equals the array length.
int32_t ProfileFamilyIndex(const std::string& code) {
    static const char* const codes[] = {"I",  "HEA", "HEB", "HEM", "IPE", "IPEo", "IPEv",
                                        "HD", "FL",  "VK",  "R",   "RH",  "QH"};
    for (int32_t i = 0; i < 13; ++i)
        if (code == codes[i]) return i + 1;
    return 0;
}

std::vector<TAnchorSource> ReadAnchorSource(const std::string& fileName) {
    std::ifstream in(fileName);
    if (!in) throw ECatalogueSourceError(fileName + ": cannot be read");
    // Templates are kept in a std::map, whose nodes never move, so a pointer into it stays valid
    // while more templates are added.
    std::map<std::string, TAnchorSource> templates;
    std::vector<TAnchorSource> records;
    std::set<int32_t> ids;
    // Points either into templates or at the last element of records. records.push_back can move
    // earlier elements, which is why current is reset to records.back() right after each push.
    TAnchorSource* current = nullptr;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = fileName + ":" + std::to_string(number);
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') Fail(where, "a block header ends with ']'");
            const std::string header = Trim(line.substr(1, line.size() - 2));
            // "anchor 12 : base" gives head "anchor 12" and parent "base". Without a colon,
            // substr(0, npos) takes the whole header and the parent is empty.
            const auto colon = header.find(':');
            const std::string head = Trim(header.substr(0, colon));
            const std::string parent =
                colon == std::string::npos ? std::string() : Trim(header.substr(colon + 1));
            // The parent is copied when the header is read. A parent must therefore appear earlier
            // in the file, and later lines of the parent do not reach its children. Inherited
            // lists are extended, not replaced, unless cleared with "-".
            TAnchorSource start;
            if (!parent.empty()) {
                const auto it = templates.find(parent);
                if (it == templates.end()) Fail(where, "unknown template '" + parent + "'");
                start = it->second;
            }
            // rfind with position 0 is a prefix test. The 9 and 7 used below are the lengths of
            // "template " and "anchor ".
            if (head.rfind("template ", 0) == 0) {
                const std::string name = Trim(head.substr(9));
                if (name.empty() || templates.count(name)) Fail(where, "template names are given once");
                current = &(templates[name] = start);
            } else if (head.rfind("anchor ", 0) == 0) {
                // Ids must be positive and unique across the whole file. The ids set catches
                // duplicates.
                start.Id = ParseInteger(Trim(head.substr(7)), where);
                if (start.Id <= 0 || !ids.insert(start.Id).second)
                    Fail(where, "record ids are positive and unique");
                records.push_back(start);
                current = &records.back();
            } else {
                Fail(where, "a block is a template or an anchor");
            }
            continue;
        }
        const auto equals = line.find('=');
        // A key line before any block header fails here, because current is still null.
        if (!current || equals == std::string::npos) Fail(where, "expected 'key = value' inside a block");
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        // "article = -" drops the rows inherited from a template so that the block can list its
        // own. Documents and pictures work the same way.
        if (key == "article") {
            if (value == "-")
                current->Articles.clear();
            else
                current->Articles.push_back(ParseArticle(value, where));
        } else if (key == "document") {
            if (value == "-")
                current->Documents.clear();
            else
                current->Documents.push_back(value);
        } else if (key == "picture") {
            if (value == "-")
                current->Pictures.clear();
            else
                current->Pictures.push_back(value);
        } else if (IsKnownKey(key)) {
            // A repeated key, inherited or not, overwrites the earlier value.
            current->Values[key] = value;
        } else {
            Fail(where, "unknown key '" + key + "'");
        }
    }
    // Check every value now, so that a typing error stops the build with its line.
    TUniversalList check;
    for (const TAnchorSource& r : records) AddAnchorRecord(check, r);
    return records;
}

TUniversalObject* AddAnchorRecord(TUniversalList& list, const TAnchorSource& source) {
    const std::string where = "anchor " + std::to_string(source.Id);
    TUniversalObject* rec = list.Add(source.Id, 0, 0, "");
    if (!rec) Fail(where, "the record cannot be created");
    rec->ShortProps();
    // Fields absent from Values are skipped and stay unset on the record. Each present one is
    // parsed according to its kind, and the error location names the field.
    for (const TAnchorField& f : AnchorFields()) {
        const auto it = source.Values.find(f.Name);
        if (it == source.Values.end()) continue;
        const std::string at = where + ", " + f.Name;
        switch (f.Kind) {
        case TFieldKind::WideText:
            rec->SetWideString(Wide(it->second), f.Id);
            break;
        case TFieldKind::Real:
            rec->SetDouble(ParseReal(it->second, at), f.Id);
            break;
        case TFieldKind::Integer:
            rec->SetLongInt(ParseInteger(it->second, at), f.Id);
            break;
        case TFieldKind::Flag:
            rec->SetBoolean(ParseFlag(it->second, at), f.Id);
            break;
        }
    }
    // The name is built as name, a space, then size. A missing key contributes an empty part, so a
    // record with neither gets the name " ".
    rec->Name =
        ProjectText::WideToAnsi(Wide(source.Values.count("name") ? source.Values.at("name") : "") + u" " +
                                Wide(source.Values.count("size") ? source.Values.at("size") : ""));

    // Steel: exactly one kind.
    static const std::map<std::string, int32_t> steels = {{"galvanized-5.8", RecordId::Galvanized58},
                                                          {"galvanized-6.8", RecordId::Galvanized68},
                                                          {"galvanized-8.8", RecordId::Galvanized88},
                                                          {"galvanized-10.9", RecordId::Galvanized109},
                                                          {"A4", RecordId::StainlessA4},
                                                          {"HCR", RecordId::Hcr}};
    const auto steel = source.Values.find("steel");
    // Steel and category are mandatory, and their value must be one of the map keys exactly.
    if (steel == source.Values.end() || !steels.count(steel->second))
        Fail(where, "steel is missing or unknown");
    // Every steel id is written, with only the chosen one set true, so a record never carries two
    // steels. Category works the same way below.
    for (const auto& [name, id] : steels) rec->SetBoolean(name == steel->second, id);

    static const std::map<std::string, int32_t> categories = {{"expansion", RecordId::ExpansionAnchor},
                                                              {"bonded", RecordId::BondedAnchor},
                                                              {"undercut", RecordId::UndercutAnchor},
                                                              {"other", RecordId::OtherAnchor}};
    const auto category = source.Values.find("category");
    if (category == source.Values.end() || !categories.count(category->second))
        Fail(where, "category is missing or unknown");
    for (const auto& [name, id] : categories) rec->SetBoolean(name == category->second, id);

    const auto approved = source.Values.find("approved");
    if (approved == source.Values.end()) Fail(where, "approved is missing");
    bool cracked = false, uncracked = false;
    // Words are separated by spaces, and empty words from doubled spaces are ignored. Both states
    // may be listed; at least one is required.
    for (const std::string& word : Split(approved->second, ' ')) {
        if (word == "cracked")
            cracked = true;
        else if (word == "uncracked")
            uncracked = true;
        else if (!word.empty())
            Fail(where, "approved lists cracked and/or uncracked");
    }
    if (!cracked && !uncracked) Fail(where, "approved for no concrete state");
    rec->SetBoolean(cracked, RecordId::ApprovedCracked);
    rec->SetBoolean(uncracked, RecordId::ApprovedUncracked);

    // Each psi key holds six values, assigned in order to concrete classes C25 to C50. A missing
    // key leaves all six unset.
    const std::pair<const char*, std::vector<int32_t>> psiSets[] = {
        {"psi_pullout",
         {RecordId::PulloutPsiC25, RecordId::PulloutPsiC30, RecordId::PulloutPsiC35, RecordId::PulloutPsiC40,
          RecordId::PulloutPsiC45, RecordId::PulloutPsiC50}},
        {"psi_cone",
         {RecordId::ConePsiC25, RecordId::ConePsiC30, RecordId::ConePsiC35, RecordId::ConePsiC40,
          RecordId::ConePsiC45, RecordId::ConePsiC50}}};
    for (const auto& [key, propIds] : psiSets) {
        const auto it = source.Values.find(key);
        if (it == source.Values.end()) continue;
        std::vector<std::string> values;
        for (const std::string& v : Split(it->second, ' '))
            if (!v.empty()) values.push_back(v);
        // The count must equal the six property ids; "1 2 3" fails.
        if (values.size() != propIds.size()) Fail(where, std::string(key) + " holds six values");
        for (size_t i = 0; i < values.size(); ++i)
            rec->SetDouble(ParseReal(values[i], where + ", " + key), propIds[i]);
    }

    // Region group 1: article rows (key 3), documents (key 6), pictures (key 7).
    TUniversalObject* region = rec->Children()->Add(1, 0, 1, "Region 1");
    region->ShortProps();
    TUniversalObject* articles = region->Children()->Add(3, 0, 3, "Artikel");
    articles->ShortProps();
    int32_t rowId = 1;
    for (const TArticleRow& a : source.Articles) {
        TUniversalObject* row = articles->Children()->Add(rowId++, 0, 0, a.Item);
        row->SetWideString(Wide(a.Item), ArticleId::Number);
        row->SetWideString(Wide(a.Designation), ArticleId::Designation);
        row->SetWideString(Wide(a.Picture), ArticleId::Picture);
        row->SetLongInt(a.Length, ArticleId::Length);
        row->SetLongInt(a.MaxFixture, ArticleId::MaxFixtureThickness);
        row->SetLongInt(a.PackingUnit, ArticleId::PackingUnit);
        row->SetLongInt(a.LeverFixture, ArticleId::LeverArmFixtureThickness);
        // Drawing properties are set only for articles that have a drawing, so "-" leaves them
        // unset.
        if (!a.Dxf.empty()) row->SetWideString(Wide(a.Dxf), ArticleId::DxfFile);
        if (!a.Dwg.empty()) row->SetWideString(Wide(a.Dwg), ArticleId::DwgFile);
    }
    TUniversalObject* documents = region->Children()->Add(6, 0, 6, "Dokumente");
    documents->ShortProps();
    int32_t docId = 1;
    for (const std::string& d : source.Documents)
        documents->Children()->Add(docId++, 0, 0, d)->SetWideString(Wide(d), ArticleId::DocumentFile);
    TUniversalObject* pictures = region->Children()->Add(7, 0, 7, "Bilder");
    pictures->ShortProps();
    int32_t picId = 1;
    for (const std::string& p : source.Pictures)
        pictures->Children()->Add(picId++, 0, 0, p)->SetWideString(Wide(p), ArticleId::PictureFile);
    return rec;
}

// Each row is family|name|three dimensions. The family must be a known code, the name must not be
// empty, and every dimension must be greater than zero.
std::vector<TProfileSource> ReadProfileSource(const std::string& fileName) {
    std::ifstream in(fileName);
    if (!in) throw ECatalogueSourceError(fileName + ": cannot be read");
    std::vector<TProfileSource> rows;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = fileName + ":" + std::to_string(number);
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> p = Split(line, '|');
        if (p.size() != 5) Fail(where, "a profile row has 5 columns");
        TProfileSource row;
        row.Family = ProfileFamilyIndex(p[0]);
        if (row.Family == 0) Fail(where, "unknown profile family '" + p[0] + "'");
        row.Name = p[1];
        if (row.Name.empty()) Fail(where, "a profile row has a name");
        for (int i = 0; i < 3; ++i) {
            row.Dimensions[i] = ParseReal(p[2 + i], where);
            if (row.Dimensions[i] <= 0) Fail(where, "dimensions are positive");
        }
        rows.push_back(row);
    }
    return rows;
}

// The caller chooses the id. The family index is passed as the third Add argument, and the three
// dimensions are stored under property ids 1 to 3 in column order.
TUniversalObject* AddProfileRow(TUniversalList& list, int32_t id, const TProfileSource& source) {
    TUniversalObject* row = list.Add(id, 0, source.Family, ProjectText::WideToAnsi(Wide(source.Name)));
    if (!row) Fail("profile " + source.Name, "the row cannot be created");
    for (int i = 0; i < 3; ++i) row->SetDouble(source.Dimensions[i], i + 1);
    return row;
}
