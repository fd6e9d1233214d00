// The registry store; see registry.h. Each hive is cached by its file path and
// reloaded when the file's identity (inode, size, modification time) changes,
// so a value committed by another process is seen by the next call, and after
// every write of this process's own, which goes straight to the file. Keys
// handed out are paths, looked up again on every call: a key deleted meanwhile
// answers ERROR_KEY_DELETED instead of reaching freed memory.
#include "plat/registry.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "file_identity.h"
#include "file_lock.h"
#include "plat/atomic_file.h"
#include "plat/files.h"
#include "plat/handle_table.h"
#include "plat/log_file.h"
#include "plat/user_folder.h"
#include "registry_hive.h"

namespace plat {
namespace {

using internal::FileIdentity;
using internal::Hive;
using internal::HiveKeyId;
using internal::HiveValueView;
using internal::IdentityOf;
using internal::kHiveRoot;
using internal::kNoHiveKey;

enum class Root { kClassesRoot, kCurrentUser, kLocalMachine, kUsers };
constexpr const char* kHiveFileNames[] = {"HKCR.reg", "HKCU.reg", "HKLM.reg", "HKU.reg"};
constexpr uint32_t kFirstRootId = 0x80000000u;

struct OpenKey {
  Root root;
  std::vector<std::string> path;
  REGSAM access;
};
using KeyHandles = Handles<OpenKey, HandleKind::kRegistryKey>;

struct CachedHive {
  bool is_loaded = false;
  FileIdentity identity;
  bool is_bad = false;      // unreadable: every call fails
  bool is_damaged = false;  // read without the lines that do not parse: changes fail
  std::unique_ptr<Hive> hive;
};

// A key of a loaded hive.
struct KeyRef {
  Hive* hive = nullptr;
  HiveKeyId key = kNoHiveKey;
  explicit operator bool() const { return hive != nullptr; }
};

std::mutex g_mutex;  // guards everything below and serialises this process's writes
std::map<std::string, CachedHive> g_hives;
std::optional<std::string> g_root_override;

bool IsWritable(REGSAM access) { return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0; }

std::string FolderLocked() {
  if (g_root_override) return *g_root_override;
  const char* folder = ::getenv("PLAT_REGISTRY_DIR");
  if (folder != nullptr && folder[0] != '\0') return folder;
  return UserFolder() + "/registry";
}

std::string HivePath(Root root) { return FolderLocked() + "/" + kHiveFileNames[static_cast<int>(root)]; }

// Tells the platform's log once per read of a damaged hive what was skipped.
void LogDamage(const std::string& path, const internal::HiveDamage& damage) {
  std::string text = path + ": " + std::to_string(damage.lines) +
                     (damage.lines == 1 ? " line that does not parse was" : " lines that do not parse were") +
                     " skipped, the first at line " + std::to_string(damage.first_line) +
                     "; the hive is read without them and refuses every change until the file is repaired or removed";
  LogEvent("registry", text);
}

// The hive as its file now stands; null with ERROR_BADDB (or the read error)
// when the file cannot be read or is larger than a hive may be. Lines that do
// not parse are skipped: the rest is read, and the hive is marked damaged.
Hive* LoadHive(Root root, LONG& error) {
  const std::string path = HivePath(root);
  CachedHive& cached = g_hives[path];
  const FileIdentity identity = IdentityOf(path);
  if (!cached.is_loaded || !(cached.identity == identity)) {
    cached.is_loaded = true;
    cached.identity = identity;
    cached.is_bad = false;
    cached.is_damaged = false;
    cached.hive.reset();  // before the new one is read, so the two never stand together
    cached.hive = std::make_unique<Hive>();
    if (identity.exists) {
      std::vector<uint8_t> bytes;
      internal::HiveDamage damage;
      if (!identity.is_regular || ReadWholeFile(path, internal::kMaxHiveBytes, bytes) != ReadStatus::kOk ||
          !internal::ParseHive(std::move(bytes), *cached.hive, &damage)) {
        cached.is_bad = true;
        cached.hive = std::make_unique<Hive>();
      } else if (damage.lines != 0) {
        cached.is_damaged = true;
        LogDamage(path, damage);
      }
    }
  }
  if (cached.is_bad) {
    // A named pipe, a device or a folder in the hive's place is refused unread.
    error = cached.identity.is_regular ? ERROR_BADDB : ERROR_BAD_FILE_TYPE;
    return nullptr;
  }
  return cached.hive.get();
}

// Counts a hive's text, and refuses the piece that would make it longer than
// a hive may be.
class HiveSizeSink : public internal::HiveTextSink {
 public:
  bool Write(std::string_view bytes) override {
    if (bytes.size() > internal::kMaxHiveBytes - size_bytes_) return false;
    size_bytes_ += bytes.size();
    return true;
  }

 private:
  uint64_t size_bytes_ = 0;
};

// Hands a hive's text to the temporary file of an atomic replacement.
class HiveFileSink : public internal::HiveTextSink {
 public:
  explicit HiveFileSink(AtomicFile& file) : file_(file) {}
  bool Write(std::string_view bytes) override {
    if (!file_.file().WriteAt(written_, bytes.data(), bytes.size())) return false;
    written_ += bytes.size();
    return true;
  }

 private:
  AtomicFile& file_;
  uint64_t written_ = 0;
};

// Writes the cached hive of `root` back, streamed to the file. A hive whose
// text would be too large to read again is not written:
// ERROR_NOT_ENOUGH_QUOTA. Either way the cache is dropped and the next call
// reads the file as it stands, so what a change leaves unused in memory goes
// with it.
LONG StoreHive(Root root) {
  const std::string path = HivePath(root);
  CachedHive& cached = g_hives[path];
  LONG error = ERROR_SUCCESS;
  HiveSizeSink size;
  AtomicFile file;
  if (!internal::WriteHive(*cached.hive, size)) {
    error = ERROR_NOT_ENOUGH_QUOTA;
  } else if (AtomicFile::Create(path, file) != OpenStatus::kOk) {
    error = static_cast<LONG>(ErrorFromErrno(errno));
  } else {
    HiveFileSink sink(file);
    if (!internal::WriteHive(*cached.hive, sink) || !file.Commit()) error = static_cast<LONG>(ErrorFromErrno(errno));
  }
  cached.is_loaded = false;
  cached.hive.reset();
  return error;
}

// Splits a key path at backslashes, dropping empty components; false for a
// name the store cannot hold.
bool SplitKeyPath(const char* sub_key, std::vector<std::string>& out) {
  if (sub_key == nullptr) return true;
  std::string_view path(sub_key);
  while (!path.empty()) {
    const size_t separator = path.find('\\');
    const std::string_view component = path.substr(0, separator);
    path.remove_prefix(separator == std::string_view::npos ? path.size() : separator + 1);
    if (component.empty()) continue;
    if (!internal::IsValidKeyName(component)) return false;
    out.emplace_back(component);
  }
  return out.size() <= internal::kMaxKeyDepth;
}

// The root, path and access behind a handle.
bool Resolve(HKEY key, OpenKey& out) {
  const uint32_t id = HandleId(key);
  if (id >= kFirstRootId && id < kFirstRootId + 4) {
    out = OpenKey{static_cast<Root>(id - kFirstRootId), {}, KEY_ALL_ACCESS};
    return true;
  }
  const std::shared_ptr<OpenKey> open = KeyHandles::Find(id);
  if (!open) return false;
  out = *open;
  return true;
}

HiveKeyId Walk(const Hive& hive, HiveKeyId key, const std::vector<std::string>& path) {
  for (const std::string& name : path) {
    if (key == kNoHiveKey) return kNoHiveKey;
    key = hive.FindSubkey(key, name);
  }
  return key;
}

// The hive key a handle names, loaded fresh. `error` is set when none.
KeyRef KeyOf(const OpenKey& open, LONG& error) {
  Hive* hive = LoadHive(open.root, error);
  if (hive == nullptr) return KeyRef();
  const HiveKeyId key = Walk(*hive, kHiveRoot, open.path);
  if (key == kNoHiveKey) {
    error = open.path.empty() ? ERROR_BADDB : ERROR_KEY_DELETED;
    return KeyRef();
  }
  return KeyRef{hive, key};
}

// Runs a change of one hive under the process mutex and the folder's lock
// file; `change` returns an error code and sets `is_changed` when the hive
// must be written.
template <class Change>
LONG ModifyHive(Root root, Change&& change) {
  const std::string folder = FolderLocked();
  if (!MakeFolders(folder)) return static_cast<LONG>(ErrorFromErrno(errno));
  internal::ExclusiveLock lock;
  if (!lock.LockFile(folder + "/.lock")) return static_cast<LONG>(ErrorFromErrno(errno));
  LONG error = ERROR_SUCCESS;
  Hive* hive = LoadHive(root, error);
  if (hive == nullptr) return error;
  // Writing a damaged hive back would drop what its damaged lines held.
  if (g_hives[HivePath(root)].is_damaged) return ERROR_REGISTRY_CORRUPT;
  bool is_changed = false;
  error = change(*hive, is_changed);
  if (error != ERROR_SUCCESS || !is_changed) return error;
  return StoreHive(root);
}

LONG OpenOrCreate(HKEY key, const char* sub_key, REGSAM access, bool may_create, HKEY* result, DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> guard(g_mutex);
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> tail;
  if (!SplitKeyPath(sub_key, tail) || open.path.size() + tail.size() > internal::kMaxKeyDepth) {
    return ERROR_INVALID_PARAMETER;
  }
  auto opened = std::make_shared<OpenKey>(OpenKey{open.root, open.path, access});
  opened->path.insert(opened->path.end(), tail.begin(), tail.end());
  bool is_new = false;
  LONG error = ERROR_SUCCESS;
  const KeyRef existing = KeyOf(*opened, error);
  if (!existing && error != ERROR_KEY_DELETED) return error;
  if (!existing) {
    if (!may_create) {
      // The parent itself may be gone: that is the parent handle's fault.
      LONG parent_error = ERROR_SUCCESS;
      return !KeyOf(open, parent_error) ? parent_error : ERROR_FILE_NOT_FOUND;
    }
    if (!IsWritable(open.access)) return ERROR_ACCESS_DENIED;
    error = ModifyHive(open.root, [&](Hive& hive, bool& is_changed) -> LONG {
      HiveKeyId at = Walk(hive, kHiveRoot, open.path);
      if (at == kNoHiveKey) return ERROR_KEY_DELETED;
      // The keys still missing must have names a new key may have; nothing
      // is made before they are all checked.
      HiveKeyId found = at;
      for (const std::string& name : tail) {
        found = found != kNoHiveKey ? hive.FindSubkey(found, name) : kNoHiveKey;
        if (found == kNoHiveKey && !internal::IsNewKeyName(name)) return ERROR_INVALID_PARAMETER;
      }
      for (const std::string& name : tail) {
        bool made = false;
        at = hive.AddSubkey(at, name, &made);
        is_new = is_new || made;
      }
      is_changed = is_new;
      return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS) return error;
  }
  const uint32_t id = KeyHandles::Insert(std::move(opened));
  if (id == 0) return ERROR_NOT_ENOUGH_MEMORY;
  *result = HandleFromId<HKEY>(id);
  if (disposition != nullptr) *disposition = is_new ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

const char* NameOrDefault(const char* name) { return name != nullptr ? name : ""; }

// The key a handle names, for reading; sets `error` when none.
KeyRef KeyForReading(HKEY key, LONG& error) {
  OpenKey open;
  if (!Resolve(key, open)) {
    error = ERROR_INVALID_HANDLE;
    return KeyRef();
  }
  return KeyOf(open, error);
}

// Looks a value up for reading; sets `error` when there is none.
std::optional<HiveValueView> FindValue(HKEY key, const char* name, LONG& error) {
  const KeyRef at = KeyForReading(key, error);
  if (!at) return std::nullopt;
  const std::optional<HiveValueView> value = at.hive->FindValue(at.key, NameOrDefault(name));
  if (!value) error = ERROR_FILE_NOT_FOUND;
  return value;
}

template <class Change>
LONG ChangeKey(HKEY key, Change&& change) {
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  if (!IsWritable(open.access)) return ERROR_ACCESS_DENIED;
  return ModifyHive(open.root, [&](Hive& hive, bool& is_changed) -> LONG {
    const HiveKeyId at = Walk(hive, kHiveRoot, open.path);
    if (at == kNoHiveKey) return ERROR_KEY_DELETED;
    return change(hive, at, is_changed);
  });
}

}  // namespace

LONG RegCreateKeyEx(HKEY key, const char* sub_key, DWORD reserved, const char* class_name, DWORD options,
                    REGSAM access, const void* security, HKEY* result, DWORD* disposition) {
  return OpenOrCreate(key, sub_key, access, true, result, disposition);
}

LONG RegCreateKey(HKEY key, const char* sub_key, HKEY* result) {
  return OpenOrCreate(key, sub_key, KEY_ALL_ACCESS, true, result, nullptr);
}

LONG RegOpenKeyEx(HKEY key, const char* sub_key, DWORD options, REGSAM access, HKEY* result) {
  return OpenOrCreate(key, sub_key, access, false, result, nullptr);
}

LONG RegOpenKey(HKEY key, const char* sub_key, HKEY* result) {
  return OpenOrCreate(key, sub_key, KEY_ALL_ACCESS, false, result, nullptr);
}

LONG RegCloseKey(HKEY key) {
  const uint32_t id = HandleId(key);
  if (id >= kFirstRootId && id < kFirstRootId + 4) return ERROR_SUCCESS;
  return KeyHandles::Remove(id) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY key) {
  OpenKey open;
  return Resolve(key, open) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;  // every write is already on disk
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, std::vector<BYTE>* data) {
  std::lock_guard<std::mutex> guard(g_mutex);
  LONG error = ERROR_SUCCESS;
  const std::optional<HiveValueView> value = FindValue(key, name, error);
  if (!value) return error;
  if (type != nullptr) *type = value->type;
  if (data != nullptr) data->assign(value->data.begin(), value->data.end());
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(g_mutex);
  LONG error = ERROR_SUCCESS;
  const std::optional<HiveValueView> value = FindValue(key, name, error);
  if (!value) return error;
  if (type != nullptr) *type = value->type;
  if (size == nullptr) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(value->data.size());
  const DWORD room = *size;
  *size = needed;
  if (data == nullptr) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  if (needed != 0) std::memcpy(data, value->data.data(), needed);
  return ERROR_SUCCESS;
}

LONG RegQueryStringValue(HKEY key, const char* name, std::string& out) {
  out.clear();
  std::lock_guard<std::mutex> guard(g_mutex);
  LONG error = ERROR_SUCCESS;
  const std::optional<HiveValueView> value = FindValue(key, name, error);
  if (!value) return error;
  if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  const auto* bytes = reinterpret_cast<const char*>(value->data.data());
  out.assign(bytes, ::strnlen(bytes, value->data.size()));
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  if ((data == nullptr && size != 0) || !internal::IsValidValueName(NameOrDefault(name))) {
    return ERROR_INVALID_PARAMETER;
  }
  const std::span<const uint8_t> bytes(data, size);
  std::lock_guard<std::mutex> guard(g_mutex);
  return ChangeKey(key, [&](Hive& hive, HiveKeyId at, bool& is_changed) -> LONG {
    const std::optional<HiveValueView> existing = hive.FindValue(at, NameOrDefault(name));
    is_changed = !existing || existing->type != type ||
                 !std::equal(existing->data.begin(), existing->data.end(), bytes.begin(), bytes.end());
    if (is_changed) hive.SetValue(at, NameOrDefault(name), type, bytes);
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, const char* name) {
  std::lock_guard<std::mutex> guard(g_mutex);
  return ChangeKey(key, [&](Hive& hive, HiveKeyId at, bool& is_changed) -> LONG {
    is_changed = hive.RemoveValue(at, NameOrDefault(name));
    return is_changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegDeleteKey(HKEY key, const char* sub_key) {
  std::vector<std::string> path;
  if (!SplitKeyPath(sub_key, path) || path.empty()) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(g_mutex);
  return ChangeKey(key, [&](Hive& hive, HiveKeyId at, bool& is_changed) -> LONG {
    const std::vector<std::string> parent_path(path.begin(), path.end() - 1);
    const HiveKeyId parent = Walk(hive, at, parent_path);
    const HiveKeyId target = parent != kNoHiveKey ? hive.FindSubkey(parent, path.back()) : kNoHiveKey;
    if (target == kNoHiveKey) return ERROR_FILE_NOT_FOUND;
    if (hive.HasSubkeys(target)) return ERROR_ACCESS_DENIED;
    is_changed = hive.RemoveSubkey(parent, path.back());
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, std::string& name) {
  name.clear();
  std::lock_guard<std::mutex> guard(g_mutex);
  LONG error = ERROR_SUCCESS;
  const KeyRef at = KeyForReading(key, error);
  if (!at) return error;
  const HiveKeyId subkey = at.hive->SubkeyAt(at.key, index);
  if (subkey == kNoHiveKey) return ERROR_NO_MORE_ITEMS;
  name = at.hive->KeyName(subkey);
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD* type, std::vector<BYTE>* data) {
  name.clear();
  std::lock_guard<std::mutex> guard(g_mutex);
  LONG error = ERROR_SUCCESS;
  const KeyRef at = KeyForReading(key, error);
  if (!at) return error;
  const std::optional<HiveValueView> value = at.hive->ValueAt(at.key, index);
  if (!value) return ERROR_NO_MORE_ITEMS;
  name = value->name;
  if (type != nullptr) *type = value->type;
  if (data != nullptr) data->assign(value->data.begin(), value->data.end());
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKey(HKEY key, DWORD* sub_keys, DWORD* max_sub_key_len, DWORD* values, DWORD* max_value_name_len,
                     DWORD* max_value_len, FILETIME* last_write_time) {
  std::lock_guard<std::mutex> guard(g_mutex);
  OpenKey open;
  if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
  LONG error = ERROR_SUCCESS;
  const KeyRef at = KeyOf(open, error);
  if (!at) return error;
  const internal::HiveKeyInfo info = at.hive->Info(at.key);
  if (sub_keys != nullptr) *sub_keys = static_cast<DWORD>(info.subkeys);
  if (max_sub_key_len != nullptr) *max_sub_key_len = static_cast<DWORD>(info.longest_subkey_name);
  if (values != nullptr) *values = static_cast<DWORD>(info.values);
  if (max_value_name_len != nullptr) *max_value_name_len = static_cast<DWORD>(info.longest_value_name);
  if (max_value_len != nullptr) *max_value_len = static_cast<DWORD>(info.longest_data);
  if (last_write_time != nullptr) {
    const FileIdentity identity = g_hives[HivePath(open.root)].identity;
    *last_write_time = FileTimeFromUnix(identity.mtime_ns / 1'000'000'000, identity.mtime_ns % 1'000'000'000);
  }
  return ERROR_SUCCESS;
}

void SetRegistryRoot(const char* folder) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (folder == nullptr) {
    g_root_override.reset();
  } else {
    g_root_override = folder;
  }
}

std::string RegistryFolder() {
  std::lock_guard<std::mutex> guard(g_mutex);
  return FolderLocked();
}

}  // namespace plat
