/*
 * Answers containment and overlap queries by comparing rectangle edges, first turning inside-out
 * rectangles the right way round in a copy when the caller allows it.
 */
#include "engine/math/rect.h"

#include "engine/math/format.h"

namespace engine {

namespace {

// The same area with a non-negative size.
Rect OrderMinMax(Rect rect) {
    if (rect.width < 0.0f) {
        // The corner moves before the width changes sign: x 5 with width -3 becomes x 2 with width
        // 3, the same span.
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0.0f) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

}  // namespace

bool Rect::Contains(const Vector2& point, bool allowInverse) const {
    const Rect r = allowInverse ? OrderMinMax(*this) : *this;
    // Without allowInverse, a negative size puts the maximum edge below the minimum, so no point
    // passes.
    return point.x >= r.XMin() && point.x < r.XMax() && point.y >= r.YMin() && point.y < r.YMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
    const Rect a = allowInverse ? OrderMinMax(*this) : *this;
    const Rect b = allowInverse ? OrderMinMax(other) : other;
    return b.XMax() > a.XMin() && b.XMin() < a.XMax() && b.YMax() > a.YMin() && b.YMin() < a.YMax();
}

std::string Rect::ToString() const {
    return Concat({"(x:", FormatFixed(x, 2), ", y:", FormatFixed(y, 2),
                   ", width:", FormatFixed(width, 2), ", height:", FormatFixed(height, 2), ")"});
}

}  // namespace engine
