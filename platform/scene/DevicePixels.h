#pragma once
// Logical and device pixels of a scene view (free of the window toolkit).
//
// A view is measured in logical pixels: its size, the mouse, the projection between scene and
// window, the hit test and the rubber bands all work in them. On a screen with a device pixel
// ratio above 1 (a desktop scaled to 150 % or 200 %) the view's frame buffer has more pixels
// than that: the calls that address the frame buffer's pixels themselves (the viewport, the
// scissor box, a depth read) take device pixels, and line widths are widened so that a line is
// as thick on the screen as at ratio 1.

#include <cstdint>

// The ratio as the scene takes it: one that is not a finite number above 0 counts as 1.
double SceneDevicePixelRatio(double Ratio);

// The device pixels of a logical length, rounded half up, as the window system sizes a view's
// frame buffer; never below 0.
int32_t DeviceLength(int32_t Logical, double Ratio);

// A rectangle of device pixels from the frame buffer's lower left corner.
struct TDeviceRect {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const TDeviceRect&) const = default;
};

// The viewport of a view of W x H logical pixels: its whole frame buffer.
TDeviceRect DeviceViewport(int32_t W, int32_t H, double Ratio);

// The device pixels that cover a rectangle of logical pixels (from the lower left corner, Right
// and Top exclusive): the box of a scissor test, which must not cut off what is drawn inside
// the logical rectangle.
TDeviceRect DeviceRectCovering(int32_t Left, int32_t Bottom, int32_t Right, int32_t Top, double Ratio);

// The device pixel (column, row from the lower left corner) under a point given in logical
// window coordinates from the lower left corner.
struct TDevicePixel {
    int32_t X = 0, Y = 0;
    bool operator==(const TDevicePixel&) const = default;
};
TDevicePixel DevicePixelAt(double X, double Y, double Ratio);

// The width in device pixels of a line (or point) given in logical pixels.
float DeviceLineWidth(float Logical, double Ratio);
