/*
 * Runs the preference store against real files in temporary folders, checking both the values it
 * returns and the bytes it leaves on disk. The store is static and follows the current persistent
 * data path, so each test sets up its folder before the first access. Decoding the file directly
 * shows what was written, independently of the values held in memory.
 */
#include "engine/prefs/player_prefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/files/temporary_folder.h"

namespace {

using engine::PlayerPrefs;

TEST(PlayerPrefs, ValuesAreTypedAndSurviveAReadOfTheFile) {
    engine::TemporaryPersistentFolder folder("/tmp", "prefs_test");
    EXPECT_FALSE(PlayerPrefs::HasKey("VibrationEnabled"));
    EXPECT_EQ(PlayerPrefs::GetInt("VibrationEnabled", 1), 1);
    PlayerPrefs::SetInt("VibrationEnabled", 0);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("save_overridedRemoteSet", "{\"a\": 1}");
    // The key exists but holds an int, so the float getter falls back to its default instead of
    // converting.
    EXPECT_EQ(PlayerPrefs::GetFloat("VibrationEnabled", 7.0f), 7.0f) << "another kind";

    // No save call comes before this read; the setters alone have already brought the file up to
    // date.
    const auto bytes = engine::Files::ReadAllBytes(PlayerPrefs::FilePath());
    const auto entries = PlayerPrefs::Decode(bytes);
    ASSERT_EQ(entries.size(), 3u);
    // Entries keep the order in which they were set. Sorted by key, "save_overridedRemoteSet"
    // would come before "volume".
    EXPECT_EQ(entries[0].key, "VibrationEnabled");
    EXPECT_EQ(entries[0].intValue, 0);
    EXPECT_EQ(entries[1].floatValue, 0.25f);
    EXPECT_EQ(entries[2].text, "{\"a\": 1}");

    {
        // Another folder reads its own file; coming back reads this one again.
        engine::TemporaryPersistentFolder other("/tmp", "prefs_test");
        EXPECT_FALSE(PlayerPrefs::HasKey("VibrationEnabled"));
    }
    engine::Files::SetPersistentDataPath(folder.Path());
    // The default of 1 differs from the stored 0, so a 0 can only come from the file.
    EXPECT_EQ(PlayerPrefs::GetInt("VibrationEnabled", 1), 0);
    PlayerPrefs::DeleteKey("volume");
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
    EXPECT_EQ(PlayerPrefs::Decode(engine::Files::ReadAllBytes(PlayerPrefs::FilePath())).size(), 2u);
}

TEST(PlayerPrefs, DamagedFilesAreRefusedAndReadAsEmpty) {
    engine::TemporaryPersistentFolder folder("/tmp", "prefs_test");
    std::vector<PlayerPrefs::Entry> entries(1);
    entries[0].key = "name";
    entries[0].kind = PlayerPrefs::Entry::Kind::String;
    entries[0].text = "value";
    const std::vector<uint8_t> good = PlayerPrefs::Encode(entries);
    ASSERT_EQ(PlayerPrefs::Decode(good).size(), 1u);

    std::vector<std::vector<uint8_t>> bad;
    // Every proper prefix is tried, starting with the empty one, so no cut-off point may pass as a
    // shorter valid file.
    for (size_t cut = 0; cut < good.size(); ++cut)
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    auto extra = good;
    extra.push_back(0);
    bad.push_back(extra);
    auto hugeCount = good;
    // These edits use fixed offsets into the encoded bytes, so a change of the format must move
    // them too.
    hugeCount[5] = 0xFF;
    hugeCount[8] = 0x7F;
    bad.push_back(hugeCount);
    auto unknownKind = good;
    unknownKind[9] = 9;
    bad.push_back(unknownKind);
    for (const auto& bytes : bad)
        EXPECT_THROW(PlayerPrefs::Decode(bytes), engine::FormatException) << bytes.size();

    engine::Files::WriteAtomically(PlayerPrefs::FilePath(), hugeCount);
    // Capture has to begin before the first getter, because that call reads the damaged file and
    // logs the message.
    engine::LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetString("name", "none"), "none");
    EXPECT_TRUE(log.Contains("cannot be read"));
    PlayerPrefs::SetInt("VibrationEnabled", 1);
    // Setting a value after the failed read replaces the damaged file with a readable one holding
    // just that entry.
    EXPECT_EQ(PlayerPrefs::Decode(engine::Files::ReadAllBytes(PlayerPrefs::FilePath())).size(), 1u);
}

}  // namespace
