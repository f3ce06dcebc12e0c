// Reading a level's records into components, and damaged records.
#include <gtest/gtest.h>

#include "level/runtime/piece_component.h"
#include "level_fixtures.h"

namespace {

using fixtures::Probe;

// A map whose flags outnumber its slots, as damaged stored data may have it.
class DamagedMap : public Piece::LevelComponentMap {
public:
    // Adds a flag without a slot, which the map's own operations would keep in step; the subclass
    // is needed to reach the member.
    void AddStrayFlag() { _existences.Add(true); }
};

class LevelLoad : public fixtures::LevelTest, public ::testing::Test {
protected:
    // The error LoadComponents raises for `level`, as "<kind>: <message>".
    std::string LoadError(const engine::Ref<Piece>& level) {
        // Exceptions of other types are not caught and fail the calling test.
        try {
            NewPlayer()->LoadComponents(nullptr, level);
        } catch (const engine::InvalidCastException& error) {
            return std::string("cast: ") + error.what();
        } catch (const engine::FormatException& error) {
            return std::string("format: ") + error.what();
        }
        return "no error";
    }
};

}  // namespace

TEST_F(LevelLoad, LoadsEveryRecordBeforeAnyStarts) {
    fixtures::PieceBuilder piece;
    // Added in descending order, so the ascending result shows that keys decide the order, not
    // insertion.
    piece.Add<Probe>(2, fixtures::MakeProbe("two")).Add<Probe>(0, fixtures::MakeProbe("zero"));
    const engine::Ref<LevelPlayer> player = NewPlayer();
    const auto components = player->LoadComponents(nullptr, piece.Build());
    ASSERT_EQ(components->Count(), 2);
    std::vector<int32_t> keys;
    for (const auto& entry : *components) keys.push_back(entry.key);
    EXPECT_EQ(keys, (std::vector<int32_t>{0, 2})) << "ascending key order";
    EXPECT_EQ(std::dynamic_pointer_cast<Probe::Data>(components->At(2))->label, "two");
    // Loading calls Load on each component in key order and starts none, so a component's Load
    // cannot count on another having started.
    EXPECT_EQ(fixtures::Log().loads, (std::vector<std::string>{"zero", "two"}));
    EXPECT_TRUE(fixtures::Log().starts.empty());

    EXPECT_EQ(player->LoadComponents(nullptr, {}), nullptr) << "no piece";
    // No piece gives a null result, but a piece without a map gives an empty one, and loading
    // stores a new map in the piece itself.
    const engine::Ref<Piece> bare = engine::Object::Create<Piece>();
    EXPECT_EQ(player->LoadComponents(nullptr, bare)->Count(), 0);
    EXPECT_NE(bare->StoredComponents(), nullptr) << "a piece without map receives an empty one";
}

TEST_F(LevelLoad, DamagedRecordsFailWithThePieceAndTheKey) {
    // Makes a new record on each call, so that damaging one case leaves the others whole.
    auto good = [] {
        return LevelComponentData::Write(ComponentDefinitions::Get<Probe>(),
                                         fixtures::MakeProbe("ok")->Boxed());
    };
    // The sound record under 0 comes first, and the gap up to 4 shows that the error names the key
    // and not the position, which would be 1.
    auto piece = [&](std::shared_ptr<LevelComponentData> bad) {
        auto map = std::make_shared<Piece::LevelComponentMap>();
        map->SetElementAt(0, good());
        map->SetElementAt(4, std::move(bad));
        engine::Ref<Level> level = engine::Object::Create<Level>();
        level->SetName("house");
        level->SetComponents(map);
        return level;
    };

    auto truncated = good();
    // Only the first six bytes remain, so the data ends before the object is complete.
    truncated->data.data = truncated->data.data.Resized(6);
    auto badTag = good();
    badTag->data.data[0] = 21;  // an engine object without a table entry
    auto noDefinition = good();
    noDefinition->definition = nullptr;
    auto empty = good();
    // Reading such a record by itself gives null; the loader turns that into an error because a
    // key in the map must lead to a component.
    empty->data.data = {0};
    auto foreign = good();
    // The bytes still hold a probe, but the definition names Settings, which is no component, so
    // this is the one case that ends in a cast error.
    foreign->definition = engine::Object::Create<fixtures::SettingsDefinition>();

    const std::string prefix = "Level \"house\": the component record under key 4";
    const struct {
        std::shared_ptr<LevelComponentData> record;
        std::string error;
    } cases[] = {
        {truncated, "format: " + prefix + " (Probe) cannot be read: "},
        {badTag, "format: " + prefix + " (Probe) cannot be read: "},
        {noDefinition, "format: " + prefix + " cannot be read: it names no definition"},
        {empty, "format: " + prefix + " (Probe) cannot be read: it holds no object"},
        {nullptr, "format: " + prefix + " cannot be read: there is no record"},
        {foreign, "cast: " + prefix + " is not a component."},
    };
    for (const auto& c : cases) {
        const std::string error = LoadError(piece(c.record));
        // Compares only as much as the case states, since the reader's own words follow in the
        // first two; a mismatch prints the whole message.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }

    auto damaged = std::make_shared<DamagedMap>();
    damaged->SetElementAt(0, good());
    // The record under 0 is sound, yet the whole map is refused, so the message names the piece
    // and no key.
    damaged->AddStrayFlag();
    engine::Ref<Piece> room = engine::Object::Create<Piece>();
    room->SetName("room");
    room->SetComponents(damaged);
    EXPECT_EQ(LoadError(room), "format: Piece \"room\": the component map is damaged.");
}

TEST_F(LevelLoad, APieceThatEmbedsItselfFails) {
    engine::Ref<Piece> loop = engine::Object::Create<Piece>();
    loop->SetName("loop");
    auto embed = std::make_shared<PieceComponent::Data>();
    // Must be set before Write, which stores the reference in the record; the piece then holds a
    // component that embeds that same piece.
    embed->piece = loop;
    auto map = std::make_shared<Piece::LevelComponentMap>();
    map->SetElementAt(
        0, LevelComponentData::Write(ComponentDefinitions::Get<PieceComponent>(), embed->Boxed()));
    loop->SetComponents(map);
    // Loading has to notice the piece inside itself and stop with an error instead of nesting
    // without end.
    EXPECT_EQ(LoadError(loop), "format: Piece \"loop\" embeds itself.");
}
