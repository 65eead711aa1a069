// The steps of applying a project that decide on the project alone: the load-direction signs
// from the 18 load values and the designation of a missing connection profile.
#include "app/core/ApplyProjectSteps.h"

#include "project/Datenformat.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

namespace {

std::u16string NoText(int32_t) {
    return u"";
}

} // namespace

TEST(ApplyProjectSteps, EachLoadValueGivesItsSign) {
    TParameters doc(NoText);
    doc.NewProject();
    TBelastung& l = *doc.Loads;
    // Positions 1 to 6 design, 7 to 12 permanent, 13 to 18 variable; N, V_y, V_z, M_x, M_y, M_z.
    const struct {
        int32_t Position;
        double Value;
        int32_t Sign;
    } rows[] = {
        {1, -10000, -1}, {2, 0, 1},      {3, 5, 1},      {4, -1e-9, -1}, {5, 2e6, 1},    {6, -3e6, -1},
        {7, -1, -1},     {8, 1, 1},      {9, -2000, -1}, {10, 0, 1},     {11, -7, -1},   {12, 7, 1},
        {13, 0, 1},      {14, -400, -1}, {15, 400, 1},   {16, -1e6, -1}, {17, -0.5, -1}, {18, 0.5, 1},
    };
    for (const auto& r : rows) {
        const auto c = static_cast<TLoadComponent>((r.Position - 1) % 6);
        const int32_t id = r.Position <= 6    ? TBelastung::DesignId(c)
                           : r.Position <= 12 ? TBelastung::PermanentId(c)
                                              : TBelastung::VariableId(c);
        l.Object()->SetDouble(r.Value, id);
        doc.LoadSigns.Set(r.Position, -r.Sign); // the opposite, so that each sign must be written
    }
    StoreLoadSigns(doc);
    for (const auto& r : rows) EXPECT_EQ(doc.LoadSigns.Get(r.Position), r.Sign) << r.Position;
}

TEST(ApplyProjectSteps, AMissingProfileIsNamed) {
    TParameters doc(NoText);
    doc.NewProject();
    TAnschlussprofil& p = *doc.Profile;
    const struct {
        uint8_t Type;
        bool Named;
        std::u16string Designation;
    } rows[] = {{0, true, u"No profile"}, {3, false, u"HEB 200"}};
    for (const auto& r : rows) {
        p.SetProfileType(r.Type);
        p.SetProfileDesignation(u"HEB 200");
        EXPECT_EQ(NameMissingProfile(doc, u"No profile"), r.Named) << int(r.Type);
        EXPECT_EQ(p.GetProfileDesignation(), r.Designation) << int(r.Type);
    }
}
