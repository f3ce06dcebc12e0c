#include "foundation/serialization/game_progress_data.h"

#include "engine/files/files.h"
#include "foundation/serialization/binary_object_data.h"

using engine::Any;
using engine::Files;

GameProgressData<void>::GameProgressData(RoutineManager& routineManager,
                                         const engine::Type& dataType, const std::string& filePath)
    : _dataType(&dataType),
      _path(Files::InPersistentData(filePath)),
      _routineManager(&routineManager),
      _self(std::make_shared<GameProgressData*>(this)) {
    Files::CreateFolders(_path.parent_path());
    std::weak_ptr<GameProgressData*> self = _self;
    _routineManager->DoAction([self](bool complete, Any) {
        auto alive = self.lock();
        if (!alive || !complete) return;
        GameProgressData& save = **alive;
        save.EnsureRead();
        save.BecomeReady(save._newlyCreated);
    });
}

GameProgressData<void>::~GameProgressData() = default;

std::filesystem::path GameProgressData<void>::BackupPath() const {
    std::filesystem::path backup = _path;
    backup += "_bak";
    return backup;
}

Any GameProgressData<void>::CreateDefaultData() { return _dataType->CreateInstance(); }

void GameProgressData<void>::EnsureRead() const {
    if (_read) return;
    // The flag first: CreateDefaultData may read the record. A save file is never a const
    // object; only its accessors are const.
    _read = true;
    _newlyCreated = const_cast<GameProgressData&>(*this).ReadFile();
}

bool GameProgressData<void>::TryRead(const std::filesystem::path& file, Any& out) {
    try {
        BinaryObjectData data;
        const std::vector<uint8_t> bytes = Files::ReadAllBytes(file);
        data.data = engine::Array<uint8_t>(bytes.begin(), bytes.end());
        data.targets = nullptr;
        out = BinaryDeserializer::Instance().DeserializeWhole(data, *_dataType, formatter);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool GameProgressData<void>::HoldsRecord(const std::filesystem::path& file) {
    Any read;
    return Files::Exists(file) && TryRead(file, read) && read.HasValue();
}

void GameProgressData<void>::RestoreBackup() {
    const std::vector<uint8_t> bytes = Files::ReadAllBytes(BackupPath());
    Files::WriteAtomically(_path, bytes);
}

bool GameProgressData<void>::ReadFile() {
    const std::filesystem::path backup = BackupPath();
    bool restored = false;
    const auto restore = [&] {
        try {
            RestoreBackup();
            restored = true;
        } catch (const std::exception&) {
        }
        return restored;
    };
    if (!Files::Exists(_path)) {
        // A save stopped between its two renames leaves only the backup, the last good record.
        if (!Files::Exists(backup) || !restore()) {
            _t = CreateDefaultData();
            return true;
        }
    }
    Any read;
    bool ok = TryRead(_path, read);
    if (!ok && !restored && Files::Exists(backup) && restore()) ok = TryRead(_path, read);
    if (ok) {
        if (read.IsNone()) {
            _t = CreateDefaultData();
            return true;
        }
        _t = std::move(read);
        return false;
    }
    // Nothing readable is left: remove what cannot be read, so that the next save writes both
    // files anew.
    try {
        Files::Delete(_path);
        if (restored) Files::Delete(backup);
    } catch (const std::exception&) {
    }
    _t = CreateDefaultData();
    return true;
}

void GameProgressData<void>::SaveValue(Any t) {
    if (t.HasValue() && !_dataType->IsInstanceOfType(t))
        throw engine::InvalidCastException("The record is not a '" + _dataType->Name() + "'.");
    // A damaged file is restored from its backup before anything is written over either.
    EnsureRead();
    _t = std::move(t);
    if (!(cooldown > 0.0f)) {
        WriteToDisk();
        return;
    }
    if (!_saveRoutine.IsFinished()) return;
    std::weak_ptr<GameProgressData*> self = _self;
    _saveRoutine = _routineManager->DoRoutine(nullptr, cooldown, [self](bool, Any) {
        if (auto alive = self.lock()) (*alive)->WriteToDisk();
    });
}

void GameProgressData<void>::ForceSave() {
    if (!_saveRoutine.IsFinished()) _saveRoutine.Stop();
}

void GameProgressData<void>::WriteToDisk() {
    EnsureRead();
    // Encode first: a record that cannot be written touches no file.
    const BinaryObjectData encoded =
        BinarySerializer::Instance().Serialize(*_dataType, _t, formatter);
    const std::span<const uint8_t> bytes(encoded.data.Data(),
                                         static_cast<size_t>(encoded.data.LengthOrZero()));
    const std::filesystem::path backup = BackupPath();
    const std::filesystem::path temporary = Files::TemporaryFor(_path);
    // Only a record becomes the backup; without one, a backup holding a record stays, and one
    // that holds none is replaced by the new bytes below.
    const bool rotate = HoldsRecord(_path);
    const bool backupKept = rotate || HoldsRecord(backup);
    Files::WriteDurably(temporary, bytes);
    try {
        if (rotate) Files::Move(_path, backup);
        Files::Move(temporary, _path);
    } catch (...) {
        Files::Delete(temporary);
        throw;
    }
    Files::SyncFolder(_path.parent_path());
    if (!backupKept) Files::WriteAtomically(backup, bytes);
}
