#include "platform/Registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/RegistryDocument.h"
#include "platform/RegistryFile.h"

namespace vardoke::platform {

struct RegistryKey {
  std::string path;  // full path, e.g. HKEY_CURRENT_USER\Software\Quenwick
  REGSAM access = 0;
};

namespace {

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
// Rights that need a writable file.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK |
                                0x00010000 /* delete */ | 0x00040000 /* write DAC */ |
                                0x00080000 /* write owner */;

RegistryKey currentUserRoot;

struct OpenKeys {
  std::mutex mutex;
  std::unordered_set<RegistryKey*> keys;
};

OpenKeys& Open() {
  static OpenKeys open;
  return open;
}

// The path and rights behind a handle; false for anything but the root or an open key.
bool Resolve(HKEY key, std::string& path, REGSAM& access) {
  if (key == HKEY_CURRENT_USER) {
    path = kRootName;
    access = KEY_ALL_ACCESS;
    return true;
  }
  OpenKeys& open = Open();
  std::lock_guard lock(open.mutex);
  if (open.keys.count(key) == 0) {
    return false;
  }
  path = key->path;
  access = key->access;
  return true;
}

HKEY NewHandle(std::string path, REGSAM access) {
  auto* key = new RegistryKey{std::move(path), access};
  OpenKeys& open = Open();
  std::lock_guard lock(open.mutex);
  open.keys.insert(key);
  return key;
}

// Names go into single lines of the file; line breaks cannot be kept there.
bool ValidName(std::string_view name) {
  return name.find_first_of("\r\n") == std::string_view::npos;
}

// The full path of subKey below the key at basePath.
std::string Join(const std::string& basePath, const char* subKey) {
  std::string path = basePath;
  if (subKey != nullptr && subKey[0] != '\0') {
    path += '\\';
    path += subKey;
  }
  return registry::NormalizePath(path);
}

bool IsRoot(std::string_view path) {
  return registry::NamesEqual(path, kRootName);
}

// The full path of subKey below an open key or the root.
LONG SubKeyPath(HKEY hKey, const char* subKey, std::string& path) {
  std::string base;
  REGSAM baseAccess = 0;
  if (!Resolve(hKey, base, baseAccess)) {
    return ERROR_INVALID_HANDLE;
  }
  if (subKey != nullptr && !ValidName(subKey)) {
    return ERROR_INVALID_PARAMETER;
  }
  path = Join(base, subKey);
  return ERROR_SUCCESS;
}

// The file as it stands now.
LONG LoadFile(registry::Location& where, std::shared_ptr<const registry::Snapshot>& snap) {
  if (const LONG rc = registry::Locate(where); rc != ERROR_SUCCESS) {
    return rc;
  }
  return registry::Load(where, snap);
}

// The keys and values of the open batch, in the order they were made.
struct Batch {
  struct Change {
    std::string path;
    std::optional<registry::Value> value;  // none: the key is created
  };
  std::mutex mutex;
  int depth = 0;
  std::vector<Change> changes;
};

Batch& Held() {
  static Batch batch;
  return batch;
}

bool InBatch() {
  Batch& batch = Held();
  std::lock_guard lock(batch.mutex);
  return batch.depth > 0;
}

// Whether the key exists in the file or among the batch's keys.
bool KeyExists(const registry::Document& document, const std::string& path) {
  if (IsRoot(path) || document.HasKey(path)) {
    return true;
  }
  Batch& batch = Held();
  std::lock_guard lock(batch.mutex);
  return std::any_of(batch.changes.begin(), batch.changes.end(), [&](const Batch::Change& c) {
    return registry::NamesEqual(c.path, path) ||
           (c.path.size() > path.size() && c.path[path.size()] == '\\' &&
            registry::NamesEqual(std::string_view(c.path).substr(0, path.size()), path));
  });
}

// The value as the batch has set it last, or as the file has it.
std::optional<registry::Value> FindValue(const registry::Document& document,
                                         const std::string& path, std::string_view name) {
  {
    Batch& batch = Held();
    std::lock_guard lock(batch.mutex);
    for (auto c = batch.changes.rbegin(); c != batch.changes.rend(); ++c) {
      if (c->value && registry::NamesEqual(c->path, path) &&
          registry::NamesEqual(c->value->name, name)) {
        return c->value;
      }
    }
  }
  return document.FindValue(path, name);
}

// The key and a section for every key along its path, as an export lists them.
void AddKeyAlongPath(registry::Document& doc, const std::string& path) {
  for (std::size_t pos = path.find('\\', path.find('\\') + 1); pos != std::string::npos;
       pos = path.find('\\', pos + 1)) {
    doc.AddKey(std::string_view(path).substr(0, pos));
  }
  doc.AddKey(path);
}

// The path of an open key whose handle carries `right`.
LONG KeyPathFor(HKEY hKey, REGSAM right, std::string& path) {
  REGSAM access = 0;
  if (!Resolve(hKey, path, access)) {
    return ERROR_INVALID_HANDLE;
  }
  return (access & right) == 0 ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// What both opens begin with: the result cleared, the key's path made and the file loaded.
struct Opening {
  std::string path;
  registry::Location where;
  std::shared_ptr<const registry::Snapshot> snap;
};

LONG BeginOpen(HKEY hKey, const char* lpSubKey, HKEY* phkResult, Opening& opening) {
  if (phkResult == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  *phkResult = nullptr;
  if (const LONG rc = SubKeyPath(hKey, lpSubKey, opening.path); rc != ERROR_SUCCESS) {
    return rc;
  }
  return LoadFile(opening.where, opening.snap);
}

// Last step of both opens, for a key that exists: grant the rights asked for.
LONG Grant(const registry::Location& where, std::string path, REGSAM access, HKEY* result) {
  if ((access & kWriteRights) != 0 && !registry::MayWrite(where)) {
    return ERROR_ACCESS_DENIED;
  }
  *result = NewHandle(std::move(path), access);
  return ERROR_SUCCESS;
}

}  // namespace

const HKEY HKEY_CURRENT_USER = &currentUserRoot;

LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                   HKEY* phkResult) {
  Opening opening;
  if (const LONG rc = BeginOpen(hKey, lpSubKey, phkResult, opening); rc != ERROR_SUCCESS) {
    return rc;
  }
  const auto& [path, where, snap] = opening;
  if (!KeyExists(snap->document, path)) {
    return ERROR_FILE_NOT_FOUND;
  }
  return Grant(where, path, samDesired, phkResult);
}

LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD /*Reserved*/, char* /*lpClass*/,
                     DWORD /*dwOptions*/, REGSAM samDesired, void* /*lpSecurityAttributes*/,
                     HKEY* phkResult, DWORD* lpdwDisposition) {
  if (lpSubKey == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  Opening opening;
  if (const LONG rc = BeginOpen(hKey, lpSubKey, phkResult, opening); rc != ERROR_SUCCESS) {
    return rc;
  }
  const auto& [path, where, snap] = opening;
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  if (!KeyExists(snap->document, path)) {
    if (InBatch()) {
      // Kept for the batch's write; the folder is made now, so that the rights can be checked.
      if (const LONG rc = registry::MakeFolder(where); rc != ERROR_SUCCESS) {
        return rc;
      }
      if ((samDesired & kWriteRights) != 0 && !registry::MayWrite(where)) {
        return ERROR_ACCESS_DENIED;
      }
      disposition = REG_CREATED_NEW_KEY;
      Batch& batch = Held();
      std::lock_guard lock(batch.mutex);
      batch.changes.push_back(Batch::Change{path, std::nullopt});
    } else {
      const LONG rc = registry::Update([&](registry::Document& doc) -> LONG {
        if (doc.HasKey(path)) {
          return registry::kNoChange;  // created meanwhile by another process
        }
        disposition = REG_CREATED_NEW_KEY;
        AddKeyAlongPath(doc, path);
        return ERROR_SUCCESS;
      });
      if (rc != ERROR_SUCCESS) {
        return rc;
      }
    }
  }
  const LONG rc = Grant(where, path, samDesired, phkResult);
  if (rc == ERROR_SUCCESS && lpdwDisposition != nullptr) {
    *lpdwDisposition = disposition;
  }
  return rc;
}

LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType,
                      BYTE* lpData, DWORD* lpcbData) {
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  std::string path;
  if (const LONG rc = KeyPathFor(hKey, KEY_QUERY_VALUE, path); rc != ERROR_SUCCESS) {
    return rc;
  }

  registry::Location where;
  std::shared_ptr<const registry::Snapshot> snap;
  if (const LONG rc = LoadFile(where, snap); rc != ERROR_SUCCESS) {
    return rc;
  }
  const std::optional<registry::Value> value =
      FindValue(snap->document, path, lpValueName != nullptr ? lpValueName : "");
  if (!value) {
    return ERROR_FILE_NOT_FOUND;
  }
  if (value->data.size() > 0xFFFFFFFFu) {
    return ERROR_REGISTRY_IO_FAILED;
  }
  const auto size = static_cast<DWORD>(value->data.size());
  if (lpType != nullptr) {
    *lpType = value->type;
  }
  if (lpData != nullptr) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size > 0) {
      std::memcpy(lpData, value->data.data(), size);
    }
  }
  if (lpcbData != nullptr) {
    *lpcbData = size;
  }
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD /*Reserved*/, DWORD dwType,
                    const BYTE* lpData, DWORD cbData) {
  if (lpData == nullptr && cbData > 0) {
    return ERROR_INVALID_PARAMETER;
  }
  const std::string name = lpValueName != nullptr ? lpValueName : "";
  if (!ValidName(name)) {
    return ERROR_INVALID_PARAMETER;
  }
  std::string path;
  if (const LONG rc = KeyPathFor(hKey, KEY_SET_VALUE, path); rc != ERROR_SUCCESS) {
    return rc;
  }

  std::vector<BYTE> data;
  if (cbData > 0) {
    data.assign(lpData, lpData + cbData);
  }
  {
    Batch& batch = Held();
    std::lock_guard lock(batch.mutex);
    if (batch.depth > 0) {
      batch.changes.push_back(Batch::Change{path, registry::Value{name, dwType, std::move(data)}});
      return ERROR_SUCCESS;
    }
  }
  return registry::Update([&](registry::Document& doc) -> LONG {
    doc.SetValue(path, name, dwType, std::move(data));
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_CURRENT_USER) {
    return ERROR_SUCCESS;
  }
  OpenKeys& open = Open();
  std::lock_guard lock(open.mutex);
  if (open.keys.erase(hKey) == 0) {
    return ERROR_INVALID_HANDLE;
  }
  delete hKey;
  return ERROR_SUCCESS;
}

void RegBeginBatch() {
  Batch& batch = Held();
  std::lock_guard lock(batch.mutex);
  ++batch.depth;
}

LONG RegEndBatch() {
  std::vector<Batch::Change> changes;
  {
    Batch& batch = Held();
    std::lock_guard lock(batch.mutex);
    if (batch.depth == 0 || --batch.depth > 0) {
      return ERROR_SUCCESS;
    }
    changes.swap(batch.changes);
  }
  if (changes.empty()) {
    return ERROR_SUCCESS;
  }
  return registry::Update([&](registry::Document& doc) -> LONG {
    for (Batch::Change& change : changes) {
      if (!change.value) {
        if (!doc.HasKey(change.path)) {
          AddKeyAlongPath(doc, change.path);
        }
      } else {
        doc.SetValue(change.path, change.value->name, change.value->type,
                     std::move(change.value->data));
      }
    }
    return ERROR_SUCCESS;
  });
}

void FailRegistryWriteAfter(std::int64_t bytes) {
  registry::FailWriteAfter(bytes);
}

}  // namespace vardoke::platform
