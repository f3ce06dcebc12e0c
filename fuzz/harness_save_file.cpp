// The save file's read path: the input becomes the save file (and, by the first byte, its
// backup). Whatever the bytes, opening gives a record, readiness follows on the next tick, a
// save of that record reads back equal, and after the save the backup holds a record.
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/files/files.h"
#include "engine/files/temporary_folder.h"
#include "foundation/serialization/base_game_progress.h"
#include "foundation/serialization/binary_object_data.h"
#include "foundation/serialization/game_progress_data.h"
#include "fuzz/harness.h"

namespace {

// Element type of HarnessProgress::results, so that a save nests a list inside a class inside a
// list.
class LevelResult {
public:
    int32_t level = 0;
    float bestTime = 0;
    engine::List<int32_t> stars;
    REFLECT(LevelResult, level, bestTime, stars)
};

// Adds its own fields to those of the base record, including a private one registered through
// SERIALIZED, so both levels of the class pass through the save.
class HarnessProgress : public BaseGameProgress {
public:
    int32_t nextLevel = 0;
    int64_t money = 0;
    std::string playerName;
    engine::List<std::shared_ptr<LevelResult>> results;
    engine::Dictionary<std::string, int32_t> owned;

private:
    bool _tutorialDone = false;
    REFLECT_DERIVED(HarnessProgress, BaseGameProgress, nextLevel, money, playerName, results, owned,
                    SERIALIZED(_tutorialDone))
};

// Counts the readiness calls, which lets the harness demand exactly one.
class Save : public GameProgressData<HarnessProgress> {
public:
    using GameProgressData<HarnessProgress>::GameProgressData;
    void BecomeReady(bool) override { ++ready; }
    int ready = 0;
};

// A fresh folder for this process (in memory when there is such a file system: every input
// saves, and flushes, twice), removed when it ends.
const std::filesystem::path& Folder() {
    static const engine::TemporaryPersistentFolder folder(
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp", "save_fuzz");
    return folder.Path();
}

// Truncates first, so no bytes of an earlier, longer file remain behind the new ones.
void Put(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Gives the record's encoded bytes, which stand in for a field-by-field comparison.
engine::Array<uint8_t> Encode(const std::shared_ptr<HarnessProgress>& record) {
    return BinaryObjectData::Of(record).data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::filesystem::path dir = Folder() / "Progress";
    // Every input ends by saving, so the folder is emptied to keep the previous input's files from
    // being read as this one's.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const uint8_t flags = data[0];
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    // Bit 0 splits the body between save and backup: 9 bytes give 4 to `data` and 5 to `data_bak`.
    // Bit 1 leaves `data` out. Flags 3 therefore write only the second half, as a backup, and
    // flags 2 write neither file.
    const size_t half = (flags & 1) ? length / 2 : length;
    if (!(flags & 2)) Put(dir / "data", body, half);
    if (flags & 1) Put(dir / "data_bak", body + half, length - half);

    RoutineManager routines;
    Save save(routines, GameProgressData<>::kDefaultFilePath);
    // Read before any tick, since the record has to be there as soon as the object is built.
    const std::shared_ptr<HarnessProgress> record = save.ValueUnsafe();
    if (!record) std::abort();
    // A tick of zero length is enough for readiness; both a missing and a repeated call fail the
    // check below.
    routines.Update(0.0f);
    if (save.ready != 1) std::abort();
    save.SaveValue(record);
    // A second object on the same path has to load from disk, so the comparison tests what was
    // written and not what the first object still holds.
    Save reopened(routines, GameProgressData<>::kDefaultFilePath);
    if (!(Encode(reopened.ValueUnsafe()) == Encode(record))) std::abort();
    BinaryObjectData backup;
    // Reads the backup file directly, because opening another Save would not tell which of the two
    // files its record came from.
    const std::vector<uint8_t> backupBytes = engine::Files::ReadAllBytes(save.BackupPath());
    backup.data = engine::Array<uint8_t>(backupBytes.begin(), backupBytes.end());
    // An encoding that reads as no record at all fails here too; the backup must hold an actual
    // one.
    if (BinaryDeserializer::Instance()
            .DeserializeWhole(backup, engine::TypeOf<HarnessProgress>())
            .IsNone())
        std::abort();
    return 0;
}

void FuzzWriteSeeds(const std::filesystem::path& folder) {
    auto record = std::make_shared<HarnessProgress>();
    record->nextLevel = 4;
    record->money = 123456789012;
    record->playerName = "player";
    auto result = std::make_shared<LevelResult>();
    result->level = 2;
    result->bestTime = 31.5f;
    result->stars = {1, 1, 0};
    record->results.Add(result);
    record->owned = {{"sofa", 1}, {"lamp", 3}};
    record->SetInt("audio:Music", -1);
    record->SetFloat("auto gift progress", 0.75f);
    record->SetLong("last_seen", 638000000000000000);
    record->SetString("auto_gift_prize_data:item_id", "chair_2");
    const auto bytes = Encode(record);
    const auto write = [&](const std::string& name, uint8_t flags,
                           const std::vector<uint8_t>& body) {
        std::ofstream out(folder / name, std::ios::binary);
        out.put(static_cast<char>(flags));
        out.write(reinterpret_cast<const char*>(body.data()),
                  static_cast<std::streamsize>(body.size()));
    };
    const std::vector<uint8_t> save(bytes.begin(), bytes.end());
    write("save_only", 0, save);
    std::vector<uint8_t> both = save;
    // Two equal copies make the midpoint fall exactly between them, so each file receives a whole
    // record.
    both.insert(both.end(), save.begin(), save.end());
    write("save_and_backup", 1, both);
    // Same body with flags 3: the first copy is skipped and the second becomes the backup, with no
    // save file present.
    write("backup_only", 3, both);
    std::vector<uint8_t> damaged(save.begin(), save.begin() + static_cast<long>(save.size() / 3));
    damaged.insert(damaged.end(), save.begin(), save.end());
    write("damaged_save_good_backup", 1, damaged);
    // The filler is as long as the save, so the split gives `data` nothing but zeros and
    // `data_bak` the complete record. The 0xFF seed below is built the same way.
    std::vector<uint8_t> zeros(save.size(), 0x00);
    zeros.insert(zeros.end(), save.begin(), save.end());
    write("zeros_save_good_backup", 1, zeros);
    std::vector<uint8_t> noTag(save.size(), 0xFF);
    noTag.insert(noTag.end(), save.begin(), save.end());
    write("no_tag_save_good_backup", 1, noTag);
    // A record with its default values, in contrast to the single-byte body that follows.
    const auto empty = Encode(std::make_shared<HarnessProgress>());
    write("empty_record", 0, std::vector<uint8_t>(empty.begin(), empty.end()));
    write("absent_record", 0, {0x00});
}

REFLECT_DEFINE(LevelResult)
REFLECT_DEFINE(HarnessProgress)
