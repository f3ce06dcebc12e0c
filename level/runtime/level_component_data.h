// One stored component record of a level piece: the component's data object in the tagged
// binary format, and the definition asset that names the class the bytes are read as.
#pragma once
#include <memory>

#include "engine/base/errors.h"
#include "engine/core/any.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "foundation/serialization/binary_object_data.h"
#include "level/runtime/component_definition.h"

class LevelComponentData {
public:
    /// The component's data object, bytes and engine-object table.
    BinaryObjectData data;
    /// The definition whose DataType the bytes are read as.
    engine::Ref<ComponentDefinition<>> definition;

    /// A fresh object of the definition's data type read from `data`; none when the bytes hold
    /// an absent value. NullReferenceException without a definition; the reader's errors for
    /// damaged bytes.
    engine::Any GetObject() const;
    /// GetObject as a component of class T: none for an absent value; InvalidCastException when
    /// the object read is not a T.
    template <class T>
    std::shared_ptr<T> GetObject() const {
        std::shared_ptr<BaseComponent> component = ReadComponent();
        if (!component) return nullptr;
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(component);
        if (!typed) engine::detail::ThrowInvalidCast();
        return typed;
    }

    /// A record of `definition` holding `component`, a value of its data type (boxed in its
    /// slot form), written in the tagged format.
    static std::shared_ptr<LevelComponentData> Write(
        const engine::Ref<ComponentDefinition<>>& definition, const engine::Any& component);

    REFLECT(LevelComponentData, data, definition)

private:
    // The object read as a BaseComponent; InvalidCastException when the definition's data type
    // is not one.
    std::shared_ptr<BaseComponent> ReadComponent() const;
};
