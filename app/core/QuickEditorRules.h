#pragma once
// What the quick value editor on the drawing shows for a clicked input: the value, the hint, the
// display format and the limits. Geometric inputs are whole millimetres within the domain of the
// stored value (InputDomains) from 0, a spacing or margin also within its chain maximum; loads
// are magnitudes in kN or kNm without limits.

#include <cstdint>
#include <string>

class TParameters;

struct TQuickEditSetup {
    bool Known = false;      // the id has a quick editor
    bool IsLoad = false;     // float format, digits and the decimal separator only, no limits
    double Value = 0;        // the value shown
    int32_t HintId = 0;      // language text of the hint (geometric inputs)
    std::u16string Unit;     // "mm", "kN" or "kNm"
    std::u16string UnitHint; // "[kN]" or "[kNm]" (loads)
    double MinValue = 0;
    double MaxValue = 0;
    bool CheckLimits = false;
    double StoredScale = 1; // loads: kN shown, N stored (1000); kNm shown, Nmm stored (1000000)
};

TQuickEditSetup QuickEditSetup(const TParameters& project, int32_t parameterId);

// The load-sign position (1 to 18) of a load text id, 0 for any other id.
int32_t QuickEditLoadPosition(int32_t parameterId);
