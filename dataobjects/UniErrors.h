#pragma once
// Errors, messages and global switches of the data-object store.
// Message texts are the store's fixed German texts, encoded as UTF-8.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "dataobjects/MsgDlgTypes.h"

// ---- exception family ------------------------------------------------------------------
class EUniListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EUniListIndexError : public EUniListError {
public:
    using EUniListError::EUniListError;
};
class EUniListReadError : public EUniListError {
public:
    using EUniListError::EUniListError;
};
class EUniListVersionError : public EUniListError {
public:
    using EUniListError::EUniListError;
};
class EUniListWriteError : public EUniListError {
public:
    using EUniListError::EUniListError;
};

// ---- message dialog arguments (the one definition in MsgDlgTypes.h, by the store's names) --
using TUniMsgDlgType = TMsgDlgType;
inline constexpr TMsgDlgType umtWarning = mtWarning;
inline constexpr TMsgDlgType umtError = mtError;
inline constexpr TMsgDlgType umtInformation = mtInformation;
inline constexpr TMsgDlgType umtConfirmation = mtConfirmation;
using TUniMsgDlgButtons = TMsgDlgButtons;
inline constexpr TMsgDlgButtons UniButtonOK{mbOK};

// Replacement for the message dialog: (text, dialog type, buttons, help context) -> result.
using TUniOnError = std::function<int32_t(const std::string&, TUniMsgDlgType, TUniMsgDlgButtons, int32_t)>;

// ---- global switches (one set per program or library) -----------------------------------
extern bool UniErrorsAsMessages;      // list, read and write errors: message (true) or exception
extern bool UniIndexErrorsAsMessages; // index errors: message (true) or EUniListIndexError
extern bool UniRangeErrorsAsMessages; // limit warnings shown (true) or dropped silently
extern uint8_t UniPackMode;           // coder mode of the compressed envelope (1 = LZRW1/KH)
extern uint8_t UniUserLevel;          // highest rights bit granted to the user (bit 7 always)
// Property lists pass over the obsolete kinds 24 and 25 instead of refusing them (the
// design library reads trees this way; the program keeps the refusal).
extern bool UniSkipObsoleteKinds;
// The program sets this to show store messages. Unset, reports are dropped: the store
// itself never opens a window and never prints.
extern TUniOnError UniOnError;

// ---- locale and clock (injectable, so tests can fix them) -------------------------------
struct TUniFormatSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/mm/yyyy"; // '/' stands for DateSeparator
    std::string LongTimeFormat = "hh:nn:ss";    // ':' stands for TimeSeparator
};
extern TUniFormatSettings UniFormatSettings;
// Current local date and time as a day count since 30 December 1899; unset = system clock.
extern std::function<double()> UniNowFunction;
double UniNow();

// ---- reporting --------------------------------------------------------------------------
// Calls UniOnError when set; answers its result, or 0 when unset or when the callback throws
// (the text and the callback's failure then go to the failure log, Win::LogFailure).
int32_t UniReportError(const std::string& text, TUniMsgDlgType type, TUniMsgDlgButtons buttons,
                       int32_t helpContext);
// The store's report path: with asMessage the text is reported as an error and false is
// answered; otherwise E is raised with the text.
template <class E> bool UniFail(bool asMessage, const std::string& text) {
    if (asMessage) {
        UniReportError(text, umtError, UniButtonOK, 0);
        return false;
    }
    throw E(text);
}

// The index error of UniCheckIndex (message, answering false, or EUniListIndexError).
bool UniIndexOutOfRange(int64_t index, int64_t maximum);
// True when 0 <= index <= maximum; else the index error (message or EUniListIndexError).
inline bool UniCheckIndex(int64_t index, int64_t maximum) {
    return (index >= 0 && index <= maximum) || UniIndexOutOfRange(index, maximum);
}
// 0 becomes 16; 15 and 16 pass; anything else is a write error.
bool UniCheckSaveVersion(int32_t& version);
// Limit checks with their warnings (display kind 1 date, 2 time, 3 date and time, else %.3f).
bool UniCheckMinimum(uint8_t displayKind, double newValue, double minimum);
bool UniCheckMaximum(uint8_t displayKind, double newValue, double maximum);
// True when (bit is 7 or bit <= UniUserLevel) and the bit is set in rights.
bool UniHasRight(uint8_t bit, int32_t rights);

// ---- formatting helpers ------------------------------------------------------------------
// printf-style formatting into a std::string, always in the C locale: a number is written with
// '.' whatever locale the process runs in. Every number text of the program is formatted here.
std::string UniFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text with each '.' replaced by the user's decimal separator (UniFormatSettings): the one
// place a shown number gets the user's separator.
std::string UniWithDecimalSeparator(std::string text);
// General real format: up to `digits` significant digits, locale decimal separator,
// scientific (1E20, 1E-5) outside the fixed range.
std::string UniFormatGeneral(double value, int digits = 15);
// Fixed format with `decimals` decimals and the locale decimal separator.
std::string UniFormatFixed(double value, int decimals);
std::string UniFormatDate(double dateTime);     // locale short date
std::string UniFormatTime(double dateTime);     // locale long time
std::string UniFormatDateTime(double dateTime); // short date, blank, long time (no time at midnight)

// ---- the store's texts ----------------------------------------------------------------------
namespace UniText {
inline constexpr const char* Busy = "Diese Aktion ist zur Zeit nicht möglich, da die Liste beschäftigt ist!";
inline constexpr const char* EmptyFileName = "Ein Dateiname muß mindestens aus einem Buchstaben bestehen!";
inline constexpr const char* SaveVersion =
    "Die angegebene Version %d, unter der die Liste gespeichert werden soll, wird nicht unterstützt.";
inline constexpr const char* ReadOnlyFile =
    "Die Datei >%s< ist schreibgeschützt vorhanden und kann nicht überschrieben werden.";
inline constexpr const char* FileSaveFailed =
    "Die Daten der Universalliste wurden nicht ordnungsgemäß in die Datei %s gespeichert.";
inline constexpr const char* StreamSaveFailed =
    "Die Daten der Universalliste wurden nicht ordnungsgemäß in den externen MemoryStream gespeichert.";
inline constexpr const char* Envelope =
    "Beim entschlüsseln bzw. entpacken des Streams ist ein Fehler aufgetreten.";
inline constexpr const char* FileNotFound = "Die Datei >%s< wurde nicht gefunden!";
inline constexpr const char* FileLoadFailed = "Die Daten der Datei >%s< wurden nicht ordnungsgemäß geladen.";
inline constexpr const char* BadMagic = "Diese Datei ist keine gültige UniversalListe !";
inline constexpr const char* BadPassword = "Das angegebene Paßwort ist falsch!";
inline constexpr const char* OldVersion =
    "Die zu öffnende UniList-Datei (Version: %d) hat ein älteres Format als "
    "benötigt wird (Version: %d).\r\nDie Datei wird nicht eingelesen.";
inline constexpr const char* NewVersion =
    "Die zu öffnende UniList-Datei (Version: %d) hat ein nicht bekanntes "
    "Format (MaxVersion: %d).\r\nDie Datei wird nicht eingelesen.";
inline constexpr const char* NoListMarker = "Die zu öffnende Datei ist keine gültige Uniliste!";
inline constexpr const char* BodyFailed = "Die Daten wurden nicht ordnungsgemäß geladen.";
inline constexpr const char* ListBlock =
    "Beim Laden des Memory-Streams ist im Unilistenabschnitt ein Fehler aufgetreten.";
inline constexpr const char* ObjectBlock =
    "Beim Einlesen des Memory-Streams eines Objektes ist ein Fehler aufgetreten.";
inline constexpr const char* ToDoList = "ToDoListe wird nicht mehr unterstützt!";
inline constexpr const char* TerminList = "TerminListe wird nicht mehr unterstützt!";
inline constexpr const char* LongPropList =
    "Beim Laden des Memory-Streams ist in einer Propertyliste ein Fehler aufgetreten.";
inline constexpr const char* ShortPropList =
    "Beim Laden des Memory-Streams ist in einer Propertylist_Short ein Fehler aufgetreten.";
inline constexpr const char* LongFactory =
    "Beim Erzeugen einer Eigenschaft vom Typ %s ist ein Fehler aufgetreten.";
inline constexpr const char* ShortFactory =
    "Beim Erzeugen eines Eigenschaftswertes vom Typ %s ist ein Fehler aufgetreten.";
inline constexpr const char* KindNotSupported = "Die angeforderte Eigenschaftsart wird nicht unterstützt.";
inline constexpr const char* Index =
    "Der angegebene Index liegt außerhalb der Grenzwerte.  -  Index: %d, Maximal möglicher Wert: %d";
inline constexpr const char* BelowMinimum =
    "Der neue Wert (%s) ist kleiner als der minimal erforderliche Wert von "
    "%s. Der Wert wird nicht übernommen.";
inline constexpr const char* AboveMaximum =
    "Der neue Wert (%s) ist größer als der maximal zulässige Wert von %s. "
    "Der Wert wird nicht übernommen.";
inline constexpr const char* MinAboveValue = "Der neue Minimalwert ist größer als der aktuelle Wert. Bitte "
                                             "ändern Sie zuerst den aktuellen Wert, bevor der "
                                             "Minimalwert auf den gewünschten Wert gesetzt werden kann.";
inline constexpr const char* MaxBelowValue = "Der neue Maximalwert ist kleiner als der aktuelle Wert. Bitte "
                                             "ändern Sie zuerst den aktuellen Wert, bevor der "
                                             "Minimalwert auf den gewünschten Wert gesetzt werden kann.";
inline constexpr const char* MaxBelowMin = "Der neue Maximalwert ist kleiner als der neue Minimalwert!";
inline constexpr const char* RowLength =
    "Das gegebene Listenelement hat nicht die richtige Länge! ( %d Spalten sind erforderlich)";
inline constexpr const char* IntegerListRead =
    "Beim Laden des Memory-Streams der IntegerListe ist ein Fehler aufgetreten.";
inline constexpr const char* DoubleListRead =
    "Beim Laden des Memory-Streams der DoubleListe ist ein Fehler aufgetreten.";
inline constexpr const char* IntegerDoubleListRead =
    "Beim Laden des Memory-Streams der IntegerDoubleListe ist ein Fehler aufgetreten.";
inline constexpr const char* IntegerList2DRead =
    "Beim Laden des Memory-Streams der IntegerListe2D ist ein Fehler aufgetreten.";
inline constexpr const char* DoubleList2DRead =
    "Beim Laden des Memory-Streams der DoubleListe2D ist ein Fehler aufgetreten.";
// Not among the historic texts: the new-id rule has run out of ids and levels.
inline constexpr const char* NoFreeId = "Für das neue Objekt ist keine freie Id mehr vorhanden.";
inline constexpr const char* Yes = "Ja";
inline constexpr const char* No = "Nein";
} // namespace UniText
