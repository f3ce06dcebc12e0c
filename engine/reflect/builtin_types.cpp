// The engine's own value types, registered at start-up because they carry no block of their own.
// The field names and their order are the stored form; the integer vectors keep their fields
// out of storage (they are written with no field and read back as zero).
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/math/gradient.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/reflect.h"

namespace engine {

// Each struct named here also has a TypeStorage instantiation at the end, so a type added to one
// list belongs in the other as well.
void RegisterBuiltinTypes() {
    REFLECT_EXTERNAL_STRUCT(Vector2, x, y);
    REFLECT_EXTERNAL_STRUCT(Vector3, x, y, z);
    REFLECT_EXTERNAL_STRUCT(Vector4, x, y, z, w);
    REFLECT_EXTERNAL_STRUCT(Quaternion, x, y, z, w);
    // The first digit runs fastest: m10 is the second value and m01 the fifth. Listing m00, m01,
    // m02 instead would transpose matrices that are already stored.
    REFLECT_EXTERNAL_STRUCT(Matrix4x4, m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32,
                            m03, m13, m23, m33);
    REFLECT_EXTERNAL_STRUCT(Color, r, g, b, a);
    REFLECT_EXTERNAL_STRUCT(Color32, r, g, b, a);
    REFLECT_EXTERNAL_STRUCT(GradientColorKey, color, time);
    REFLECT_EXTERNAL_STRUCT(GradientAlphaKey, alpha, time);
    // PRIVATE is what keeps these fields out of storage: a stored (3, 4) comes back as (0, 0).
    // Removing it would change the stored form.
    REFLECT_EXTERNAL_STRUCT(Vector2Int, PRIVATE(x), PRIVATE(y));
    REFLECT_EXTERNAL_STRUCT(Vector3Int, PRIVATE(x), PRIVATE(y), PRIVATE(z));
    REFLECT_EXTERNAL_STRUCT(Pose, position, rotation);
    REFLECT_EXTERNAL_STRUCT(Bounds, center, extents);
    REFLECT_EXTERNAL_STRUCT(Rect, x, y, width, height);
}

}  // namespace engine

namespace engine::detail {

// Explicit instantiations generate the members of TypeStorage for each listed type here. A program
// may contain only one such definition per type, so do not repeat these in another source file.
// They sit in engine::detail because an unqualified template name must be instantiated in its own
// namespace.
template struct TypeStorage<bool>;
template struct TypeStorage<uint8_t>;
template struct TypeStorage<int16_t>;
template struct TypeStorage<uint16_t>;
template struct TypeStorage<int32_t>;
template struct TypeStorage<uint32_t>;
template struct TypeStorage<int64_t>;
template struct TypeStorage<uint64_t>;
template struct TypeStorage<float>;
template struct TypeStorage<double>;
template struct TypeStorage<std::string>;
template struct TypeStorage<Any>;
template struct TypeStorage<Vector2>;
template struct TypeStorage<Vector3>;
template struct TypeStorage<Vector4>;
template struct TypeStorage<Vector2Int>;
template struct TypeStorage<Vector3Int>;
template struct TypeStorage<Quaternion>;
template struct TypeStorage<Matrix4x4>;
template struct TypeStorage<Color>;
template struct TypeStorage<Color32>;
template struct TypeStorage<Pose>;
template struct TypeStorage<Bounds>;
template struct TypeStorage<Rect>;
template struct TypeStorage<GradientColorKey>;
template struct TypeStorage<GradientAlphaKey>;
// Each Ref is a separate type to the template, whatever the inheritance between the classes: the
// Ref<Component> line does not cover Ref<Behaviour> or Ref<Transform>.
template struct TypeStorage<Ref<Object>>;
template struct TypeStorage<Ref<GameObject>>;
template struct TypeStorage<Ref<Component>>;
template struct TypeStorage<Ref<Behaviour>>;
template struct TypeStorage<Ref<Transform>>;

}  // namespace engine::detail
