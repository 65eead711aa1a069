#include "app/core/ProjectDataFields.h"

#include <cmath>

const std::array<TProjectTextField, 17> kProjectTextFields = {{
    {"edBauvorhabenBezeichnung", 3009, &TProjektParameter::GetProjectDesignation,
     &TProjektParameter::SetProjectDesignation},
    {"edBauvorhabenAuftragsnummer", 3011, &TProjektParameter::GetProjectOrderNumber,
     &TProjektParameter::SetProjectOrderNumber},
    {"memoBauvorhabenAdresse", 3010, &TProjektParameter::GetProjectAddress,
     &TProjektParameter::SetProjectAddress},
    {"memoBauvorhabenBauabschnitt", 3012, &TProjektParameter::GetConstructionStage,
     &TProjektParameter::SetConstructionStage},
    {"edBauherrName", 3013, &TProjektParameter::GetOwnerName, &TProjektParameter::SetOwnerName},
    {"edAuftraggeberFirma", 3014, &TProjektParameter::GetClientCompany, &TProjektParameter::SetClientCompany},
    {"memoAuftraggeberAdresse", 3015, &TProjektParameter::GetClientAddress,
     &TProjektParameter::SetClientAddress},
    {"edAuftraggeberTelefon", 3016, &TProjektParameter::GetClientPhone, &TProjektParameter::SetClientPhone},
    {"edAuftraggeberTelefax", 3017, &TProjektParameter::GetClientFax, &TProjektParameter::SetClientFax},
    {"edAuftraggeberEmail", 3018, &TProjektParameter::GetClientEmail, &TProjektParameter::SetClientEmail},
    {"edAufstellerFirma", 3019, &TProjektParameter::GetAuthorCompany, &TProjektParameter::SetAuthorCompany},
    {"memoAufstellerAdresse", 3020, &TProjektParameter::GetAuthorAddress,
     &TProjektParameter::SetAuthorAddress},
    {"edAufstellerTelefon", 3021, &TProjektParameter::GetAuthorPhone, &TProjektParameter::SetAuthorPhone},
    {"edAufstellerTelefax", 3022, &TProjektParameter::GetAuthorFax, &TProjektParameter::SetAuthorFax},
    {"edAufstellerEmail", 3023, &TProjektParameter::GetAuthorEmail, &TProjektParameter::SetAuthorEmail},
    {"edAufstellerBearbeiter", 3024, &TProjektParameter::GetAuthorEngineer,
     &TProjektParameter::SetAuthorEngineer},
    {"memoBemerkungen", 3026, &TProjektParameter::GetRemarks, &TProjektParameter::SetRemarks},
}};

const TProjectTextField* FindProjectTextField(const std::string& control) {
    for (const TProjectTextField& field : kProjectTextFields)
        if (control == field.Control) return &field;
    return nullptr;
}

bool StoreProjectText(TProjektParameter& project, const TProjectTextField& field,
                      const std::u16string& text) {
    if ((project.*field.Get)() == text) return false;
    return (project.*field.Set)(text);
}

bool StoreProjectDate(TProjektParameter& project, double date) {
    // A picker shows whole seconds; a difference below one second is no change.
    constexpr double kSecondsPerDay = 24 * 60 * 60;
    if (std::fabs(project.GetProjectDate() - date) < 0.5 / kSecondsPerDay) return false;
    return project.SetProjectDate(date);
}
