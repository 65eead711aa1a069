/*
 * The tests tie each text control of the project-data page to its parameter id, find fields by
 * control name, and check that storing a text or the date reports whether the stored value
 * changed. Each field also carries a getter reached through a member pointer, which reads the
 * value back from the project-data object.
 */
#include "app/core/ProjectDataFields.h"

#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <string>

#include <cstring>

namespace {

// Each control of the project-data page against its parameter id.
TEST(ProjectDataFields, EveryControlStoresItsParameter) {
    // The count assertion below fails whenever a field is added without a row here.
    const struct {
        const char* Control;
        int32_t Id;
    } expected[] = {
        {"edBauvorhabenBezeichnung", 3009},
        {"edBauvorhabenAuftragsnummer", 3011},
        {"memoBauvorhabenAdresse", 3010},
        {"memoBauvorhabenBauabschnitt", 3012},
        {"edBauherrName", 3013},
        {"edAuftraggeberFirma", 3014},
        {"memoAuftraggeberAdresse", 3015},
        {"edAuftraggeberTelefon", 3016},
        {"edAuftraggeberTelefax", 3017},
        {"edAuftraggeberEmail", 3018},
        {"edAufstellerFirma", 3019},
        {"memoAufstellerAdresse", 3020},
        {"edAufstellerTelefon", 3021},
        {"edAufstellerTelefax", 3022},
        {"edAufstellerEmail", 3023},
        {"edAufstellerBearbeiter", 3024},
        {"memoBemerkungen", 3026},
    };
    ASSERT_EQ(std::size(expected), kProjectTextFields.size());
    TParameters project;
    project.NewProject();
    for (const auto& row : expected) {
        SCOPED_TRACE(row.Control);
        const TProjectTextField* field = FindProjectTextField(row.Control);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->Id, row.Id);
        const std::u16string text =
            u"Text of " + std::u16string(row.Control, row.Control + std::strlen(row.Control));
        EXPECT_TRUE(StoreProjectText(*project.ProjectData, *field, text));
        // The value lies under the field's id in the project-data object.
        const TUniversalObject* data = project.ProjectData->Object();
        ASSERT_NE(data, nullptr);
        // Get is a member-function pointer of the project-data type, called on the project's
        // object to read the stored value back.
        EXPECT_EQ((project.ProjectData.get()->*field->Get)(), text);
        EXPECT_FALSE(StoreProjectText(*project.ProjectData, *field, text)) << "the same text is no change";
    }
    // The date control is not a text field, so it is not found.
    EXPECT_EQ(FindProjectTextField("dtpAufstellerDatum"), nullptr);
    EXPECT_EQ(FindProjectTextField("edUnknown"), nullptr);
}

TEST(ProjectDataFields, TheDateChangesOnlyWhenItDiffers) {
    TParameters project;
    project.NewProject();
    EXPECT_TRUE(StoreProjectDate(*project.ProjectData, 45000.5));
    EXPECT_DOUBLE_EQ(project.ProjectData->GetProjectDate(), 45000.5);
    // Dates are days with a fraction, so 0.2 / 86400 adds a fifth of a second, within the
    // one-second tolerance, while a whole day more counts as a change.
    EXPECT_FALSE(StoreProjectDate(*project.ProjectData, 45000.5 + 0.2 / 86400.0)); // within a second
    EXPECT_TRUE(StoreProjectDate(*project.ProjectData, 45001.5));
}

} // namespace
