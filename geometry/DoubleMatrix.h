#pragma once
// Small dynamic matrix of doubles with 1-based accessors, a product and a solver of linear
// equations by Gaussian elimination with row pivoting.
//
// Messages go through a hook that the program points at its message dialog. While a render is
// under way (TMatrixRenderScope) the hook is not called: the message is only logged, so that no
// dialog opens inside a paint. Arithmetic failures are thrown as EMatrixMathError.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The math error of the solver.
class EMatrixMathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* SMatricesNotMultipliable = "Diese Matrizen können nicht multipliziert werden";
inline constexpr const char* SZeroDiagonal = "Null-Wert in der Matrixdiagonalen";
inline constexpr const char* SMatrixNotSquare = "Matrix Not Square.";

using TMatrixMessageHook = std::function<void(const std::string& Text)>;
// Sets the hook that shows a matrix message (empty: messages are only logged). Returns the old one.
TMatrixMessageHook SetMatrixMessageHook(TMatrixMessageHook Hook);
// Sets the log that receives every message (default: standard error). Returns the old one.
TMatrixMessageHook SetMatrixMessageLog(TMatrixMessageHook Log);
// Shows Text through the hook, or only logs it while a render scope is open.
void ShowMatrixMessage(const std::string& Text);

// Marks a render in progress for the lifetime of the object (nestable).
class TMatrixRenderScope {
public:
    TMatrixRenderScope();
    ~TMatrixRenderScope();
    TMatrixRenderScope(const TMatrixRenderScope&) = delete;
    TMatrixRenderScope& operator=(const TMatrixRenderScope&) = delete;
    static bool Active();
};

class TMatrix {
public:
    int32_t Rows = 0;
    int32_t Cols = 0;
    // Items[r][c] is the entry of row r + 1, column c + 1.
    std::vector<std::vector<double>> Items;

    TMatrix(int32_t ARows, int32_t ACols);

    // The entry for 1 <= Row <= Rows and 1 <= Col <= Cols, otherwise 0.
    double GetItem(int32_t Row, int32_t Col) const;
    // Stores within the same bounds, otherwise does nothing.
    void SetItem(int32_t Row, int32_t Col, double Value);
    void Fill(double Value);
    // New dimensions (negative counts as 0), every entry 0.
    void Resize(int32_t ARows, int32_t ACols);
    void Assign(const TMatrix& Source);
    // Self := B * A (Rows = B.Rows, Cols = A.Cols). When B.Cols != A.Rows the message is shown
    // and Self stays unchanged; the result tells which happened.
    bool Multiply(const TMatrix& A, const TMatrix& B);
    // Solves sum_k X[k] * Self[k][i] = B[i] (i = 1..n) for the 1 x n row vector X. Self is
    // overwritten by the elimination. Throws EMatrixMathError when Self is not square or B does
    // not fit ("Matrix Not Square."), and after showing the step number when a pivot is 0.
    void Solve(const TMatrix& B, TMatrix& X);
};
