/*
 * Registers the reflected data assets and defines a reference's text form and a script that logs
 * its integer entry.
 */
#include "foundation/serialization/data_assets.h"

#include "engine/core/log.h"

REFLECT_DEFINE(_Data)
REFLECT_DEFINE(DataFloat)
REFLECT_DEFINE(DataInt)
REFLECT_DEFINE(DataString)
REFLECT_DEFINE(DataRef)
REFLECT_DEFINE(SettingDataHolder)
REFLECT_DEFINE(SomeScript)

std::string DataRef::ToString() const {
    // Must come first: the next line reaches through the table reference.
    if (!IsValid()) return "NULL DATA!!";
    return _data->Name() + " : " + std::to_string(_index);
}

void SomeScript::Start() {
    if (!someData)
        throw engine::NullReferenceException(
            "Object reference not set to an instance of an object.");
    engine::Debug::Log(std::to_string(someData->GetValue<int32_t>()));
}
