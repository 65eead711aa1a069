/*
 * Routes matrix messages to a log and a dialog hook, and implements TMatrix's storage, product and
 * solver. ShowMatrixMessage always writes to the log but calls the hook only at render depth 0,
 * which TMatrixRenderScope objects raise and lower on their own thread. Solve factorises Self in
 * place, records equation swaps in a permutation matrix, and reuses Multiply to reorder B before
 * substitution.
 */
#include "geometry/DoubleMatrix.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

TMatrixMessageHook& MessageHook() {
    // Both hooks are function-local statics constructed on first use. The dialog hook starts
    // empty, so until the program sets one, messages reach only the log.
    static TMatrixMessageHook hook;
    return hook;
}

TMatrixMessageHook& MessageLog() {
    static TMatrixMessageHook log = [](const std::string& Text) {
        std::fprintf(stderr, "%s\n", Text.c_str());
    };
    return log;
}

// Being thread_local, a render scope on one thread does not hold back messages raised on another.
thread_local int RenderDepth = 0;

} // namespace

TMatrixMessageHook SetMatrixMessageHook(TMatrixMessageHook Hook) {
    return std::exchange(MessageHook(), std::move(Hook));
}

TMatrixMessageHook SetMatrixMessageLog(TMatrixMessageHook Log) {
    return std::exchange(MessageLog(), std::move(Log));
}

void ShowMatrixMessage(const std::string& Text) {
    if (MessageLog()) MessageLog()(Text);
    if (RenderDepth == 0 && MessageHook()) MessageHook()(Text);
}

TMatrixRenderScope::TMatrixRenderScope() {
    ++RenderDepth;
}

TMatrixRenderScope::~TMatrixRenderScope() {
    --RenderDepth;
}

bool TMatrixRenderScope::Active() {
    return RenderDepth > 0;
}

TMatrix::TMatrix(int32_t ARows, int32_t ACols) {
    Resize(ARows, ACols);
}

double TMatrix::GetItem(int32_t Row, int32_t Col) const {
    if (Row < 1 || Row > Rows || Col < 1 || Col > Cols) return 0;
    return Items[Row - 1][Col - 1];
}

void TMatrix::SetItem(int32_t Row, int32_t Col, double Value) {
    if (Row < 1 || Row > Rows || Col < 1 || Col > Cols) return;
    Items[Row - 1][Col - 1] = Value;
}

void TMatrix::Fill(double Value) {
    for (auto& row : Items)
        for (double& v : row) v = Value;
}

void TMatrix::Resize(int32_t ARows, int32_t ACols) {
    Rows = ARows < 0 ? 0 : ARows;
    Cols = ACols < 0 ? 0 : ACols;
    Items.assign(static_cast<size_t>(Rows), std::vector<double>(static_cast<size_t>(Cols), 0.0));
}

void TMatrix::Assign(const TMatrix& Source) {
    Rows = Source.Rows;
    Cols = Source.Cols;
    Items = Source.Items;
}

bool TMatrix::Multiply(const TMatrix& A, const TMatrix& B) {
    if (B.Cols != A.Rows) {
        ShowMatrixMessage(SMatricesNotMultipliable);
        return false;
    }
    // A or B may be Self: compute into a temporary first.
    std::vector<std::vector<double>> r(static_cast<size_t>(B.Rows),
                                       std::vector<double>(static_cast<size_t>(A.Cols), 0.0));
    for (int32_t i = 0; i < B.Rows; ++i)
        for (int32_t j = 0; j < A.Cols; ++j) {
            double s = 0;
            for (int32_t k = 0; k < B.Cols; ++k) s += B.Items[i][k] * A.Items[k][j];
            r[i][j] = s;
        }
    Rows = B.Rows;
    Cols = A.Cols;
    Items = std::move(r);
    return true;
}

void TMatrix::Solve(const TMatrix& B, TMatrix& X) {
    if (Cols != Rows || B.Cols != Cols) throw EMatrixMathError(SMatrixNotSquare);
    const int32_t n = Rows;
    auto& a = Items; // a[k][i]: coefficient of variable k in equation i (0-based)
    TMatrix P(n, n);
    for (int32_t i = 0; i < n; ++i) P.Items[i][i] = 1;
    auto zeroPivot = [](int32_t step) {
        ShowMatrixMessage(std::to_string(step));
        throw EMatrixMathError(SZeroDiagonal);
    };
    for (int32_t m = 0; m < n - 1; ++m) {
        int32_t j = m;
        for (int32_t e = m + 1; e < n; ++e)
            if (std::fabs(a[m][e]) > std::fabs(a[m][j])) j = e;
        if (j != m) {
            for (int32_t k = 0; k < n; ++k) {
                std::swap(a[k][j], a[k][m]);
                std::swap(P.Items[k][j], P.Items[k][m]);
            }
        }
        if (a[m][m] == 0) zeroPivot(m + 1);
        for (int32_t i = m + 1; i < n; ++i) {
            // The multiplier is stored where the eliminated coefficient was, so a[k][i] with k < i
            // ends up holding multipliers and k >= i the reduced coefficients.
            const double r = a[m][i] / a[m][m];
            a[m][i] = r;
            for (int32_t k = m + 1; k < n; ++k) a[k][i] -= r * a[k][m];
        }
    }
    if (n > 0 && a[n - 1][n - 1] == 0) zeroPivot(n);
    TMatrix E(0, 0);
    // E = B * P puts B's entries into the swapped equation order, matching the rows of the
    // factorised system.
    E.Multiply(P, B);
    std::vector<double> d(static_cast<size_t>(n), 0.0);
    for (int32_t i = 0; i < n; ++i) {
        double s = E.Items[0][i];
        // This is the forward pass with the stored multipliers, which yields the right-hand side
        // of the reduced system.
        for (int32_t k = 0; k < i; ++k) s -= d[k] * a[k][i];
        d[i] = s;
    }
    X.Resize(1, n);
    for (int32_t i = n - 1; i >= 0; --i) {
        double s = d[i];
        // Back substitution divides by pivots that the zero checks above have proven non-zero.
        for (int32_t k = i + 1; k < n; ++k) s -= X.Items[0][k] * a[k][i];
        X.Items[0][i] = s / a[i][i];
    }
}
