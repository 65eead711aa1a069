/*
 * Maps each text control of the project-data page to its project parameter and stores an edited
 * value only when it differs from the stored one. The table pairs a control's object name with a
 * parameter id and pointers to that parameter's getter and setter. FindProjectTextField looks up
 * an entry by name, and StoreProjectText calls through the entry's pointers, so one routine serves
 * every field. The date has its own routine, which compares with a tolerance.
 */
#include "app/core/ProjectDataFields.h"

#include <cmath>

// Entries follow the page's order. A name listed twice would hide its later entry, because the
// lookup returns the first match. Adding a field means raising the size 17 here and in the
// header's declaration.
const std::array<TProjectTextField, 17> kProjectTextFields = {{
    {"edBauvorhabenBezeichnung", TProjektParameter::IdProjectDesignation,
     &TProjektParameter::GetProjectDesignation, &TProjektParameter::SetProjectDesignation},
    {"edBauvorhabenAuftragsnummer", TProjektParameter::IdProjectOrderNumber,
     &TProjektParameter::GetProjectOrderNumber, &TProjektParameter::SetProjectOrderNumber},
    {"memoBauvorhabenAdresse", TProjektParameter::IdProjectAddress, &TProjektParameter::GetProjectAddress,
     &TProjektParameter::SetProjectAddress},
    {"memoBauvorhabenBauabschnitt", TProjektParameter::IdConstructionStage,
     &TProjektParameter::GetConstructionStage, &TProjektParameter::SetConstructionStage},
    {"edBauherrName", TProjektParameter::IdOwnerName, &TProjektParameter::GetOwnerName,
     &TProjektParameter::SetOwnerName},
    {"edAuftraggeberFirma", TProjektParameter::IdClientCompany, &TProjektParameter::GetClientCompany,
     &TProjektParameter::SetClientCompany},
    {"memoAuftraggeberAdresse", TProjektParameter::IdClientAddress, &TProjektParameter::GetClientAddress,
     &TProjektParameter::SetClientAddress},
    {"edAuftraggeberTelefon", TProjektParameter::IdClientPhone, &TProjektParameter::GetClientPhone,
     &TProjektParameter::SetClientPhone},
    {"edAuftraggeberTelefax", TProjektParameter::IdClientFax, &TProjektParameter::GetClientFax,
     &TProjektParameter::SetClientFax},
    {"edAuftraggeberEmail", TProjektParameter::IdClientEmail, &TProjektParameter::GetClientEmail,
     &TProjektParameter::SetClientEmail},
    {"edAufstellerFirma", TProjektParameter::IdAuthorCompany, &TProjektParameter::GetAuthorCompany,
     &TProjektParameter::SetAuthorCompany},
    {"memoAufstellerAdresse", TProjektParameter::IdAuthorAddress, &TProjektParameter::GetAuthorAddress,
     &TProjektParameter::SetAuthorAddress},
    {"edAufstellerTelefon", TProjektParameter::IdAuthorPhone, &TProjektParameter::GetAuthorPhone,
     &TProjektParameter::SetAuthorPhone},
    {"edAufstellerTelefax", TProjektParameter::IdAuthorFax, &TProjektParameter::GetAuthorFax,
     &TProjektParameter::SetAuthorFax},
    {"edAufstellerEmail", TProjektParameter::IdAuthorEmail, &TProjektParameter::GetAuthorEmail,
     &TProjektParameter::SetAuthorEmail},
    {"edAufstellerBearbeiter", TProjektParameter::IdAuthorEngineer, &TProjektParameter::GetAuthorEngineer,
     &TProjektParameter::SetAuthorEngineer},
    {"memoBemerkungen", TProjektParameter::IdRemarks, &TProjektParameter::GetRemarks,
     &TProjektParameter::SetRemarks},
}};

// Scans the table, comparing the whole name with each Control string. An unknown or empty name
// yields nullptr, so callers must check before dereferencing.
const TProjectTextField* FindProjectTextField(const std::string& control) {
    for (const TProjectTextField& field : kProjectTextFields)
        if (control == field.Control) return &field;
    return nullptr;
}

bool StoreProjectText(TProjektParameter& project, const TProjectTextField& field,
                      const std::u16string& text) {
    // Reads through the getter pointer and leaves the project untouched when the text is equal.
    // Otherwise the setter's own answer is returned.
    if ((project.*field.Get)() == text) return false;
    return (project.*field.Set)(text);
}

bool StoreProjectDate(TProjektParameter& project, double date) {
    // A picker shows whole seconds; a difference below one second is no change.
    constexpr double kSecondsPerDay = 24 * 60 * 60;
    // Dates are fractional day counts, so the tolerance 0.5 / 86400 ≈ 0.0000058 day is half a
    // second. For example, 45000.5 and 45000.500003 (about 0.26 s apart) count as equal, and the
    // function returns false.
    if (std::fabs(project.GetProjectDate() - date) < 0.5 / kSecondsPerDay) return false;
    return project.SetProjectDate(date);
}
