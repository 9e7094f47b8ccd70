#pragma once

// Window measures are given in twips: 1440 to the inch, 15 to a logical
// pixel at 96 dpi. Qt's device-independent pixels carry the same sizes onto
// high-DPI screens. This is the one place that converts between the two.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace twips {

inline constexpr int PerPixel = 15;

// Rounds to the nearest pixel (halves away from zero).
constexpr int toPixels(int twips)
{
    return twips >= 0 ? (twips + PerPixel / 2) / PerPixel : -((-twips + PerPixel / 2) / PerPixel);
}

constexpr int fromPixels(int pixels)
{
    return pixels * PerPixel;
}

inline QRect toPixels(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace twips
