#include "services/analytics/analytics_references.h"

#include <string_view>
#include <typeinfo>

#include "engine/core/text_parse.h"
#include "engine/sdk/remote_config.h"
#include "engine/sdk/services.h"

REFLECT_DEFINE(AnalyticsReferences)
REFLECT_DEFINE(AnalyticsEvent)
REFLECT_DEFINE(IntRemoveVariable)
REFLECT_DEFINE(FloatRemoteVariable)
REFLECT_DEFINE(StringRemoteVariable)
REFLECT_DEFINE(IntArrayRemoteVariable)
REFLECT_DEFINE(FloatArrayRemoteVariable)

namespace {

/// How deep OnEnable looks into nested records for event records.
constexpr int kMaxRecordDepth = 8;

void BindRecords(const engine::Type& type, void* record,
                 const engine::Ref<AnalyticsReferences>& asset, int depth);

/// Binds the value in `slot` of type `type` when it is an event record, or the event records
/// inside it when it is a record or a list or array of them.
void BindValue(const engine::Type& type, void* slot, const engine::Ref<AnalyticsReferences>& asset,
               int depth) {
    if (&type == &engine::TypeOf<AnalyticsEvent>()) {
        auto& event = *static_cast<AnalyticsEvent*>(slot);
        if (!event.analytics) event.analytics = asset;
        return;
    }
    if (depth >= kMaxRecordDepth) return;
    if (type.Kind() == engine::TypeKind::Struct) {
        BindRecords(type, slot, asset, depth + 1);
    } else if ((type.Kind() == engine::TypeKind::List || type.Kind() == engine::TypeKind::Array) &&
               type.ElementType()->Kind() == engine::TypeKind::Struct) {
        const engine::SlotOps& ops = type.Slot();
        const int32_t count = ops.count(slot);
        for (int32_t i = 0; i < count; ++i)
            BindValue(*type.ElementType(), ops.element(slot, i), asset, depth + 1);
    }
}

/// Binds every unbound event record among the fields of `record` (of type `type` and its
/// bases) to `asset`.
void BindRecords(const engine::Type& type, void* record,
                 const engine::Ref<AnalyticsReferences>& asset, int depth) {
    for (const engine::Type* level = &type; level && record; level = level->BaseType()) {
        for (const engine::Field& field : level->Fields())
            BindValue(field.FieldType(), field.Address(record), asset, depth);
        if (level->BaseType()) record = level->ToBase(record);
    }
}

/// Whether `variable` must be read (again): the asset's version changed since it was, or the
/// asset was never enabled.
template <class T>
bool NeedsFetch(const AnalyticsEvent& name, const RemoteVariable<T>& variable) {
    const uint8_t version = name.Version();
    return version == 0 || !variable.IsFetched(version);
}

/// The remote text of `name`, when the asset's remote configuration holds one.
bool TryReadText(const AnalyticsEvent& name, std::string& text) {
    engine::sdk::IRemoteConfiguration* config = name.analytics->RemoteConfig();
    return config && config->TryGetString(name.name, text);
}

/// `text` split at every ",", each part parsed by `parse`; a part that does not parse takes
/// the entry of `fallback` at its place, or 0 past its end (or when it is absent).
template <class N, class Parse>
engine::List<N> ParseList(std::string_view text, const engine::List<N>& fallback, Parse parse) {
    engine::List<N> list;
    const int32_t fallbackCount = fallback.IsNull() ? 0 : fallback.Count();
    for (int32_t index = 0;; ++index) {
        const size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        N value{};
        if (!parse(part, value)) value = index < fallbackCount ? fallback[index] : N{};
        list.Add(value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return list;
}

/// The list variable's value: fetched once per asset version, the default for an absent or
/// empty text.
template <class N, class Parse>
engine::List<N> ListValue(const AnalyticsEvent& name, RemoteVariable<engine::List<N>>& variable,
                          Parse parse) {
    if (!name.analytics) return variable.defaultValue;
    if (NeedsFetch(name, variable)) {
        std::string text;
        if (!TryReadText(name, text) || text.empty()) {
            variable.SetValue(variable.defaultValue, name.Version());
        } else {
            variable.SetValue(ParseList<N>(text, variable.defaultValue, parse), name.Version());
        }
    }
    return variable.Value();
}

}  // namespace

uint8_t AnalyticsEvent::Version() const { return analytics ? analytics->Version() : 0; }

void AnalyticsEvent::FireEvent(const AnalyticsParameters& extraProperties,
                               int32_t levelIndex) const {
    if (!analytics) return;
    analytics->Context()->FireAnalyticsEvent(name, extraProperties, levelIndex);
}

void AnalyticsEvent::ShowRewardedAdd(AGameContext::ClaimCallback handleResult) const {
    if (!analytics) {
        handleResult.Invoke(AGameContext::ClaimResult::Failed);
        return;
    }
    analytics->Context()->ClaimReward(name, std::move(handleResult));
}

void AnalyticsReferences::OnEnable() {
    _remoteConfig = &engine::sdk::Services::RemoteConfig();
    if (++_version == 0) _version = 1;
    const engine::Type* type = engine::Type::FindClass(typeid(*this));
    if (type)
        BindRecords(*type, dynamic_cast<void*>(this), engine::Ref<AnalyticsReferences>(this), 0);
}

int32_t IntRemoveVariable::Value() {
    if (!name.analytics) return variable.defaultValue;
    if (NeedsFetch(name, variable)) {
        engine::sdk::IRemoteConfiguration* config = name.analytics->RemoteConfig();
        const int32_t value =
            config ? config->GetInt(name.name, variable.defaultValue) : variable.defaultValue;
        variable.SetValue(value, name.Version());
    }
    return variable.Value();
}

float FloatRemoteVariable::GetValue(float overrideDefault) {
    if (!name.analytics) return overrideDefault;
    if (NeedsFetch(name, variable)) {
        engine::sdk::IRemoteConfiguration* config = name.analytics->RemoteConfig();
        const float value = config ? config->GetFloat(name.name, overrideDefault) : overrideDefault;
        variable.SetValue(value, name.Version());
    }
    return variable.Value();
}

std::string StringRemoteVariable::Value() {
    if (!name.analytics) return variable.defaultValue;
    if (NeedsFetch(name, variable)) {
        engine::sdk::IRemoteConfiguration* config = name.analytics->RemoteConfig();
        std::string value =
            config ? config->GetString(name.name, variable.defaultValue) : variable.defaultValue;
        variable.SetValue(std::move(value), name.Version());
    }
    return variable.Value();
}

engine::List<int32_t> IntArrayRemoteVariable::Value() {
    return ListValue(name, variable, [](std::string_view part, int32_t& value) {
        return engine::TryParseInt32(part, value);
    });
}

engine::List<float> FloatArrayRemoteVariable::Value() {
    return ListValue(name, variable, [](std::string_view part, float& value) {
        return engine::TryParseFloat(part, value);
    });
}
