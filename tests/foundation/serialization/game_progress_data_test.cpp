/*
 * Runs GameProgressData against real files in a temporary persistent folder and checks which
 * record survives damage, failed writes and a killed process. Opening yields the stored record,
 * the backup's or a new one, and the first RoutineManager tick then reports through BecomeReady
 * which it was. A save writes at once or when its cooldown ends, and moves the previous good file
 * to the backup. Time passes only through Update, so the cooldown tests never sleep. The counter
 * in each record tells which save a file holds.
 */
#include "foundation/serialization/game_progress_data.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "engine/base/errors.h"
#include "engine/files/files.h"
#include "engine/files/temporary_folder.h"
#include "foundation/serialization/base_game_progress.h"
#include "foundation/serialization/binary_object_data.h"

namespace {

class TestProgress : public BaseGameProgress {
public:
    // Tells saves apart; padding only makes a record large, so that a write can fail or be
    // interrupted part way.
    int32_t counter = 0;
    std::string padding;
    REFLECT_DERIVED(TestProgress, BaseGameProgress, counter, padding)
};

class ReadySave : public GameProgressData<TestProgress> {
public:
    using GameProgressData<TestProgress>::GameProgressData;
    void BecomeReady(bool dataNewlyCreated) override { ready.push_back(dataNewlyCreated); }
    // One entry for each BecomeReady call, so the size shows how often it ran and the value
    // whether the record was new.
    std::vector<bool> ready;
};

using Bytes = std::vector<uint8_t>;

Bytes Encoded(int32_t counter) {
    auto record = std::make_shared<TestProgress>();
    record->counter = counter;
    // Encodes through shared_ptr<TestProgress>, the same static type a save uses, so the result
    // can be compared with a saved file byte for byte.
    const auto data = BinaryObjectData::Of(std::static_pointer_cast<TestProgress>(record)).data;
    return Bytes(data.begin(), data.end());
}

// The counter of the record in `file`; -1 when the file holds none.
int32_t CounterIn(const std::filesystem::path& file) {
    const Bytes bytes = engine::Files::ReadAllBytes(file);
    BinaryObjectData data;
    data.data = engine::Array<uint8_t>(bytes.begin(), bytes.end());
    const auto record = data.GetObject<std::shared_ptr<TestProgress>>();
    return record ? record->counter : -1;
}

class SaveFileTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return _folder / "Progress/data"; }
    std::filesystem::path Backup() const { return _folder / "Progress/data_bak"; }
    void Put(const std::filesystem::path& file, const Bytes& bytes) {
        std::filesystem::create_directories(file.parent_path());
        engine::Files::WriteAtomically(file, bytes);
    }
    // The default cooldown of 0 makes SaveValue write before it returns, so most tests can read
    // the files straight after Save.
    std::unique_ptr<ReadySave> Open(float cooldown = 0.0f) {
        auto save = std::make_unique<ReadySave>(_routines, GameProgressData<>::kDefaultFilePath);
        save->cooldown = cooldown;
        return save;
    }
    void Save(ReadySave& save, int32_t counter) {
        // Changes the record the save object already holds and passes that same pointer back; no
        // copy is made here.
        save.ValueUnsafe()->counter = counter;
        save.SaveValue(save.ValueUnsafe());
    }

    // Must stay above _folder, which is initialized from it: members are initialized in order of
    // declaration.
    engine::TemporaryPersistentFolder _temporary{"/tmp", "save_test"};
    const std::filesystem::path _folder = _temporary.Path();
    RoutineManager _routines;
};

}  // namespace

TEST_F(SaveFileTest, FirstStartIsNewAndReadyOnTheNextTick) {
    auto save = Open();
    ASSERT_NE(save->ValueUnsafe(), nullptr);
    EXPECT_TRUE(save->ready.empty());  // not during construction
    _routines.Update(0.0f);
    EXPECT_EQ(save->ready, std::vector<bool>{true});
    _routines.Update(1.0f);
    EXPECT_EQ(save->ready.size(), 1u);
    // A new record stays in memory until the first save is requested.
    EXPECT_FALSE(engine::Files::Exists(File()));

    Save(*save, 1);
    EXPECT_EQ(engine::Files::ReadAllBytes(File()), Encoded(1));
    // With no earlier file to move aside, the first save puts the same record in both places.
    EXPECT_EQ(engine::Files::ReadAllBytes(Backup()), Encoded(1));

    auto again = Open();
    _routines.Update(0.0f);
    EXPECT_EQ(again->ValueUnsafe()->counter, 1);
    EXPECT_EQ(again->ready, std::vector<bool>{false});

    // A save file gone before its readiness tick, or with a save pending, is not called.
    auto gone = Open(5.0f);
    Save(*gone, 2);
    gone.reset();
    // Runs past the 5 second cooldown. Destroying the object dropped the pending save instead of
    // flushing it, so the file still holds 1.
    _routines.Update(10.0f);
    EXPECT_EQ(CounterIn(File()), 1);
}

TEST_F(SaveFileTest, EverySaveRotatesTheBackup) {
    auto save = Open(0.0f);
    for (int32_t counter = 1; counter <= 3; ++counter) {
        Save(*save, counter);
        EXPECT_EQ(CounterIn(File()), counter);
        // After save 1 both files hold 1; after save 2 they hold 2 and 1; after save 3 they hold 3
        // and 2.
        EXPECT_EQ(CounterIn(Backup()), counter == 1 ? 1 : counter - 1);
    }
    EXPECT_FALSE(engine::Files::Exists(engine::Files::TemporaryFor(File())));
    // A cooldown that is not a number writes at once too.
    save->cooldown = std::nanf("");
    Save(*save, 4);
    EXPECT_EQ(CounterIn(File()), 4);
}

TEST_F(SaveFileTest, CooldownCoalescesABurstOfRequests) {
    auto save = Open(2.0f);
    _routines.Update(0.0f);
    Save(*save, 1);  // t = 0
    _routines.Update(0.5f);
    Save(*save, 2);  // t = 0.5
    _routines.Update(1.4f);
    Save(*save, 3);                    // t = 1.9
    save->ValueUnsafe()->counter = 4;  // changed without a request: still written at 2
    // Later requests do not restart the wait: 0.5 + 1.4 = 1.9 seconds have passed since the first
    // one, just short of 2.
    EXPECT_FALSE(engine::Files::Exists(File()));
    _routines.Update(0.0f);  // time held (time scale 0): nothing is written
    EXPECT_FALSE(engine::Files::Exists(File()));
    _routines.Update(0.1f);  // t = 2
    EXPECT_EQ(CounterIn(File()), 4);

    _routines.Update(0.1f);
    Save(*save, 5);  // t = 2.1: a new cooldown
    // The wait counts from the request at 2.1, not from the write at 2, so it ends at 4.1. This
    // step reaches 4.0 and the file still holds 4.
    _routines.Update(1.9f);
    EXPECT_EQ(CounterIn(File()), 4);
    _routines.Update(0.1f);
    EXPECT_EQ(CounterIn(File()), 5);
    EXPECT_EQ(CounterIn(Backup()), 4);
}

TEST_F(SaveFileTest, ForcedSaveWritesOnlyWhatIsPending) {
    auto save = Open(2.0f);
    // Nothing was requested yet, so forcing a save must not create a file.
    save->ForceSave();
    EXPECT_FALSE(engine::Files::Exists(File()));
    Save(*save, 1);
    _routines.Update(0.5f);
    save->ForceSave();
    EXPECT_EQ(CounterIn(File()), 1);
    _routines.Update(5.0f);  // the stopped cooldown does not write again
    Save(*save, 2);          // a fresh cooldown
    // Half of the new 2 second wait; the file must still hold the forced save.
    _routines.Update(1.0f);
    EXPECT_EQ(CounterIn(File()), 1);
    _routines.Update(1.0f);
    EXPECT_EQ(CounterIn(File()), 2);
}

TEST_F(SaveFileTest, DamagedFilesRestoreTheBackupOrStartAnew) {
    const Bytes damaged = {0x14, 0x05, 0x07, 'c'};
    // Unlike damaged bytes, this file validly says that it holds no record. It gives a new record
    // even beside a good backup.
    const Bytes absent = {0x00};
    Bytes strayAfterRecord = Encoded(3);
    strayAfterRecord.push_back(0x00);
    const struct {
        const char* what;
        // nullopt means the file is not there at all, while an empty Bytes is a file of length
        // zero.
        std::optional<Bytes> file, backup;
        bool newlyCreated;
        int32_t counter;
        // Whether each file exists after opening. A file restored from the backup counts as kept,
        // even if it was missing before.
        bool fileKept, backupKept;
        // With damaged bytes and a backup of 7, opening restores 7 to the file, and saving 11 then
        // moves 7 to the backup. If both were lost, 11 goes to both. A tag 0 file is not moved, so
        // a backup of 9 stays 9.
        int32_t backupAfterSave;  // the counter in the backup after the next save
    } cases[] = {
        {"damaged file, good backup", damaged, Encoded(7), false, 7, true, true, 7},
        {"only the backup (a save stopped between renames)", std::nullopt, Encoded(8), false, 8,
         true, true, 8},
        {"damaged file, damaged backup", damaged, damaged, true, 0, false, false, 11},
        {"damaged file, no backup", damaged, std::nullopt, true, 0, false, false, 11},
        {"only a damaged backup", std::nullopt, damaged, true, 0, false, false, 11},
        {"a file holding tag 0, good backup", absent, Encoded(9), true, 0, true, true, 9},
        {"a file holding tag 0, no backup", absent, std::nullopt, true, 0, true, false, 11},
        {"an empty file, good backup", Bytes{}, Encoded(6), false, 6, true, true, 6},
        {"a file of zeros (a power loss), good backup", Bytes(64, 0x00), Encoded(5), false, 5, true,
         true, 5},
        {"a first byte that is no tag, good backup", Bytes{0xFF, 0x14, 0x00}, Encoded(4), false, 4,
         true, true, 4},
        {"a record with bytes after it, good backup", strayAfterRecord, Encoded(2), false, 2, true,
         true, 2},
    };
    for (const auto& c : cases) {
        // Each case starts without files; the save object of the previous case is already
        // destroyed, so no routine of it is left to run.
        std::filesystem::remove_all(_folder / "Progress");
        if (c.file) Put(File(), *c.file);
        if (c.backup) Put(Backup(), *c.backup);
        auto save = Open();
        _routines.Update(0.0f);
        EXPECT_EQ(save->ready, std::vector<bool>{c.newlyCreated}) << c.what;
        EXPECT_EQ(save->ValueUnsafe()->counter, c.counter) << c.what;
        EXPECT_EQ(engine::Files::Exists(File()), c.fileKept) << c.what;
        EXPECT_EQ(engine::Files::Exists(Backup()), c.backupKept) << c.what;
        if (!c.newlyCreated) {
            // Restoring brings back the backup's exact bytes, and the backup itself stays in place
            // as well.
            EXPECT_EQ(engine::Files::ReadAllBytes(File()), *c.backup) << c.what;
        }
        // The next save writes both files anew where they were lost, and never moves a file
        // that holds no record over a backup that does.
        Save(*save, 11);
        EXPECT_EQ(CounterIn(File()), 11) << c.what;
        EXPECT_EQ(CounterIn(Backup()), c.backupAfterSave) << c.what;
    }
}

TEST_F(SaveFileTest, AFileDamagedWhileRunningNeverReplacesAGoodBackup) {
    auto save = Open();
    Save(*save, 1);
    Save(*save, 2);
    // Three kinds of damage: all zeros, a valid "no record", and a record cut short. None of them
    // may be moved to the backup.
    for (const Bytes& damage : {Bytes(32, 0x00), Bytes{0x00}, Bytes{0x14, 0x05}}) {
        Put(File(), damage);
        Save(*save, 3);
        EXPECT_EQ(CounterIn(File()), 3);
        EXPECT_EQ(CounterIn(Backup()), 1) << "the backup of the last good rotation stays";
        // Puts the file back to 2 so that the next damage starts from the same pair, file 2 and
        // backup 1.
        Put(File(), Encoded(2));
    }
}

// A save file that makes its own default record.
class SeededSave : public ReadySave {
public:
    using ReadySave::ReadySave;
    engine::Any CreateDefaultData() override {
        auto record = std::make_shared<TestProgress>();
        record->counter = 42;
        return std::static_pointer_cast<TestProgress>(record);
    }
};

TEST_F(SaveFileTest, AnOverridingCreateDefaultDataMakesTheNewRecord) {
    // Both ways to have no record, a missing file and one holding tag 0, must go through the
    // override.
    for (const std::optional<Bytes>& file :
         {std::optional<Bytes>(), std::optional<Bytes>(Bytes{0x00})}) {
        std::filesystem::remove_all(_folder / "Progress");
        if (file) Put(File(), *file);
        SeededSave save(_routines, GameProgressData<>::kDefaultFilePath);
        ASSERT_NE(save.ValueUnsafe(), nullptr);
        // A virtual call made in a base constructor would not reach this override, so 42 shows
        // that the default record is made after construction, at the latest when the value is
        // first asked for.
        EXPECT_EQ(save.ValueUnsafe()->counter, 42);
        _routines.Update(0.0f);
        EXPECT_EQ(save.ready, std::vector<bool>{true});
    }
    Put(File(), Encoded(7));
    SeededSave existing(_routines, GameProgressData<>::kDefaultFilePath);
    EXPECT_EQ(existing.ValueUnsafe()->counter, 7) << "a stored record wins";
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheLastGoodRecord) {
    auto save = Open();
    Save(*save, 1);
    Save(*save, 2);
    // Far above the 4096 byte limit set below, so the write cannot complete.
    save->ValueUnsafe()->padding = std::string(20000, 'p');
    // Files may grow to 4 KiB only: the write fails half way, as on a full disk.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that
    // becomes the IOException.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(Save(*save, 3), engine::IOException);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    // The failure comes before either file is replaced, so both still hold what save 2 left, and
    // the partial temporary file is removed.
    EXPECT_EQ(CounterIn(File()), 2);
    EXPECT_EQ(CounterIn(Backup()), 1);
    EXPECT_FALSE(engine::Files::Exists(engine::Files::TemporaryFor(File())));
    Save(*save, 4);  // and the next save goes through
    EXPECT_EQ(CounterIn(File()), 4);
    // Record 3 never reached the file, so this save moves 2 to the backup.
    EXPECT_EQ(CounterIn(Backup()), 2);
}

TEST_F(SaveFileTest, FilePathsStayInThePersistentFolder) {
    // A path that climbs out with ".." and an absolute path are both refused in the constructor,
    // before any save.
    EXPECT_THROW(GameProgressData<TestProgress>(_routines, "../elsewhere"),
                 engine::ArgumentException);
    EXPECT_THROW(GameProgressData<TestProgress>(_routines, "/tmp/x"), engine::ArgumentException);
    GameProgressData<TestProgress> nested(_routines, "a/b/c");
    EXPECT_EQ(nested.Path(), _folder / "a/b/c");
    EXPECT_EQ(nested.BackupPath(), _folder / "a/b/c_bak");
    // The parent folders exist right after construction, without a save.
    EXPECT_TRUE(std::filesystem::is_directory(_folder / "a/b"));
}

TEST_F(SaveFileTest, TheUntypedFormKeepsAnyRecordOfItsType) {
    // The record type is passed at run time, so values travel as engine::Any and are checked when
    // saved instead of at compile time.
    GameProgressData<> save(_routines, engine::TypeOf<TestProgress>(), "p");
    EXPECT_TRUE(save.ValueUnsafe().Is<std::shared_ptr<BaseGameProgress>>());
    EXPECT_THROW(save.SaveValue(engine::Any(5)), engine::InvalidCastException);
    // A base record is not a TestProgress, so it is refused even though the held record can be
    // viewed as its base.
    EXPECT_THROW(save.SaveValue(std::make_shared<BaseGameProgress>()),
                 engine::InvalidCastException);
    EXPECT_TRUE(save.ValueUnsafe().Is<std::shared_ptr<TestProgress>>());  // unchanged
    save.SaveValue(std::make_shared<TestProgress>());
    // No cooldown was set and no tick ran, so the default is to write at once. The child process
    // in the last test depends on this too.
    EXPECT_TRUE(engine::Files::Exists(_folder / "p"));
    GameProgressData<TestProgress> typed(_routines, "p");
    EXPECT_NE(typed.ValueUnsafe(), nullptr);
}

// A child saves in a loop and is killed at a random moment after its first save; after every
// kill the save file or its backup holds a whole record of the last save or of the one before.
// A kill loses what is in flight but never what the file system has, so a memory file system
// (where flushing is quick) shows the same, faster.
TEST_F(SaveFileTest, KilledWhileSavingLosesAtMostTheSaveInProgress) {
    engine::TemporaryPersistentFolder folder(
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp", "kill_test");
    // The fixed seed repeats the same delays on every run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(12345);
    constexpr int kKills = 150;
    int32_t onDisk = 0;  // the record found after the previous kill
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            RoutineManager routines;
            GameProgressData<TestProgress> save(routines, GameProgressData<>::kDefaultFilePath);
            auto record = save.ValueUnsafe();
            record->padding = std::string(3000, 'x');
            // Goes on from the record found on opening, so counters keep rising across children
            // and a lost save shows up as a smaller number.
            for (int32_t n = record->counter + 1;; ++n) {
                record->counter = n;
                save.SaveValue(record);
                // Tell the parent this save is complete.
                if (::write(pipeFds[1], &n, sizeof(n)) != sizeof(n)) ::_exit(3);
            }
        }
        ::close(pipeFds[1]);
        int32_t reported = onDisk;
        int32_t n;
        // Blocks until the first save is complete, so the kill cannot land before it. The parent
        // has closed its own write end, so a child that dies early gives end of file here instead
        // of a hang.
        if (::read(pipeFds[0], &n, sizeof(n)) == sizeof(n)) reported = n;  // the first save
        ::usleep(random() % 2000);
        ::kill(child, SIGKILL);
        // Once the child is reaped no write end is left open, so the read loop below drains the
        // remaining reports and stops; the last number read is the last save known to be complete.
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(pipeFds[0], &n, sizeof(n)) == sizeof(n)) reported = n;
        ::close(pipeFds[0]);

        RoutineManager routines;
        ReadySave reopened(routines, GameProgressData<>::kDefaultFilePath);
        routines.Update(0.0f);
        // If 17 was reported last, 18 may be found too: the child can die after save 18 is in
        // place but before reporting it. Less than 17 would be a lost save.
        const int32_t found = reopened.ValueUnsafe()->counter;
        // False means the record came from the file or its backup; true would mean that both were
        // lost and a new one was made.
        EXPECT_EQ(reopened.ready, std::vector<bool>{false}) << "kill " << kill;
        // The save reported last, or the one started after it.
        EXPECT_TRUE(found == reported || found == reported + 1)
            << "kill " << kill << ": found " << found << ", last reported " << reported;
        // The full padding shows that the record is whole, not just its counter.
        EXPECT_EQ(reopened.ValueUnsafe()->padding.size(), 3000u);
        onDisk = found;
    }
    // Each child raises the counter by at least one, so 150 kills leave at least 150.
    EXPECT_GE(onDisk, kKills);  // every child saved at least once
}

REFLECT_DEFINE(TestProgress)
