/*
 * Turns the document's results into display rows. Numbers are formatted and parsed with the user's
 * decimal separator, and a utilisation is judged pass or fail. It builds the results-overview
 * rows, one for each usable object of the result list, and the number and hint properties of the
 * overview row objects, which sorting and tooltips read back. It also builds the short-result tree
 * of the selected anchor. BuildOverviewRows calls doc.AssignFrom for every calculated case it
 * shows, so afterwards the document holds the last such case, and BuildShortResultRows reads
 * whichever case the document holds.
 */
#include "project/ResultRows.h"

#include "dataobjects/UniErrors.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatDuebel.h"
#include "project/DatenformatErgebnis.h"
#include "project/Extini_nav.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quelvo::app {

namespace {

// A number text of the C locale with the user's decimal separator.
std::u16string Ascii(const std::string& s) {
    // Each byte becomes one UTF-16 unit, which keeps the text unchanged only for single-byte
    // characters such as digits and signs.
    const std::string shown = UniWithDecimalSeparator(s);
    return std::u16string(shown.begin(), shown.end());
}

// Non-finite values get fixed words instead of digits; ParseNumber refuses these words.
std::optional<std::u16string> NonFiniteText(double value) {
    if (std::isnan(value)) return u"NAN";
    if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
    return std::nullopt;
}

// Only texts with a decimal point are trimmed, so "100" stays while "1.500" becomes "1.5" and
// "2.000" becomes "2".
void TrimZeros(std::string& s) {
    if (s.find('.') == std::string::npos) return;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
}

std::u16string Text(const TRowTextSource& texts, int32_t id) {
    return texts.Get(id);
}

std::u16string WithColon(const TRowTextSource& texts, int32_t id) {
    return Text(texts, id) + u":";
}

std::u16string IntText(int64_t v) {
    return Ascii(std::to_string(v));
}

// An image of -1 marks a row without an icon.
TShortResultRow Row(std::u16string label, std::u16string value = {}, int32_t image = -1) {
    TShortResultRow row;
    row.Label = std::move(label);
    row.Value = std::move(value);
    row.Image = image;
    return row;
}

// For example, u = 87.456 gives "87.46  %" with the pass or fail icon of that value.
TShortResultRow UtilisationRow(const TRowTextSource& texts, int32_t id, double u) {
    return Row(Text(texts, id), FormatFixed(u, 2) + u"  %", VerdictImage(u));
}

// If the format cannot be filled, the unfilled format text is shown rather than nothing.
std::u16string FillInts(const std::u16string& format, std::vector<int64_t> values) {
    std::vector<TFormatArg> args;
    for (int64_t v : values) args.push_back(TFormatArg::Of(v));
    std::u16string result;
    return WideFormat(format, args, result) ? result : format;
}

// Rounded up, and held within the range (a damaged file's value may lie beyond it).
int32_t Ceil(double v) {
    // NaN maps to 0, and ceilings beyond the int32 range are clamped; for example, 3e9 gives the
    // int32 maximum.
    if (std::isnan(v)) return 0;
    const double c = std::ceil(v);
    if (c >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (c <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(c);
}

} // namespace

// ---- numbers -----------------------------------------------------------------------------

std::u16string FormatGeneral(double value, int precision) {
    // A precision below 1 is raised to 1. Zero is answered directly as "0".
    if (auto t = NonFiniteText(value)) return *t;
    if (precision < 1) precision = 1;
    if (value == 0.0) return u"0";
    // Round to the significant digits first; the exponent is that of the rounded value.
    const std::string e = UniFormat("%.*e", precision - 1, value);
    const size_t ePos = e.find('e');
    const int exponent = std::atoi(e.c_str() + ePos + 1);
    // The scientific form is used when the exponent reaches the precision or falls below -5;
    // 0.0000012 with precision 4 gives "1.2E-6".
    if (exponent >= precision || exponent < -5) {
        std::string mantissa = e.substr(0, ePos);
        TrimZeros(mantissa);
        return Ascii(mantissa + "E" + std::to_string(exponent));
    }
    std::string fixed = UniFormat("%.*f", precision - 1 - exponent, value);
    TrimZeros(fixed);
    // A small negative value that rounds to zero would otherwise show as "-0".
    if (fixed == "-0") fixed = "0";
    return Ascii(fixed);
}

std::u16string FormatFixed(double value, int decimals) {
    if (auto t = NonFiniteText(value)) return *t;
    // Magnitudes of 1e7 or more switch to 7 significant digits; for example, 12345678.9 gives
    // "1.234568E7".
    if (std::fabs(value) >= 1e7) return FormatGeneral(value, 7);
    return Ascii(UniFormat("%.*f", decimals, value));
}

// The user's separator is mapped to '.', and only digits, signs and exponent letters are allowed
// besides it. With ',' as separator, "1,5e3" gives 1500, while "1.5" is refused because '.' is
// then not allowed.
std::optional<double> ParseNumber(const std::u16string& text) {
    std::string s;
    for (char16_t c : text) {
        if (c == static_cast<char16_t>(UniFormatSettings.DecimalSeparator))
            s.push_back('.');
        else if (c < 128 && (std::isdigit(c) || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
            s.push_back(static_cast<char>(c));
        else
            return std::nullopt; // blanks, group separators, "NAN", "INF", letters
    }
    // Empty text, or text with no allowed characters, gives no number.
    if (s.empty()) return std::nullopt;
    const char* first = s.data();
    if (*first == '+') ++first; // from_chars takes a minus only
    double v = 0;
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
    // Trailing leftovers such as "1-2", out-of-range values such as "1e400" and non-finite results
    // all give no number.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// ---- acceptability -------------------------------------------------------------------------

bool IsAcceptable(double utilisation) {
    // NaN and infinite utilisations never pass.
    if (!std::isfinite(utilisation)) return false;
    // Intended: 100.5 % passes, 101.5 % fails, because the rule rounds half to even before comparing.
    const double r = std::nearbyint(utilisation); // halves to the even neighbour
    // For example, 100.4 rounds to 100 and passes, while 100.6 rounds to 101 and fails.
    return r <= 100.0;
}

// Intended: a negative utilisation gets the OK status icon but the red verdict: only the verdict needs >= 0.
bool IsVerdictPass(double utilisation) {
    // The verdict additionally requires a non-negative value; NaN has already failed in
    // IsAcceptable.
    return utilisation >= 0 && IsAcceptable(utilisation);
}

int32_t VerdictImage(double utilisation) {
    return IsVerdictPass(utilisation) ? ImagePass : ImageFail;
}

// ---- results overview ------------------------------------------------------------------------

std::u16string CaseErrorMessage(const TExNav& nav, int32_t textId, const std::u16string& argument,
                                const TRowTextSource& texts) {
    // The navigation library's message for the id and its argument, followed by the request to
    // re-engineer the system.
    return nav.FormatMessage(argument, textId) + u" " + Text(texts, TextId::PleaseReengineerTheSystem);
}

// Columns 0 to 4 come from the catalogue record. A drill diameter of 0 or less leaves column 3
// blank and sets DrillHole to NaN, so that row sorts as having no number.
void FillRecordColumns(TOverviewRow& row, const TUniversalObject* rec, const TRowTextSource& texts) {
    row.Texts[0] = GetAnchorName(rec);
    row.Texts[1] = GetAnchorType(rec);
    row.Texts[2] = GetAnchorSizeText(rec);
    const double drill = GetAnchorDrillDiameter(rec);
    row.Texts[3] = drill > 0 ? FormatGeneral(drill, 4) : std::u16string();
    row.DrillHole = drill > 0 ? drill : std::numeric_limits<double>::quiet_NaN();
    row.Texts[4] = texts.SteelText ? texts.SteelText(rec) : std::u16string();
}

// Gives at most one row for each result-list object, in list order. An object counts as calculated
// when no outcome is given, when the outcome has no entry at its index, or when its entry says so.
// A calculated case with its case group, record and child list shows its verdict. Otherwise an
// error object shows its messages, and otherwise an uncalculated object shows its failure. Any
// other object gives no row.
std::vector<TOverviewRow> BuildOverviewRows(TParameters& doc, const TExNav& nav,
                                            const TCalcRunOutcome* outcome, const TRowTextSource& texts) {
    std::vector<TOverviewRow> rows;
    TUniversalList& list = *doc.ResultList;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TUniversalObject* r = list.Items(i);
        const bool calculated = outcome == nullptr || static_cast<size_t>(i) >= outcome->Objects.size() ||
                                outcome->Objects[static_cast<size_t>(i)].Calculated();
        const TUniversalObject* rec = ResultRecordCopy(*r);
        TUniversalObject* caseObject = ResultCaseObject(*r);
        TUniversalObject* errors = ResultErrorObject(*r);
        TOverviewRow row;
        row.Result = r;
        if (calculated && HasCaseGroup(*r) && rec != nullptr && caseObject != nullptr &&
            caseObject->ChildList()) {
            // Rebinds the whole document to a deep copy of this case, so that Results reads this
            // case's values.
            doc.AssignFrom(*caseObject->ChildList());
            FillRecordColumns(row, rec, texts);
            const TErgebnis& results = *doc.Results;
            // An error id takes precedence over any utilisation the case holds.
            if (results.GetErrorTextId() != 0) {
                row.Texts[5] = u"-";
                row.Texts[6] = CaseErrorMessage(nav, results.GetErrorTextId(), results.GetErrorText(), texts);
            } else if (!CaseHoldsVerdictResults(*caseObject->ChildList())) {
                // Answered, but without the results the verdict is judged by: nothing was checked.
                row.Texts[5] = u"-";
                row.Texts[6] = Text(texts, CalcInitError) + u" (" +
                               SayCause(texts.Text, CauseText::NoResultsWrittenShort, {kDesignLibrary}) +
                               u")";
            } else {
                const double u = results.GetMaxUtilisation();
                row.Texts[5] = FormatGeneral(u, 4);
                row.Utilisation = u;
                // A non-finite maximum sets HasResult to false, and IsAcceptable then also answers
                // false.
                row.HasResult = std::isfinite(u);
                row.Acceptable = IsAcceptable(u);
                row.Texts[6] =
                    Text(texts, row.Acceptable ? TextId::AnchorAcceptable : TextId::AnchorOverloaded);
            }
            rows.push_back(std::move(row));
        } else if (errors != nullptr && rec != nullptr) {
            FillRecordColumns(row, rec, texts);
            row.Texts[5] = u" - ";
            if (errors->ChildList() != nullptr) {
                for (int32_t m = 0; m < errors->ChildList()->Count(); ++m) {
                    const TUniversalObject* message = errors->ChildList()->Items(m);
                    std::u16string text;
                    if (const TPropertyList_Short* props = message->ShortPropList()) {
                        for (int32_t p = 0; p < props->Count(); ++p) {
                            // Within one message, the last wide-string property wins, and its
                            // property id serves as the text id.
                            const auto* w = dynamic_cast<const TPr_WideString_Short*>(props->Items(p));
                            if (w != nullptr) text = nav.FormatMessage(w->GetValue(), w->Id());
                        }
                    }
                    // A message without any wide-string property still adds an empty line, so the
                    // message count matches the child count.
                    row.Messages.push_back(text);
                }
            }
            rows.push_back(std::move(row));
        } else if (!calculated) {
            // Not calculated: the row comes from the catalogue when the tree lost the record.
            if (rec == nullptr) rec = nav.Anchors().FindById(r->Id, 0, true);
            // Without a record in either the tree or the catalogue, the object gets no row.
            if (rec == nullptr) continue;
            FillRecordColumns(row, rec, texts);
            // This branch is reached only when outcome is non-null and i lies within Objects,
            // because only then is calculated false.
            const TCalcObjectOutcome::TFailure failure = outcome->Objects[static_cast<size_t>(i)].Failure();
            // The object's own failing library is named first; otherwise the run's fault library
            // is used.
            const std::string library = failure.Library.empty() ? outcome->FaultLibrary : failure.Library;
            row.Texts[5] = u"-";
            // A library that is missing or failed is named (the Calc notice gives the cause), as is
            // one that answered a code without a text; a refusal of the case's data asks for
            // another fastening.
            row.Texts[6] = CalcFailureLine(failure.Code, library, TCause(), texts.Text);
            // The tooltip adds the cause: the library's words on its answer, or the run's fault
            // where no answer of the object's own names a library.
            row.Hint =
                CalcFailureLine(failure.Code, library, failure.Library.empty() ? outcome->Fault : TCause(),
                                texts.Text, failure.Words);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

namespace {
// The row object's property ids of the numbers of columns 3 and 5 (its texts are 0 to 6).
constexpr int32_t OverviewNumberId(int column) {
    // Column 3 maps to 103 and column 5 maps to 105.
    return 100 + column;
}
} // namespace

bool IsOverviewNumberColumn(int column) {
    return column == 3 || column == 5;
}

void SetOverviewNumbers(TUniversalObject& rowObject, const TOverviewRow& row) {
    // Non-finite numbers are not stored, so OverviewNumber then answers NaN for that column.
    if (std::isfinite(row.DrillHole)) rowObject.SetDouble(row.DrillHole, OverviewNumberId(3));
    if (std::isfinite(row.Utilisation)) rowObject.SetDouble(row.Utilisation, OverviewNumberId(5));
}

namespace {
// The row object's property id of the hint.
constexpr int32_t OverviewHintId = 200;
} // namespace

void SetOverviewHint(TUniversalObject& rowObject, const TOverviewRow& row) {
    // An empty hint leaves the property unset.
    if (!row.Hint.empty()) rowObject.SetWideString(row.Hint, OverviewHintId);
}

std::u16string OverviewHint(const TUniversalObject& rowObject) {
    std::u16string hint;
    rowObject.GetWideString(OverviewHintId, hint);
    return hint;
}

// Answers NaN for columns other than 3 and 5, or when the property is absent.
double OverviewNumber(const TUniversalObject& rowObject, int column) {
    double value = 0;
    if (IsOverviewNumberColumn(column) && rowObject.GetDouble(OverviewNumberId(column), value) != nullptr)
        return value;
    return std::numeric_limits<double>::quiet_NaN();
}

int CompareOverviewNumbers(double a, double b, bool descending) {
    // NaN becomes +infinity for ascending order and -infinity for descending order, placing it at
    // the far end of whichever order is asked for. Two NaNs compare equal.
    const double none =
        descending ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    const double x = std::isnan(a) ? none : a;
    const double y = std::isnan(b) ? none : b;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- short result ----------------------------------------------------------------------------

TUniversalObject* SelectedArticle(const TParameters& doc) {
    // Without a selected anchor there is no article.
    if (doc.SelectedAnchor == nullptr) return nullptr;
    // Summed wide: a damaged file's layer may be near the end of the range.
    const int64_t tfix = std::clamp<int64_t>(
        int64_t{Ceil(doc.Geometry->GetPlateThickness())} + doc.Geometry->GetLayerThickness(),
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return FindArticleForFixtureThickness(doc.SelectedAnchor, static_cast<int32_t>(tfix));
}

bool PlateThicknessSufficient(const TParameters& doc) {
    // Without a connection profile no plate thickness is required, so the plate always counts as
    // sufficient.
    if (doc.Profile->GetProfileType() == TAnschlussprofil::NoProfile) return true;
    // Both values are rounded up before comparing; a plate of 12 against a requirement of 11.3
    // gives 12 >= 12, which passes.
    return Ceil(doc.Geometry->GetPlateThickness()) >= Ceil(doc.Results->GetRequiredPlateThickness());
}

std::u16string StatusAnchorText(const std::u16string& designation, double utilisation,
                                const TRowTextSource& texts) {
    std::u16string text = designation + u" - " + Text(texts, TextId::TotalCapacity) + u": ";
    // A non-finite utilisation shows "-" instead of a number.
    return std::isfinite(utilisation) ? text + FormatFixed(utilisation, 2) + u"%" : text + u"-";
}

// Builds up to four groups: the article, the forces of each anchor, the check utilisations, and
// the plate thickness when a profile is set.
std::vector<TShortResultRow> BuildShortResultRows(const TParameters& doc, const TRowTextSource& texts) {
    std::vector<TShortResultRow> rows;
    const TUniversalObject* article = SelectedArticle(doc);

    TShortResultRow anchor = Row(WithColon(texts, TextId::SelectedAnchor));
    anchor.Children.push_back(Row(WithColon(texts, TextId::ItemNumber), GetArticleNumber(article)));
    anchor.Children.push_back(Row(u"L", IntText(GetArticleLength(article)) + u" mm"));
    anchor.Children.push_back(Row(u"tfix,max", IntText(GetArticleMaxFixtureThickness(article)) + u" mm"));
    rows.push_back(std::move(anchor));

    TShortResultRow actions = Row(WithColon(texts, TextId::DesignActions));
    const TDuebelList& anchors = *doc.AnchorList;
    // Anchors are numbered from 1. Each force is divided by 1000 for the unit shown beside it.
    for (int32_t i = 0; i < anchors.WrapperCount(); ++i) {
        const TPrivateDuebel* a = anchors.GetAnchor(i);
        TShortResultRow one = Row(Text(texts, TextId::Anchor) + u" Nr. " + IntText(i + 1));
        one.Children.push_back(Row(u"Nd", FormatFixed(a->GetMaxTension() / 1000, 3) + u" kN"));
        one.Children.push_back(Row(u"Vd", FormatFixed(a->GetMaxShear() / 1000, 3) + u" kN"));
        one.Children.push_back(Row(u"Md", FormatFixed(a->GetMaxMoment() / 1000, 3) + u" Nm"));
        actions.Children.push_back(std::move(one));
    }
    rows.push_back(std::move(actions));

    const TErgebnis& r = *doc.Results;
    TShortResultRow checks =
        Row(Text(texts, TextId::TotalCapacity) + u" - " + Text(texts, TextId::CalculationAccordingToTheCC));
    checks.Children.push_back(UtilisationRow(texts, TextId::SteelFailure, r.GetSteelTensionUtilisation()));
    checks.Children.push_back(UtilisationRow(texts, TextId::Pullout, r.GetPullOutUtilisation()));
    checks.Children.push_back(UtilisationRow(texts, TextId::ConcreteFailure, r.GetConeUtilisation()));
    checks.Children.push_back(UtilisationRow(texts, TextId::Splitting, r.GetSplittingUtilisation()));
    // Only the larger of the two steel shear utilisations is listed; on a tie, the lever-arm one
    // is shown.
    if (r.GetLeverArmShearUtilisation() >= r.GetSteelShearUtilisation())
        checks.Children.push_back(
            UtilisationRow(texts, TextId::SteelFailureShearForceWith, r.GetLeverArmShearUtilisation()));
    else
        checks.Children.push_back(
            UtilisationRow(texts, TextId::SteelFailureShearForce, r.GetSteelShearUtilisation()));
    checks.Children.push_back(
        UtilisationRow(texts, TextId::ConcreteFailureOnTheSide, r.GetPryOutUtilisation()));
    checks.Children.push_back(
        UtilisationRow(texts, TextId::ConcreteEdgeFailure, r.GetEdgeFailureUtilisation()));
    checks.Children.push_back(UtilisationRow(texts, TextId::Interaction, r.GetInteractionUtilisation()));
    rows.push_back(std::move(checks));

    // The plate group appears only with a profile and uses the same rounding as
    // PlateThicknessSufficient.
    if (doc.Profile->GetProfileType() != TAnschlussprofil::NoProfile) {
        TShortResultRow plate = Row(Text(texts, TextId::RequiredThicknessOfAnchorPlate));
        const int32_t t = Ceil(doc.Geometry->GetPlateThickness());
        const int32_t required = Ceil(r.GetRequiredPlateThickness());
        // For example, t = 10 with required = 12 fills the first text with 12 and shows the fail
        // icon; otherwise the second text gets both numbers.
        if (t < required)
            plate.Children.push_back(
                Row(FillInts(Text(texts, TextId::TheRequiredThicknessOfThe), {required}), {}, ImageFail));
        else
            plate.Children.push_back(
                Row(FillInts(Text(texts, TextId::TheChosenThicknessOfThe), {t, required}), {}, ImagePass));
        rows.push_back(std::move(plate));
    }
    return rows;
}

} // namespace quelvo::app
