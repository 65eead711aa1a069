#pragma once
// The design checks of one calculation case after the European design method for
// anchorages in concrete: steel, pull-out, cone, splitting, steel shear with and without
// lever arm, pry-out, concrete edge and their interaction.

#include "CalcCase.h"
#include "calc_EUR_Unit.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace quelvo::calc {

// Ids of the result object 107 that the checks write.
namespace rid {
constexpr int32_t TensionResultantPoint = 703; // + 2k, + 2k + 1
constexpr int32_t TensionCentroid = 709;       // + 2k, + 2k + 1
constexpr int32_t SteelTension = 715;
constexpr int32_t PullOut = 716;
constexpr int32_t Cone = 750;
constexpr int32_t ConeNRkc = 751;
constexpr int32_t ConeNRkc0 = 752;
constexpr int32_t ConeAcN0 = 753;
constexpr int32_t ConeAcN = 754;
constexpr int32_t ConePsiSN = 755;
constexpr int32_t ConePsiReN = 756;
constexpr int32_t ConePsiEcN = 757;
constexpr int32_t ConePsiUcrN = 758;
constexpr int32_t SplitNRksp = 800;
constexpr int32_t SplitNRkc0 = 801;
constexpr int32_t SplitAcN = 802;
constexpr int32_t SplitAcN0 = 803;
constexpr int32_t Splitting = 804;
constexpr int32_t SplitPsiSN = 805;
constexpr int32_t SplitPsiReN = 806;
constexpr int32_t SplitPsiEcN = 807;
constexpr int32_t SplitPsiUcrN = 808;
constexpr int32_t SplitPsiHsp = 809;
constexpr int32_t SteelShear = 850;
constexpr int32_t LeverArmShear = 851;
constexpr int32_t LeverArmMRks = 852;
constexpr int32_t PryoutVRkcp = 900;
constexpr int32_t PryoutNRkc = 901;
constexpr int32_t PryoutAcN = 902;
constexpr int32_t PryOut = 903;
constexpr int32_t PryoutAcN0 = 904;
constexpr int32_t PryoutPsiSN = 905;
constexpr int32_t PryoutNRkc0 = 907;
constexpr int32_t PryoutSingleAnchor = 908; // Boolean
constexpr int32_t EdgePsiUcrV = 958;
constexpr int32_t EdgeFailure = 959;
constexpr int32_t EdgeVSd = 960; // + edge
constexpr int32_t LeverArmVRks = 1024;
constexpr int32_t Interaction = 1050;
constexpr int32_t TensionUtilisation = 1051;
constexpr int32_t ShearUtilisation = 1052;
constexpr int32_t MaxUtilisation = 1053;
constexpr int32_t MaxAnchorTension = 1054;
constexpr int32_t GroupTension = 1055;
constexpr int32_t MaxAnchorShear = 1056;
constexpr int32_t PryoutVSd = 1057;
// Base id of the block of eight values of edge c1, c2, c3, c4.
constexpr int32_t EdgeBlock[4] = {950, 1000, 1008, 1016};
} // namespace rid

// The nine checks of one case. Reads the case and the product, writes through the sink.
class TDesignChecks {
public:
    TDesignChecks(const TCalcCase& data, const TCalcProduct& product, TCalcResultSink& results);

    // Sets 1053 to 0 and runs the nine checks in their order. A value read by the checks that
    // is not a finite number fails the case before anything is written.
    void Calculate();

    void CheckSteelTension();
    void CheckPullOut();
    void CheckConeFailure();
    void CheckSplitting();
    void CheckSteelShear();
    void CheckLeverArm();
    void CheckPryOut();
    void CheckConcreteEdge();
    void CheckInteraction();

    double ConeUtilisationStandard(int k);
    double ConeUtilisationBonded(int k);
    double ConeUtilisationWzq(int k);
    double SplittingUtilisationStandard(int k);
    double SplittingUtilisationBonded(int k);
    double PryOutUtilisation(int k);
    double EdgeUtilisation(int k);

    // Evaluates combinations 0, 1, 2, then the governing one again; MaxAbs3 of the three.
    static double EvaluateThreeCombinations(const std::function<double(int)>& evaluate);

private:
    const TCalcCase& Data;
    const TCalcProduct& Product;
    TCalcResultSink& Results;

    double Get(int32_t id) { return Results.GetResult(id); }
    void CheckInputsFinite() const;
    void Put(int32_t id, double value);
    void RaiseMax(double utilisation);
    double SelectPulloutResistance();
    double GoverningTension();
    double GoverningShear();
    double SmallestEdgeDistance() const;
    double PsiReN() const;
    // Writes the tension points of k, reads them back and answers e_N.
    TPoint2D WriteTensionPoints(int k);
    double ConeUtilisationFamily(int k, bool wzq);
    double ConeResult();
    // (s_sp, c_sp): the alternative set when loads 40 is set and both values are above 0.
    std::pair<double, double> SplittingCriticalValues();
    double SplittingUtilisationFamily(int k, bool bonded);
};

} // namespace quelvo::calc
