// Rows whose text is fixed in every language: dialog captions and buttons, key names, texts with
// placeholders, product names and the two-part hint.

#include "tests/languages/LanguageLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace quelvo::test {
namespace {

// The expected text of one identifier in each of the five languages; Expected picks the field for
// a three-letter language code.
struct GivenRow {
    int32_t id;
    const char16_t* deu;
    const char16_t* eng;
    const char16_t* fin;
    const char16_t* fra;
    const char16_t* pol;
};

// The comparison is exact, so every blank, accelerator "&" and punctuation mark in these rows is
// part of what the library must hold, including the leading blank of the Polish " W dół", the
// trailing blank of one Finnish product row and the doubled blank of the English 20009. The "[%]"
// in the 20049 headers is no placeholder: the Placeholders helper of the library test matches only
// "%s" and "%d". In 200034 the "|" splits a two-part hint; the Polish row joins its parts with " /
// " instead, which is why that test exempts Polish 200034 from its "|" count.
const GivenRow kGivenRows[] = {
    // Dialog captions and buttons
    {140015, u"&Abbrechen", u"&Cancel", u"&Peruuta", u"&Annuler", u"&Anuluj"},
    {140016, u"&Alle", u"&All", u"&Kaikki", u"&Tout", u"&Wszystkie"},
    {140017, u"Abbrechen", u"Cancel", u"Peruuta", u"Annuler", u"Anuluj"},
    {140018, u"Bestätigung", u"Confirmation", u"Vahvistus", u"Confirmation", u"Potwierdzenie"},
    {140019, u"Fehler", u"Error", u"Virhe", u"Erreur", u"Błąd"},
    {140020, u"&Hilfe", u"&Help", u"&Apu", u"&Aide", u"&Pomoc"},
    {140021, u"&Ignorieren", u"&Ignore", u"&Sivuuta", u"&Ignorer", u"&Zignoruj"},
    {140022, u"Information", u"Information", u"Tiedoksianto", u"Information", u"Informacje"},
    {140023, u"&Nein", u"&No", u"&Ei", u"&Non", u"&Nie"},
    {140024, u"&Alle Nein", u"&All No", u"&Kaikki Ei", u"&Tout non", u"&Nie dla wszystkich"},
    {140025, u"Ok", u"Ok", u"Ok", u"Valider", u"Ok."},
    {140026, u"&Wiederholen", u"&Retry", u"&Yritä uudelleen", u"&Ré-essayer", u"&Powtórz"},
    {140027, u"Warnung", u"Warning", u"Varoitus", u"Avertissement", u"Uwaga"},
    {140028, u"&Ja", u"&Yes", u"&Kyllä", u"&Oui", u"&Tak"},
    {140029, u"A&lle Ja", u"A&ll Yes", u"&Kaikki Kyllä", u"&Tout oui", u"&Tak dla wszystkich"},
    {140030, u"Hilfe", u"Help", u"Apu", u"Aide", u"Pomoc"},
    {140031, u"Keine Hilfe verfügbar", u"No help available", u"Apua ei ole saatavilla",
     u"Aide non disponible", u"Pomoc niedostępna"},
    // Key names
    {120005, u"Alt", u"Alt", u"Alt", u"Alt", u"Alt"},
    {120006, u"Rück", u"Backspace", u"Takaisin", u"Retour arrière", u"Powrót"},
    {120007, u"Strg", u"Ctrl", u"Ctrl", u"Ctrl", u"Ctrl"},
    {120008, u"Entf", u"Del", u"Poista", u"Suppr", u"Usuń"},
    {120009, u"Runter", u"Down", u"Alas", u"Bas", u" W dół"},
    {120010, u"Ende", u"End", u"Loppu", u"Fin", u"Koniec"},
    {120011, u"Enter", u"Return", u"Enter", u"Entrée", u"Wróć"},
    {120012, u"Esc", u"Esc", u"Peruuta", u"Echap", u"Esc"},
    {120013, u"Pos1", u"Home", u"Home", u"Début", u"Home"},
    {120014, u"Einfg", u"Insert", u"Lisää", u"Inser", u"Wstaw"},
    {120015, u"Links", u"Left", u"Vasen", u"Gauche", u"W lewo"},
    {120016, u"Bild Ab", u"Page Down", u"Sivu alas", u"Page suivante", u"Page Down"},
    {120017, u"Bild Auf", u"Page Up", u"Sivu ylös", u"Page précédente", u"Page Up"},
    {120018, u"Rechts", u"Right", u"Oikea", u"Droite", u"W prawo"},
    {120019, u"Umsch", u"Shift", u"Vaihto", u"Shift", u"Shift"},
    {120020, u"Leer", u"Space", u"Välilyönti", u"Espace", u"Spacja"},
    {120021, u"Tab", u"Tab", u"Sarkain", u"Tab", u"Tab"},
    {120022, u"Hoch", u"Up", u"Ylös", u"Haut", u"W górę"},
    // Texts with placeholders
    {20009, u"Abstand der Schrauben zum Plattenrand < %d mm", u"Distance of  screw from fixture edge < %d mm",
     u"Pultin etäisyys kiinnitettävän kappaleen reunasta < %d mm",
     u"distance de vis au bord de la pièce à fixer < %d mm", u"Odległość śruby od krawędzi mocowania <%d mm"},
    {20014, u"Sollen die Änderungen an der Datei <%s> übernommen werden?",
     u"Should your changes be saved in - <%s> -?", u"Tallennetaanko muutokset - <%s> -?",
     u"Voulez-vous sauvegarder les changements dans le fichier <%s> ?", u"Zapisać zmiany w <%s>-?"},
    {50026, u"Sollen Ihre Änderungen in - %s - gespeichert werden?",
     u"Would you like to save your changes to - %s -?", u"Haluatko tallentaa muutokset - %s -?",
     u"Voulez-vous sauvegarder les modifications dans -%s -?", u"Chcesz zapisać zmiany -%s-?"},
    {60020, u"Die erforderliche Ankerplattendicke von %d mm ist nicht eingehalten.",
     u"The required thickness of the anchor plate of %d mm is not met.",
     u"Vaadittava pohjalevyn paksuus %d mm ei täyty.",
     u"L'épaisseur de la platine nécessaire de %d mm n'est pas satisfaite.",
     u"Wymagana grubość mocowanego elementu %d mm jest niewłaściwa"},
    {60043, u"Die gewählte Ankerplattendicke von %d mm ist größer als die erforderliche von %d mm.",
     u"The chosen thickness of the anchor plate of %d mm is larger than the necessary thickness of %d mm.",
     u"Valittu pohjalevyn paksuus %d mm on suurempi kuin vaadittava paksuus %d mm.",
     u"L'épaisseur de platine sélectionnée de %d mm est supérieure à l'épaisseur nécessaire de %d.",
     u"Wybrana grubość mocowanego elementu %d mm jest większa niż wymagana grubość %d mm"},
    {170001, u"Parameter <%s> fehlt!", u"Missing Parameter - %s -", u"Puutuva arvo <%s>!",
     u"Le paramètre - %s - manque", u"Brakujące Parametry -%s-"},
    {200037, u"Die Datei %s besteht bereits. Möchten Sie die bestehende Datei ersetzen?",
     u"The file %s is already existing. Would you like to replace the existing file?",
     u"Tiedosto %s on jo olemassa. Korvataanko olemassa olevan tiedoston?",
     u"Le fichier %s existe déjà. Voulez-vous remplacer le fichier existant ?",
     u"Plik %s już istnieje. Chcesz zastąpić istniejący plik?"},
    // Product and maker names, the hint with its separator, the header with a unit
    {80008, u"Quelvo Homepage", u"Quelvo Homepage", u"Quelvo kotisivut", u"Page d'accueil Quelvo",
     u"Strona QUELVO"},
    {200010, u"Quelvo", u"Quelvo", u"Quelvo ", u"Quelvo", u"Quelvo"},
    {200038, u"Quelvo Helmquad", u"Quelvo Helmquad", u"Quelvo Helmquad", u"Quelvo Helmquad",
     u"Quelvo Helmquad"},
    {200041, u"Quelvo Helmquad Editor", u"Quelvo Helmquad Editor", u"Quelvo Helmquad Editor",
     u"Editeur Quelvo Helmquad", u"Quelvo Helmquad Editor"},
    {20049, u"max. Auslastung [%]", u"Maximum capacity", u"Maksimi kapasiteetti [%]",
     u"taux d'utilisation maximum [%]", u"Maksymalna wytrzymałość mocowania  [%]"},
    {200034,
     u"Symmetrische Dübelanordnung|Symmetrische Dübelanordnung mit den gegebenen geometrischen Werten",
     u"Symmetrical anchor arrangement|Symmetrical Anchor arrangement with given geometric values",
     u"Symmetrinen ankkureiden sijoittelu|Symmetrinen ankkureiden sijoittelu annetuilla geometrisilla "
     u"arvoilla",
     u"Arrangement de cheville de manière symétrique|Arrangement de cheville de manière symétrique avec "
     u"valeurs "
     u"géométriques fournies",
     u"Symetryczny rozkład kotew / Symetryczny rozkład kotew z odpowiednimi wartościami geometrycznymi"},
};

// The chain is checked in order and any code other than deu, eng, fin and fra falls through to the
// Polish field, so a sixth code would be compared against the Polish texts.
const char16_t* Expected(const GivenRow& row, const std::string& language) {
    if (language == "deu") return row.deu;
    if (language == "eng") return row.eng;
    if (language == "fin") return row.fin;
    if (language == "fra") return row.fra;
    return row.pol;
}

// One instance per language code; the generator below turns each code into the instance name, e.g.
// AllLanguages/GivenTextsTest.RowsGivenForEveryLanguage/fra, which requires codes made only of
// letters, digits and underscores.
class GivenTextsTest : public ::testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(AllLanguages, GivenTextsTest, ::testing::ValuesIn(AllLanguages()),
                         [](const auto& info) { return info.param; });

// Checks every row of kGivenRows against the library of this instance's language.
TEST_P(GivenTextsTest, RowsGivenForEveryLanguage) {
    // The ASSERT ends the test when the library fails to load, so no row is compared against a
    // library that is not there.
    LanguageLibrary library(GetParam());
    ASSERT_TRUE(library.loaded()) << library.error();
    for (const GivenRow& row : kGivenRows) {
        // Expected gives a pointer into the static table; it is turned into a u16string so that
        // the comparison is of whole texts.
        const std::u16string expected = Expected(row, GetParam());
        // Text returns an optional, so an undefined identifier (an empty optional) fails here just
        // like a differing text; the message gives language, identifier and the expected text in
        // UTF-8.
        EXPECT_EQ(library.Text(row.id), expected) << GetParam() << " " << row.id << ": " << Utf8(expected);
    }
}

// English rows whose blanks, line breaks and signs are easy to lose.
TEST(GivenTexts, EnglishTextsKeepBlanksBreaksAndSigns) {
    // Each text as the English library must hold it exactly: trailing blanks (20011, 130007), a
    // leading blank (140004), doubled blanks (20009, 190020), runs of blanks used for alignment
    // (90026, 190022, 190024), CR LF breaks including lines that hold one blank (90050), a
    // trailing blank after the last sentence (20027), and non-ASCII signs such as ≥, ≤, ø, °, ²
    // and σ. 20009 also appears in kGivenRows; here it stands for the doubled blank.
    const std::pair<int32_t, std::u16string> kRows[] = {
        {20011, u"Centre spacings "},
        {140004, u" - Fixture made of metal"},
        {20009, u"Distance of  screw from fixture edge < %d mm"},
        {20024, u"Requirements satisfied for fixtures ≥"},
        {50038, u"ø Anchor [mm]"},
        {170018, u"Section rotated by 90°"},
        {20027,
         u"Note:\r\nThe reinforcement required to carry the splitting forces generated by the anchors must "
         u"be verified separately. "},
        {90026, u"-       The selected building material class has been verified"},
        {190020,
         u"c)\r\nThe tension load component Nsk is not greater than 30 kN. Additionally, for anchorage in "
         u"slabs and walls a concentrated reinforcement in both  directions is present at the location "
         u"of the anchorage. \r\nThe cross section of the shear reinforcement should be at least 60% of "
         u"the longitudinal  reinforcement required to take up the anchor loads."},
        {190022, u"     Fsp,k = 1,5 Nsk      Torque-controlled expansion anchors (Part 2)"},
        {190024, u"           = 2,0 Nrd      Displacement-controlled expansion anchors (Part 4)"},
        {100014, u"Verified compression zone if \r\nσL + σR ≤ 0\r\nσR = 3 N/mm² (in the absence of detailed "
                 u"verification)\r\nσL: tension within the concrete as a result of external loads, forces on "
                 u"anchor included\r\nCheck ETAG 001-1997, Annex C, 4.1 for details"},
        {90050,
         u"As per ETAG, Annex C (5.2), the calculation of concrete cone failure may be carried out with a "
         u"shell spalling factor Psire,N = 1.0 provided that one of the following requirements are "
         u"met:\r\n \r\na) the concrete in the region of the anchorage is not reinforced\r\nb) the spacing "
         u"of "
         u"the surface reinforcement bars is ≥ 150 mm \r\nc) with a rebar diameter ≤ 10 mm, the spacing of "
         u"the surface reinforcement bars is ≥ 100 mm.\r\n \r\nOtherwise, the surface reinforcement must be "
         u"considered to be close meshed."},
        {130007, u"latest files "},
        {270006, u"Tension loads"},
    };
    // Only the English library is loaded, so this test is not parameterised and runs once.
    LanguageLibrary english("eng");
    ASSERT_TRUE(english.loaded()) << english.error();
    // Each pair is compared as a whole; the identifier is streamed on a mismatch to tell which row
    // failed.
    for (const auto& [id, text] : kRows) EXPECT_EQ(english.Text(id), text) << id;
}

} // namespace
} // namespace quelvo::test
