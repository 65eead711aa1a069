// Logical and device pixels of a scene view.
#include "platform/scene/DevicePixels.h"

#include <cmath>
#include <limits>

namespace {

int32_t ToPixels(double v) {
    // Negative, zero and NaN lengths give 0 (the negated test also catches NaN); larger values
    // saturate at the int32 maximum and otherwise lose their fraction.
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

int32_t ToCoordinate(double v) {
    constexpr double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
    // Clamps symmetrically at plus or minus the int32 maximum; NaN gives 0.
    if (std::isnan(v)) return 0;
    if (v >= limit) return std::numeric_limits<int32_t>::max();
    if (v <= -limit) return -std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

} // namespace

double SceneDevicePixelRatio(double Ratio) {
    return std::isfinite(Ratio) && Ratio > 0 ? Ratio : 1.0;
}

int32_t DeviceLength(int32_t Logical, double Ratio) {
    // Rounds half up: 101 logical pixels at ratio 1.5 are 151.5, giving 152.
    return ToPixels(std::floor(static_cast<double>(Logical) * SceneDevicePixelRatio(Ratio) + 0.5));
}

TDeviceRect DeviceViewport(int32_t W, int32_t H, double Ratio) {
    return {0, 0, DeviceLength(W, Ratio), DeviceLength(H, Ratio)};
}

TDeviceRect DeviceRectCovering(int32_t Left, int32_t Bottom, int32_t Right, int32_t Top, double Ratio) {
    const double r = SceneDevicePixelRatio(Ratio);
    // Floor at the low edges and ceil at the high ones so the box covers every partly touched
    // device pixel: Left 1 and Right 3 at ratio 1.5 give x 1 and width 4.
    const int32_t x0 = ToCoordinate(std::floor(Left * r)), y0 = ToCoordinate(std::floor(Bottom * r));
    const int32_t x1 = ToCoordinate(std::ceil(Right * r)), y1 = ToCoordinate(std::ceil(Top * r));
    return {x0, y0, ToPixels(static_cast<double>(x1) - x0), ToPixels(static_cast<double>(y1) - y0)};
}

TDevicePixel DevicePixelAt(double X, double Y, double Ratio) {
    const double r = SceneDevicePixelRatio(Ratio);
    return {ToCoordinate(std::floor(X * r)), ToCoordinate(std::floor(Y * r))};
}

float DeviceLineWidth(float Logical, double Ratio) {
    return static_cast<float>(Logical * SceneDevicePixelRatio(Ratio));
}
