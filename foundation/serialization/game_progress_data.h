// The save file: one record in the tagged binary format in the persistent data folder, with a
// backup copy beside it (the same name followed by "_bak"). The file is read when the record is
// first used; the owner is told one routine tick after construction that the data is ready.
// Saves are coalesced by a cooldown on the owner's routine manager.
//
// A save never loses the last good record: the new bytes go to a temporary file that is flushed
// to the device, then the current file becomes the backup and the temporary file takes its
// place (each a rename), and the folder is flushed. After a save the backup holds the record of
// the save before. A current file that does not hold a record (none, or damaged) never becomes
// the backup: the backup is kept when it holds one, else it receives the new bytes too.
//
// A file is read as one whole value: bytes left after it (a file of zeros, a first byte that is
// no tag) make it damaged. A start that finds only the backup, or a damaged file, restores the
// backup (through a temporary file too); when nothing readable is left the game starts from a
// new default record and the unreadable files are removed. A file holding only the none value
// is not damaged: it gives a new default record, the backup left as it is.
//
// The file is read once, on the first use of the record (at the latest on the readiness tick),
// so that the read happens after construction and a derived class's CreateDefaultData makes
// the default record.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "engine/reflect/reflect.h"
#include "foundation/serialization/binary_serialization_base.h"
#include "foundation/timing/routine_manager.h"

template <class T = void>
class GameProgressData;

/// The untyped save file; GameProgressData<T> fixes the record type.
template <>
class GameProgressData<void> {
public:
    /// The owner's default file path under the persistent data folder.
    static constexpr const char* kDefaultFilePath = "Progress/data";

    /// Passed to every read and write of the file; empty.
    BinarySerializationBase::Formatter formatter;
    /// Save cooldown in seconds; 0 or less (or not a number) writes on every request.
    float cooldown = 0.0f;

    /// Makes the folder of the file (`filePath` under the persistent data folder) and schedules
    /// the read and BecomeReady for the next tick of `routineManager`, which must outlive this
    /// object; the record may be used before. The record type `dataType` is a class.
    /// ArgumentException when `filePath` is not a relative path inside the folder.
    GameProgressData(RoutineManager& routineManager, const engine::Type& dataType,
                     const std::string& filePath);
    virtual ~GameProgressData();
    GameProgressData(const GameProgressData&) = delete;
    GameProgressData& operator=(const GameProgressData&) = delete;

    const engine::Type& DataType() const { return *_dataType; }
    void SetDataType(const engine::Type& type) { _dataType = &type; }
    /// The full path of the save file and of its backup.
    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path BackupPath() const;

    /// The record: the one read from the file, then the last one given to SaveValue.
    const engine::Any& ValueUnsafe() const {
        EnsureRead();
        return _t;
    }
    /// Makes `t` the record and requests a save: written now without a positive cooldown,
    /// otherwise when the cooldown started by the first request of a burst ends (with what
    /// the record holds then). File-system errors of an immediate write pass to the caller.
    void SaveValue(engine::Any t);
    /// Writes at once if a save is pending; does nothing otherwise.
    void ForceSave();
    /// Writes the record now, keeping the previous file as the backup. IOException (and the
    /// writer's errors) pass to the caller; the files then still hold the last good record.
    void WriteToDisk();

    /// The readiness hook: runs once, on the routine manager's tick after construction.
    virtual void BecomeReady(bool dataNewlyCreated) {}
    /// A new record of DataType made with its constructor without arguments.
    virtual engine::Any CreateDefaultData();

private:
    /// Reads the file into the record unless that was done.
    void EnsureRead() const;
    /// Reads the record into _t; answers whether it was newly created.
    bool ReadFile();
    /// Reads `file` as one whole value of DataType; false when it cannot be read or decoded.
    [[nodiscard]] bool TryRead(const std::filesystem::path& file, engine::Any& out);
    /// Whether `file` exists and reads as a record (not none).
    bool HoldsRecord(const std::filesystem::path& file);
    void RestoreBackup();

    const engine::Type* _dataType;
    std::filesystem::path _path;
    // The record and whether the file was read; the read happens on first use, also from a
    // const access.
    mutable engine::Any _t;
    mutable bool _read = false;
    mutable bool _newlyCreated = false;
    RoutineManager* _routineManager;
    RoutineManager::Routine _saveRoutine;
    // Steps scheduled on the routine manager hold this weakly, so they do nothing once this
    // object is gone.
    std::shared_ptr<GameProgressData*> _self;
};

/// The save file of record type T (a class registered with the type registry).
template <class T>
class GameProgressData : public GameProgressData<void> {
public:
    GameProgressData(RoutineManager& routineManager, const std::string& filePath)
        : GameProgressData<void>(routineManager, engine::TypeOf<T>(), filePath) {}

    /// The record as a T: none when there is none; InvalidCastException when it is another
    /// type.
    std::shared_ptr<T> ValueUnsafe() const {
        const engine::Any& t = GameProgressData<void>::ValueUnsafe();
        if (t.IsNone()) return nullptr;
        return t.template Get<std::shared_ptr<T>>();
    }
    using GameProgressData<void>::SaveValue;
    void SaveValue(std::shared_ptr<T> t) {
        GameProgressData<void>::SaveValue(engine::Any(std::move(t)));
    }
};
