/*
 * Fills the project's load-sign table from the stored load values, and gives a connection profile
 * of type NoProfile the caller's designation text.
 */
#include "app/core/ApplyProjectSteps.h"

#include "dataobjects/UniObject.h"
#include "project/Datenformat.h"
#include "project/ProjectDocument.h"

void StoreLoadSigns(TParameters& Project) {
    // Without a loads object every value stays 0, so all 18 positions get the sign SetFromValue
    // gives for 0.
    const TUniversalObject* loads = Project.Loads ? Project.Loads->Object() : nullptr;
    for (int32_t i = 0; i < 6; ++i) {
        const auto c = static_cast<TLoadComponent>(i);
        // Three position and id pairs per component i from 0 to 5: for example, i = 2 gives
        // DesignBase + 2, PermanentBase + 2 and VariableBase + 2.
        const struct {
            int32_t Position, Id;
        } values[] = {{TLastenPositions::DesignBase + i, TBelastung::DesignId(c)},
                      {TLastenPositions::PermanentBase + i, TBelastung::PermanentId(c)},
                      {TLastenPositions::VariableBase + i, TBelastung::VariableId(c)}};
        for (const auto& v : values) {
            double value = 0;
            if (loads) loads->GetDouble(v.Id, value);
            Project.LoadSigns.SetFromValue(v.Position, value);
        }
    }
}

bool NameMissingProfile(TParameters& Project, const std::u16string& NoProfileText) {
    // A missing profile object, or any other profile type, leaves the designation untouched and
    // answers false.
    if (!Project.Profile || Project.Profile->GetProfileType() != TAnschlussprofil::NoProfile) return false;
    return Project.Profile->SetProfileDesignation(NoProfileText);
}
