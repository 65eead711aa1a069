/*
 * Defines the template object names with one X-macro list. Each X(name) entry becomes a char array
 * constant in namespace ReportObject whose text is the entry's own spelling, and All collects
 * every name in list order. Adding an entry to QUELVO_REPORT_OBJECT_TABLE creates both the
 * constant and its place in All, so the two cannot drift apart. Mixed case such as MasterDickeAP
 * next to masterAnmerkungen is kept exactly, because the stringized identifier is the text used
 * for the lookup.
 */
#pragma once
// The one table of the report template's object names that the fillers look up: memos, bands,
// subreports and pictures, each spelt as the template names it. Lookups in the template ignore
// case; the template test checks that every name here exists there with exactly this spelling.

#define QUELVO_REPORT_OBJECT_TABLE(X)                                                                        \
    X(artArtikelnummer)                                                                                      \
    X(artDuebellaenge)                                                                                       \
    X(artLangname)                                                                                           \
    X(artTFix)                                                                                               \
    X(artVE)                                                                                                 \
    X(fooFilename)                                                                                           \
    X(fooQuelvoAddress)                                                                                      \
    X(headerBetonkantenbruch_c1)                                                                             \
    X(headerBetonkantenbruch_c2)                                                                             \
    X(headerBetonkantenbruch_c3)                                                                             \
    X(headerBetonkantenbruch_c4)                                                                             \
    X(headlineAnmerkungen)                                                                                   \
    X(headlineArtikeldaten)                                                                                  \
    X(headlineBelastung)                                                                                     \
    X(headlineBetonausbruch)                                                                                 \
    X(headlineBetonkantenbruch)                                                                              \
    X(headlineBetonkantenbruch_c1)                                                                           \
    X(headlineBetonkantenbruch_c2)                                                                           \
    X(headlineBetonkantenbruch_c3)                                                                           \
    X(headlineBetonkantenbruch_c4)                                                                           \
    X(headlineDickeAP)                                                                                       \
    X(headlineDuebelBiegung)                                                                                 \
    X(headlineDuebeldaten)                                                                                   \
    X(headlineGeometrie)                                                                                     \
    X(headlineHerausziehen)                                                                                  \
    X(headlineNachweise)                                                                                     \
    X(headlineNachweiseShort)                                                                                \
    X(headlineProjektdaten)                                                                                  \
    X(headlinePryout)                                                                                        \
    X(headlineSchnittkraefte)                                                                                \
    X(headlineSpalten)                                                                                       \
    X(headlineStahlversagen)                                                                                 \
    X(headlineStahlversagenQuerlast)                                                                         \
    X(heaHeadline)                                                                                           \
    X(heaPage)                                                                                               \
    X(heaVersion)                                                                                            \
    X(imgBelastungBild)                                                                                      \
    X(imgDuebelBild)                                                                                         \
    X(imgSystemBild)                                                                                         \
    X(masterAnmerkungen)                                                                                     \
    X(masterArtikelDaten)                                                                                    \
    X(masterBelastung)                                                                                       \
    X(masterBetonausbruch)                                                                                   \
    X(masterBetonkantenbruch_c1)                                                                             \
    X(masterBetonkantenbruch_c2)                                                                             \
    X(masterBetonkantenbruch_c3)                                                                             \
    X(masterBetonkantenbruch_c4)                                                                             \
    X(masterBetonkantenbruchSumme)                                                                           \
    X(MasterDickeAP)                                                                                         \
    X(masterDuebelBiegung)                                                                                   \
    X(masterDuebelDaten)                                                                                     \
    X(masterGeometrie)                                                                                       \
    X(masterHerausziehen)                                                                                    \
    X(masterProjektdaten)                                                                                    \
    X(masterPryout)                                                                                          \
    X(masterSchnittkraefte)                                                                                  \
    X(masterSpalten)                                                                                         \
    X(masterStahlversagen)                                                                                   \
    X(masterStahlversagenQuerlast)                                                                           \
    X(memoNachweiseZusammenfassung1)                                                                         \
    X(memoNachweiseZusammenfassung2)                                                                         \
    X(memoNachweiseZusammenfassung3)                                                                         \
    X(memoBelastungBildHinweis)                                                                              \
    X(memoSystemBildHinweis)                                                                                 \
    X(MemoNachweisShortAbetaN)                                                                               \
    X(MemoNachweisShortAbetaN1)                                                                              \
    X(MemoNachweisShortAbetaV)                                                                               \
    X(MemoNachweisShortAbetaV1)                                                                              \
    X(MemoNachweisShortABetonausbruch)                                                                       \
    X(MemoNachweisShortABetonkantenbruch)                                                                    \
    X(MemoNachweisShortAHerausziehen)                                                                        \
    X(MemoNachweisShortAInteraktion)                                                                         \
    X(MemoNachweisShortAPryout)                                                                              \
    X(MemoNachweisShortAQuerkraft)                                                                           \
    X(MemoNachweisShortAQuerkraftH)                                                                          \
    X(MemoNachweisShortASpalten)                                                                             \
    X(MemoNachweisShortAStahlversagen)                                                                       \
    X(MemoNachweisShortbetaN)                                                                                \
    X(MemoNachweisShortbetaN1)                                                                               \
    X(MemoNachweisShortbetaV)                                                                                \
    X(MemoNachweisShortbetaV1)                                                                               \
    X(MemoNachweisShortBetonausbruch)                                                                        \
    X(MemoNachweisShortBetonkantenbruch)                                                                     \
    X(MemoNachweisShortHerausziehen)                                                                         \
    X(MemoNachweisShortInteraktion)                                                                          \
    X(MemoNachweisShortInteraktionHeader)                                                                    \
    X(MemoNachweisShortPryout)                                                                               \
    X(MemoNachweisShortQuerHeader)                                                                           \
    X(MemoNachweisShortQuerkraft)                                                                            \
    X(MemoNachweisShortQuerkraftH)                                                                           \
    X(MemoNachweisShortSpalten)                                                                              \
    X(MemoNachweisShortStahlversagen)                                                                        \
    X(MemoNachweisShortZugHeader)                                                                            \
    X(projBemerkungen)                                                                                       \
    X(skrDuebelNummer)                                                                                       \
    X(skrResM)                                                                                               \
    X(skrResN)                                                                                               \
    X(skrResV)                                                                                               \
    X(srNachweise)                                                                                           \
    X(srNachweiseShort)                                                                                      \
    X(srProjektdaten)                                                                                        \
    X(textBetonkantenbruchSummeAnmerkung)                                                                    \
    X(textBetonkantenbruchSummeBezeichnung)                                                                  \
    X(textBetonkantenbruchSummeWert)                                                                         \
    X(TextDickeAP)                                                                                           \
    X(textDuebelZulaessigJaNein)                                                                             \
    X(textDuebelZulaessigJaNeinShort)                                                                        \
    X(textNachweiseZusammenfassung)

namespace ReportObject {
// Stringizing makes each constant's text equal to its identifier: X(TextDickeAP) becomes inline
// constexpr char TextDickeAP[] = "TextDickeAP". Being inline variables, the constants may be
// defined by this header in every translation unit that includes it.
#define QUELVO_REPORT_OBJECT_NAME(Name) inline constexpr char Name[] = #Name;
// Expands the whole list once with the constant-defining helper, which is undefined right after so
// its name is not left defined for the rest of the file or its includers.
QUELVO_REPORT_OBJECT_TABLE(QUELVO_REPORT_OBJECT_NAME)
#undef QUELVO_REPORT_OBJECT_NAME

// Every name of the table, for the check against the template.
#define QUELVO_REPORT_OBJECT_ENTRY(Name) Name,
inline constexpr const char* All[] = {QUELVO_REPORT_OBJECT_TABLE(QUELVO_REPORT_OBJECT_ENTRY)};
#undef QUELVO_REPORT_OBJECT_ENTRY
} // namespace ReportObject
