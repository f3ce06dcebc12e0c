/*
 * Combines two per-level factors into one multiplier: an array kept in the game progress and a
 * list supplied by the analytics configuration. The constructor loads both, and lookups then only
 * index what is in memory. SetMultiplayers replaces the progress-backed half and writes it back at
 * once, while the configured half is not changed after construction. Anything absent, unreadable
 * or zero ends as a neutral 1, so callers can multiply without testing.
 */
#include "game/finance/level_finance_multiplayer.h"

#include <exception>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "foundation/serialization/base_game_progress.h"
#include "foundation/serialization/binary_object_data.h"
#include "game/context/cargo_analytics.h"
#include "game/context/cargo_game_context.h"
#include "shell/context/base_level_player.h"

void LevelFinanceMultiplayer::Create(CargoGameContext& context,
                                     std::shared_ptr<LevelFinanceMultiplayer>& m) {
    if (context.LevelMultiplayers())
        throw engine::InvalidOperationException(
            "Cannot create LevelFinanceMultiplayer for the same context more than once.");
    m = std::make_shared<LevelFinanceMultiplayer>(context);
}

const std::shared_ptr<LevelFinanceMultiplayer>& LevelFinanceMultiplayer::Get(
    const AGameContext& context) {
    const auto* cargo = dynamic_cast<const CargoGameContext*>(&context);
    if (!cargo) engine::detail::ThrowInvalidCast();
    return cargo->LevelMultiplayers();
}

const std::shared_ptr<LevelFinanceMultiplayer>& LevelFinanceMultiplayer::Get(
    const LevelPlayer& player) {
    const engine::Ref<BaseGameContext<>>& context = player.GameContext();
    const auto* game = dynamic_cast<const AGameContext*>(context.Get());
    if (!game) engine::ThrowNullReference();
    return Get(*game);
}

LevelFinanceMultiplayer::LevelFinanceMultiplayer(CargoGameContext& context) : _context(&context) {
    if (const auto progress = context.GameProgressValue()) {
        const engine::Array<uint8_t>* bytes = progress->GetBytes(c_saveKey);
        if (bytes && !bytes->IsNull() && bytes->Length() > 0) {
            BinaryObjectData data;
            data.data = *bytes;
            try {
                const engine::Any value = BinaryDeserializer::Instance().DeserializeWhole(
                    data, engine::TypeOf<engine::Array<float>>());
                // A value of none leaves the array null, which GetSafe turns into 1 for every
                // level.
                if (!value.IsNone()) _multiplayers = value.Get<engine::Array<float>>();
            } catch (const std::exception& error) {
                // The bytes stay as they are until the street writes the array again.
                engine::Debug::LogError(std::string("The saved house multipliers \"") + c_saveKey +
                                        "\" cannot be read: " + error.what());
                _multiplayers = nullptr;
            }
        }
    }
    _remoteMultiplayers = CargoAnalytics::Get(context)->homeEconomyScales.Value();
}

// Outside a house this relies on the last opened id giving a negative level, which GetForLevel
// maps to 1.
float LevelFinanceMultiplayer::GetCurrent() const {
    if (!_context) return 1.0f;
    return GetForLevel(GameContextWithAnalytics::LastOpenedId(*_context).Level());
}

float LevelFinanceMultiplayer::GetForLevel(int32_t level) const {
    if (level < 0) return 1.0f;
    const float a = GetSafe(_multiplayers, level, 1.0f);
    const float b = GetSafe(_remoteMultiplayers, level, 1.0f);
    const float product = a * b;
    // With a local 2 and no remote entry the result is 2 * 1 = 2; with a local 0 and a remote 1.5
    // the product 0 becomes 1, so an unset entry cannot wipe out prices or incomes.
    return product == 0.0f ? 1.0f : product;
}

void LevelFinanceMultiplayer::SetMultiplayers(const engine::Array<float>& values) {
    // Must run before the assignment, since it compares against the stored array; it spares a
    // progress save when nothing changed.
    if (IsTheSame(values)) return;
    // Memory is updated before the context and progress are tested, so the new values count even
    // when they cannot be saved.
    _multiplayers = values;
    if (!_context) return;
    const auto progress = _context->GameProgressValue();
    if (!progress) return;
    const BinaryObjectData data = BinaryObjectData::Of(_multiplayers);
    progress->SetBytes(c_saveKey, data.data);
    _context->SaveProgress();
}

bool LevelFinanceMultiplayer::IsTheSame(const engine::Array<float>& values) const {
    // Two null arrays also count as different, so the indexing below has two arrays of equal
    // length.
    if (_multiplayers.IsNull() || values.IsNull() || _multiplayers.Length() != values.Length())
        return false;
    for (int32_t i = 0; i < values.Length(); ++i)
        if (_multiplayers[i] != values[i]) return false;
    return true;
}
