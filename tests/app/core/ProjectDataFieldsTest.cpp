#include "app/core/ProjectDataFields.h"

#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include <cstring>

namespace {

// Each control of the project-data page against its parameter id.
TEST(ProjectDataFields, EveryControlStoresItsParameter) {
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
        EXPECT_EQ((project.ProjectData.get()->*field->Get)(), text);
        EXPECT_FALSE(StoreProjectText(*project.ProjectData, *field, text)) << "the same text is no change";
    }
    EXPECT_EQ(FindProjectTextField("dtpAufstellerDatum"), nullptr);
    EXPECT_EQ(FindProjectTextField("edUnknown"), nullptr);
}

TEST(ProjectDataFields, TheDateChangesOnlyWhenItDiffers) {
    TParameters project;
    project.NewProject();
    EXPECT_TRUE(StoreProjectDate(*project.ProjectData, 45000.5));
    EXPECT_DOUBLE_EQ(project.ProjectData->GetProjectDate(), 45000.5);
    EXPECT_FALSE(StoreProjectDate(*project.ProjectData, 45000.5 + 0.2 / 86400.0)); // within a second
    EXPECT_TRUE(StoreProjectDate(*project.ProjectData, 45001.5));
}

// Calendar days, whatever the time zone: across a daylight-saving change a day stays a day.
TEST(ProjectDataFields, ProjectDatesCountCalendarDays) {
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    struct Row {
        TProjectCalendarDate date;
        double days;
    };
    const Row rows[] = {
        {{1899, 12, 30, 0}, 0},
        {{1900, 1, 1, 0}, 2},
        {{2025, 1, 13, 30 * 60000}, 45670 + 30.0 / 1440},
        {{2025, 7, 15, 30 * 60000}, 45853 + 30.0 / 1440},                // summer time
        {{2025, 3, 30, 2 * 3600000 + 30 * 60000}, 45746 + 150.0 / 1440}, // the hour that is skipped
        {{2025, 10, 26, 0}, 45956},
        {{2024, 2, 29, 12 * 3600000}, 45351.5},
        {{1899, 12, 29, 18 * 3600000}, -0.25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.date.Year) + "-" + std::to_string(r.date.Month) + "-" +
                     std::to_string(r.date.Day));
        EXPECT_DOUBLE_EQ(ProjectDateDays(r.date), r.days);
        EXPECT_EQ(ProjectCalendarDate(r.days), r.date);
    }
    // A day count that is no date reads as day 0.
    EXPECT_EQ(ProjectCalendarDate(std::nan("")), (TProjectCalendarDate{}));
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
